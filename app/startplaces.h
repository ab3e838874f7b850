// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

// Where the program works, settled once at its start, before anything changes the working
// folder: the settings file and the office folder. Relative paths count from the folder the
// program was started in.
namespace StartPlaces {

struct Office {
    QString folder;        // empty: the program's own folder is the office's
    bool newData = false;  // data.vhx was made there now
};

// `settingsOption` and `folderOption` as given on the command line. Throws AppError with the
// message that refuses the start: a named settings file or a named office folder that is not
// there, or an office folder that cannot be made ready.
Office settle(const QString& settingsOption, const QString& folderOption);

} // namespace StartPlaces
