#pragma once

#include <QString>

// Whether a file may stand in for data.vhx: a database of the program's layout (every table and
// column of the schema) that passes the engine's integrity check.
namespace DataFileCheck {

// Empty when the file is fit; otherwise the reason, in Chinese.
QString problem(const QString& path);

} // namespace DataFileCheck
