// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QIcon>

// The main window's four small pictures, drawn for this program.
namespace AppIcons {

QIcon car();
QIcon pen();
QIcon help();
QIcon chart();

} // namespace AppIcons
