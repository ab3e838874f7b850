// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "progress.h"

#include <QElapsedTimer>
#include <QString>

class QProgressDialog;
class QWidget;

// A modal progress dialog with a row count and a cancel button, shown with the hourglass cursor
// while it lives. Redraws a few times a second at most, so a fast task is not slowed down by its
// own progress display.
class ProgressWindow {
public:
    // `label` holds %1 (rows done) and %2 (rows in all).
    ProgressWindow(const QString& objectName, const QString& title, QWidget* parent);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // A Progress that shows `label` ("%1" rows done, "%2" in all) in this window.
    Progress tracker(const QString& label);

private:
    bool update(const QString& label, int done, int total);

    QProgressDialog* m_dialog;
    QElapsedTimer m_sinceRedraw;
};
