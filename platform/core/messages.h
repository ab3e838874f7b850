// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

class QWidget;

// Every message box of the program goes through here, so all look alike and tests can answer them.
namespace Message {

enum class Icon { None, Information, Warning, Question, Error };
// YesNoDefaultNo: a question whose 是 replaces or deletes data; Enter answers 否.
enum class Buttons { Ok, YesNo, YesNoDefaultNo, OkCancel };
enum class Answer { Ok, Yes, No, Cancel };

Answer show(const QString& text, const QString& caption, Icon icon, Buttons buttons = Buttons::Ok,
            QWidget* parent = nullptr);

inline void info(const QString& text, const QString& caption = {})
{
    show(text, caption, Icon::Information);
}
inline void warning(const QString& text, const QString& caption = {})
{
    show(text, caption, Icon::Warning);
}
inline void error(const QString& text, const QString& caption = {})
{
    show(text, caption, Icon::Error);
}
inline bool askYesNo(const QString& text, const QString& caption, Icon icon = Icon::Question)
{
    return show(text, caption, icon, Buttons::YesNo) == Answer::Yes;
}
inline bool askYesDefaultNo(const QString& text, const QString& caption, Icon icon = Icon::Question)
{
    return show(text, caption, icon, Buttons::YesNoDefaultNo) == Answer::Yes;
}

// Shows `text` with a warning icon, then stops the action silently.
[[noreturn]] void refuse(const QString& text, const QString& caption = {}, Icon icon = Icon::Warning);

// The application's default error box: the error's own text, the application title, an OK button.
void showDefaultError(const QString& text);

} // namespace Message
