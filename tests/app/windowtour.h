// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;
class Shell;

// Every window and dialog the program builds at start (the main window once per tab), shown one
// at a time as the program shows it, for checks that look at all of them.
struct WindowStop {
    QString name;  // title, or class and object name when the title is empty
    QWidget* window;
    int tab = -1;  // the main window's page to show, or -1
};

// The side files and a few taxis, as an office has them, so that every window shows something.
void furnish(Shell& shell);

QList<WindowStop> programWindows(Shell& shell);

// Shows the stop's window, lets the layout settle, runs `look`, then hides the window again.
void visit(const WindowStop& stop, const std::function<void()>& look);
