// SPDX-License-Identifier: GPL-2.0-or-later
#include "progresswait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace ProgressWait {

// Runs the work in a worker thread while a local event loop keeps the calling thread painting. The
// first loop lasts up to a second; if the work still runs, a progress dialog opens and a second
// loop waits for the worker's end. Both threads share the job, for progress and stopping, and the
// outcome, which is read only after wait().
Outcome run(QWidget* window, const QString& caption, const QString& label,
            const std::function<void(SqliteBackup::Job&)>& work)
{
    SqliteBackup::Job job;
    Outcome outcome;
    QThread* thread = QThread::create([&job, &work, &outcome] {
        try {
            // The captured references stay valid because run() does not return before the thread
            // has ended.
            work(job);
        } catch (const SqliteBackup::Cancelled&) {
            // Caught ahead of std::exception, so a cancel is not reported as an error.
            outcome.cancelled = true;
        } catch (const std::exception& e) {
            outcome.error = errorText(e);
        }
    });
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();

    // A wait under a second needs no window: input waits for its end.
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (thread->isRunning()) {
        QProgressDialog dialog(label, QStringLiteral("取消"), 0, 0, window);
        dialog.setObjectName(QStringLiteral("ProgressWait"));
        dialog.setWindowTitle(caption);
        dialog.setWindowModality(Qt::WindowModal);
        dialog.setMinimumDuration(0);
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&job, &dialog] {
            // Only asks the work to stop; the loop goes on until the thread finishes.
            job.stop();
            dialog.setLabelText(QStringLiteral("正在取消…"));
        });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &dialog, [&job, &dialog] {
            // While the total is unknown, a maximum of 0 makes a busy bar. With 50 of 200 done the
            // value is 250; the cap of 999 keeps the bar short of full until the thread ends.
            const qint64 total = job.total();
            // The bar counts in thousandths: totals of pages and rows can pass what an int holds.
            dialog.setMaximum(total > 0 ? 1000 : 0);
            if (total > 0)
                dialog.setValue(int(std::clamp<qint64>(job.done() * 1000 / total, 0, 999)));
        });
        poll.start(100);
        dialog.show();
        // The worker may have ended while the dialog was being built.
        if (thread->isRunning())
            loop.exec();
        poll.stop();
    }
    thread->wait();
    delete thread;
    return outcome;
}

} // namespace ProgressWait
