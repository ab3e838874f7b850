// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>
#include <QVariant>

// A value turned into text the way the platform shows a bare value: nothing for a missing one,
// numbers as plain digits without separators (1250, 1250.5), dates in the regional short format.
namespace VariantText {

QString toText(const QVariant& value);

} // namespace VariantText
