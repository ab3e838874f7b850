// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "sqlitebackup.h"

#include <QString>
#include <functional>

class QWidget;

// Long work on files in a worker thread while the window waits with a word: after a second a
// progress window shows how far it got, with 取消, which stops the work at once.
namespace ProgressWait {

struct Outcome {
    bool cancelled = false;
    QString error;  // the text of what the work threw; empty when it ended well or was cancelled
};

// Runs `work` with a job of its own and returns when it has ended. Input to the program's windows
// waits meanwhile; the clock and repaints go on.
Outcome run(QWidget* window, const QString& caption, const QString& label,
            const std::function<void(SqliteBackup::Job&)>& work);

} // namespace ProgressWait
