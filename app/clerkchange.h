// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <memory>

class ProgramWindows;

// 注销 / 切换操作员: the clerk at the keyboard leaves and the login asks again, in the same run.
namespace ClerkChange {

// Gives the main window of `windows` its 注销 / 切换操作员: every window goes as at the program's
// end (what a window still holds is stored or abandoned as then, the server's login signed out)
// and `windows` is built anew, which asks the login as the start does; the new main window takes
// the old one's place. A cancelled login, or a register that no longer opens, ends the program as
// at the start. `windows` must outlive its main window.
void wire(std::unique_ptr<ProgramWindows>& windows);

} // namespace ClerkChange
