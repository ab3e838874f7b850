// SPDX-License-Identifier: GPL-2.0-or-later
#include "progresswindow.h"

#include <QApplication>
#include <QProgressDialog>

namespace {
// Shows one modal dialog for the steps of a long task; its trackers feed it and return false once
// the user has cancelled.
constexpr int kRedrawMs = 100;
}

ProgressWindow::ProgressWindow(const QString& objectName, const QString& title, QWidget* parent)
    : m_dialog(new QProgressDialog(parent))
{
    m_dialog->setObjectName(objectName);
    m_dialog->setWindowTitle(title);
    m_dialog->setCancelButtonText(QStringLiteral("取消"));
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setAutoClose(false);
    // Otherwise reaching the maximum would reset the dialog, which also clears a cancel, although
    // another tracker may still follow.
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumDuration(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_dialog->show();
    QApplication::processEvents();
    m_sinceRedraw.start();
}

ProgressWindow::~ProgressWindow()
{
    delete m_dialog;
    QApplication::restoreOverrideCursor();
}

Progress ProgressWindow::tracker(const QString& label)
{
    // Captures this window, so the returned Progress must not outlive it.
    return [this, label](int done, int total) { return update(label, done, total); };
}

bool ProgressWindow::update(const QString& label, int done, int total)
{
    const bool finished = total > 0 && done >= total;
    // Clicks on 取消 are handled in processEvents() below, so between redraws a cancel waits for the
    // next one.
    if (m_sinceRedraw.elapsed() >= kRedrawMs || done == 0 || finished) {
        m_sinceRedraw.restart();
        // A maximum of 0 makes the bar a busy indicator, for an unknown total.
        m_dialog->setMaximum(total);
        m_dialog->setLabelText(label.arg(done).arg(total > 0 ? QString::number(total) : QStringLiteral("?")));
        if (total > 0)
            m_dialog->setValue(std::min(done, total));
        QApplication::processEvents();
    }
    return !m_dialog->wasCanceled();
}
