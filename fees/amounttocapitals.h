#pragma once

#include <QString>
#include <cstdint>

// A whole number of yuan in Chinese financial capital numerals, every digit written with the
// unit of its position (100 gives 壹佰零拾零元): the printed form the office keeps on receipts.
// Ten-digit amounts continue the unit pattern (拾亿); a negative amount gets "负" in front.
QString AmountToCapitals(std::int32_t amount);
