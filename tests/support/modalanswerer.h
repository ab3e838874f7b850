// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>
#include <functional>

// Answers modal windows as a user would: waits for QApplication::activeModalWidget(), records what
// a message box showed, and presses the planned button. Plans are used in order.
class ModalAnswerer : public QObject {
    Q_OBJECT
public:
    struct Shown {
        QString text;
        QString caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
    };

    ModalAnswerer();
    ~ModalAnswerer() override;

    // The next message box is answered with `button`.
    ModalAnswerer& answer(QMessageBox::StandardButton button);
    // The next modal window (of any kind but a progress window) is handed to `action`, which must
    // close it.
    ModalAnswerer& handle(std::function<void(QWidget*)> action);
    // The next progress window is handed to `action` (pressing 取消, say); progress windows are
    // otherwise left alone, as they go away by themselves.
    ModalAnswerer& handleProgress(std::function<void(QWidget*)> action);

    const QVector<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    int pending() const { return int(m_plans.size() + m_progressPlans.size()); }
    void clear() { m_shown.clear(); }

private:
    void poll();

    QTimer m_timer;
    QVector<std::function<void(QWidget*)>> m_plans;
    QVector<std::function<void(QWidget*)>> m_progressPlans;
    QVector<Shown> m_shown;
    QWidget* m_busyWith = nullptr;
};

// Types text into a widget one character at a time, as an input method commits it.
void typeText(QWidget* widget, const QString& text);
