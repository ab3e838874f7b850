// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "errors.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

// Told that `done` of `total` steps of a long piece of work are done; throws LongWork::Cancelled
// once the user has stopped the work.
using WorkStep = std::function<void(qint64 done, qint64 total)>;

// A printout or an export of many rows, worked on the window's own thread (its rows live in the
// window's datasets). Told of each step, it lets the program's events through a few dozen times a
// second, so every window keeps painting and the main window's clock ticking; once the work has
// taken longer than a second a progress window shows how far it got, with 取消. Input to the
// program's windows waits meanwhile. Cheap to make for work that turns out short: nothing shows.
//
//     LongWork work(QStringLiteral("打印"), QStringLiteral("正在准备打印页面…"));
//     const QVector<PreparedPage> pages = report.prepare(work.stepper());
class LongWork {
public:
    // 取消 was pressed: the work ends without a further message and leaves nothing behind.
    class Cancelled : public SilentStop {};

    // `parent` of the progress window; the active window when none is given.
    LongWork(const QString& caption, const QString& label, QWidget* parent = nullptr);
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    // What the work does now (a next phase), shown from the next step on.
    void setLabel(const QString& label);
    // Throws Cancelled when 取消 was pressed.
    void step(qint64 done, qint64 total);
    WorkStep stepper();

private:
    void showProgress();

    QString m_caption;
    QString m_label;
    QPointer<QWidget> m_parent;
    std::unique_ptr<QProgressDialog> m_dialog;
    QElapsedTimer m_sinceStart;
    QElapsedTimer m_sinceBreath;
};
