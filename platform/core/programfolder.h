// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

// The folder of the program file, where its side files (lists, templates, help) lie. An
// installed program also has an office folder, writable by the clerk: side files lying there
// come first, so an office can adjust a receipt without touching the installation.
namespace ProgramFolder {

QString path();
// `name` in the office folder when it lies there, else in the program folder.
QString file(const QString& name);
// Where the program writes a side file: the office folder when there is one.
QString writableFile(const QString& name);
// Points side files at another folder (a test's own folder); empty goes back to the program's.
void setPath(const QString& folder);
// Empty: no office folder (the program folder is the office's own).
QString officePath();
void setOfficePath(const QString& folder);

} // namespace ProgramFolder
