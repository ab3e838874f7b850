// SPDX-License-Identifier: GPL-2.0-or-later
#include "messages.h"

#include "errors.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMessageBox>

// Every box the clerk is shown, one line each, for support and for checks that drive the programs
// from outside (QT_LOGGING_RULES="taxi.message.info=true"); silent unless switched on.
Q_LOGGING_CATEGORY(messageLog, "taxi.message", QtWarningMsg)

QString errorText(const std::exception& e)
{
    // An AppError, and so a DatabaseError, keeps its QString; the text of other exceptions is read
    // as UTF-8.
    if (auto app = dynamic_cast<const AppError*>(&e))
        return app->text();
    return QString::fromUtf8(e.what());
}

namespace Message {

static QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::None: break;
    }
    // Icon::None ends here.
    return QMessageBox::NoIcon;
}

// Blocks until the box is answered, then maps the button pressed to an Answer.
Answer show(const QString& text, const QString& caption, Icon icon, Buttons buttons, QWidget* parent)
{
    // Without a parent the box belongs to the active window, if there is one.
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::NoButton,
                    parent ? parent : QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    }
    // Logged before exec(), which does not return until the box closes, so an outside check can
    // see which box is waiting. Line breaks become spaces to keep one line per box.
    qCInfo(messageLog).noquote() << caption << u'|' << QString(text).replace(u'\n', u' ');
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    // Ok has no case of its own: it passes through here and leaves by the last return as
    // Answer::Ok.
    default: break;
    }
    // Closing a Yes/No box by its title bar counts as No.
    return buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo ? Answer::No : Answer::Ok;
}

void refuse(const QString& text, const QString& caption, Icon icon)
{
    show(text, caption, icon);
    // Thrown only once the box is closed, so the caller's remaining steps never run. runGuarded
    // swallows it without a second box.
    throw SilentStop();
}

void showDefaultError(const QString& text)
{
    // runGuarded calls this with the result of errorText.
    show(text, QApplication::applicationDisplayName(), Icon::Error);
}

} // namespace Message
