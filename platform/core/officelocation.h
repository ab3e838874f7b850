// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

// Where an installed program keeps an office's data unless told otherwise; known to the program
// and to the tool that brings an earlier installation's data into it.
namespace OfficeLocation {

// 出租车管理 under the user's documents, or under the user's data folder where there are none.
QString defaultPath();

} // namespace OfficeLocation
