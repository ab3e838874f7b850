#pragma once

#include <QString>

// The folder of the program file, where its side files (lists, templates) lie.
namespace ProgramFolder {

QString path();
QString file(const QString& name);
// Points side files at another folder (a test's own folder); empty goes back to the program's.
void setPath(const QString& folder);

} // namespace ProgramFolder
