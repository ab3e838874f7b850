// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QGuiApplication>

// Shows the busy cursor while a long query runs; restores the previous one however it ends.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};
