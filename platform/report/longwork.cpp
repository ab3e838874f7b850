// SPDX-License-Identifier: GPL-2.0-or-later
#include "longwork.h"

#include <QApplication>
#include <QProgressDialog>
#include <algorithm>

namespace {

// Work shorter than this shows no window.
constexpr qint64 kQuietMs = 1000;
// How often the events get through: the clock and repaints, and a press of 取消, at once.
constexpr qint64 kBreathMs = 40;

} // namespace

LongWork::LongWork(const QString& caption, const QString& label, QWidget* parent)
    : m_caption(caption), m_label(label), m_parent(parent ? parent : QApplication::activeWindow())
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_sinceStart.start();
    m_sinceBreath.start();
}

LongWork::~LongWork()
{
    QGuiApplication::restoreOverrideCursor();
}

void LongWork::setLabel(const QString& label)
{
    m_label = label;
    if (m_dialog)
        m_dialog->setLabelText(label);
}

WorkStep LongWork::stepper()
{
    return [this](qint64 done, qint64 total) { step(done, total); };
}

void LongWork::showProgress()
{
    m_dialog = std::make_unique<QProgressDialog>(m_label, QStringLiteral("取消"), 0, 1000, m_parent);
    m_dialog->setObjectName(QStringLiteral("LongWorkProgress"));
    m_dialog->setWindowTitle(m_caption);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->show();
}

void LongWork::step(qint64 done, qint64 total)
{
    if (m_sinceBreath.elapsed() < kBreathMs)
        return;
    m_sinceBreath.restart();
    if (!m_dialog && m_sinceStart.elapsed() >= kQuietMs)
        showProgress();
    if (m_dialog) {
        m_dialog->setLabelText(m_label);
        // The bar counts in thousandths: counts of rows can pass what an int holds.
        m_dialog->setMaximum(total > 0 ? 1000 : 0);
        if (total > 0)
            m_dialog->setValue(int(std::clamp<qint64>(done * 1000 / total, 0, 999)));
    }
    // Before the window shows, a click would land in the window that started the work, which
    // must not start it again.
    QCoreApplication::processEvents(m_dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    if (m_dialog && m_dialog->wasCanceled())
        throw Cancelled();
}
