// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

// Where an installed program keeps the office's data: a folder of the clerk's own, since the
// program's folder is read-only there. A program folder that is writable and holds data.vhx
// (an installation of the old kind, or scripts/run.sh) stays the office's folder as before.
namespace OfficeFolder {

// The packaged data file with the layout and no rows, beside the program.
inline constexpr char emptyDataFile[] = "empty.vhx";
// The side files an office edits, copied from the program folder at first start.
inline constexpr const char* listFiles[] = {"model.txt", "mymc.txt", "ticket.txt"};

// 出租车管理 under the user's documents, or under the user's data folder where there are none.
QString defaultPath();

// The office folder to work in: `fromOption`, else `fromSettings`, else the default when the
// program folder is read-only or holds no data.vhx; empty when the program folder is the office's.
QString choose(const QString& fromOption, const QString& fromSettings);

// Gives `path` what it lacks: data.vhx (a copy of the empty data file) and the list files. Then
// makes it the working folder and the first place for side files. Only the default folder is
// made when missing (the first start); a named one that is missing is most likely a network
// drive not connected, and a new empty register there would take the clerk's typing.
// Returns whether data.vhx was made now; throws AppError with Chinese text when it cannot.
bool prepare(const QString& path);

// Why the start is refused when the named folder `path` is not there.
QString missingFolderText(const QString& path);

// What the clerk is told once, when a new data.vhx was made in `path`.
QString newDataText(const QString& path);

} // namespace OfficeFolder
