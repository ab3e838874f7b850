// SPDX-License-Identifier: GPL-2.0-or-later
#include "datetyping.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QToolTip>
#include <QValidator>
#include <algorithm>

namespace {

bool allDigits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

bool isDateCharacter(const QString& text)
{
    static const QString separators = QStringLiteral("-./ 年月日");
    return text.size() == 1 && (text[0].isDigit() || separators.contains(text[0]));
}

// What a date box does with a date typed whole; see DateTyping::install.
class TypedDate : public QObject {
public:
    explicit TypedDate(QDateTimeEdit* box)
        : QObject(box), m_box(box), m_line(box->findChild<QLineEdit*>()), m_tip(box->toolTip())
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_box || !m_line)
            return false;
        if (event->type() == QEvent::FocusOut && m_typing) {
            if (!take())
                giveBack();
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_typing)
            return typed(key);
        if (!startsTyping(key))
            return false;
        begin(key->text());
        return true;
    }

private:
    // A digit typed where the clerk clicked: Qt's box would drop it, as it lands inside a section.
    bool startsTyping(const QKeyEvent* key) const
    {
        return !m_box->isReadOnly() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
               && key->text().size() == 1 && key->text()[0].isDigit() && !m_line->hasSelectedText();
    }

    // While typing: true when the key is used up here.
    bool typed(const QKeyEvent* key)
    {
        switch (key->key()) {
        case Qt::Key_Escape:
            giveBack();
            return true;
        case Qt::Key_Backspace:
            m_typed.chop(1);
            if (m_typed.isEmpty())
                giveBack();
            else
                show(m_typed);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // A date refused keeps what was typed and the focus, and no default button goes on
            // with the old date.
            return !take();
        default:
            break;
        }
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        if (isDateCharacter(key->text())) {
            m_typed += key->text();
            show(m_typed);
            return true;
        }
        if (!key->text().isEmpty())
            return true;  // a letter has no place in a date
        // Another key (an arrow, Page Up) works on the date typed, or on the one given back.
        if (!take())
            giveBack();
        return false;
    }

    void begin(const QString& first)
    {
        m_typing = true;
        // The box's own validator would refuse the text as typed ("2026.1").
        m_validator = m_line->validator();
        m_line->setValidator(nullptr);
        m_typed = first;
        show(m_typed);
    }

    void finish()
    {
        m_typing = false;
        m_typed.clear();
        m_line->setValidator(m_validator);
    }

    // Takes the date typed; one refused is said in the tooltip and the box's date stays.
    bool take()
    {
        QString why;
        std::optional<QDate> date = DateTyping::parse(m_typed, m_box->displayedSections() & QDateTimeEdit::DaySection, &why);
        if (date && (*date < m_box->minimumDate() || *date > m_box->maximumDate())) {
            why = QStringLiteral("日期须在 %1 至 %2 之间")
                      .arg(m_box->minimumDate().toString(Qt::ISODate), m_box->maximumDate().toString(Qt::ISODate));
            date.reset();
        }
        if (!date) {
            m_box->setToolTip(why);
            m_box->setAccessibleDescription(why);
            QToolTip::showText(m_box->mapToGlobal(QPoint(0, m_box->height())), why, m_box);
            return false;
        }
        finish();
        m_box->setDate(*date);
        showDate();
        m_box->setToolTip(m_tip);
        m_box->setAccessibleDescription(QString());
        return true;
    }

    void giveBack()
    {
        finish();
        showDate();
    }

    // The box's text without the box reading it as it goes (it would put its own date back).
    void show(const QString& text)
    {
        const QSignalBlocker quiet(m_line);
        m_line->setText(text);
        m_line->setCursorPosition(int(text.size()));
    }

    void showDate() { show(m_box->locale().toString(m_box->dateTime(), m_box->displayFormat())); }

    QDateTimeEdit* m_box;
    QPointer<QLineEdit> m_line;
    QPointer<const QValidator> m_validator;
    QString m_tip;
    QString m_typed;
    bool m_typing = false;
};

} // namespace

namespace DateTyping {

std::optional<QDate> parse(const QString& typed, bool withDay, QString* why)
{
    static const QRegularExpression separators(QStringLiteral("[-./\\s年月日]+"));
    const QString text = typed.trimmed();
    QStringList parts;
    if (allDigits(text)) {
        if (text.size() == 8)
            parts = {text.left(4), text.mid(4, 2), text.mid(6, 2)};
        else if (!withDay && text.size() == 6)
            parts = {text.left(4), text.mid(4, 2)};
    } else {
        parts = text.split(separators, Qt::SkipEmptyParts);
    }
    const bool wellFormed = (parts.size() == 3 || (!withDay && parts.size() == 2)) && parts[0].size() == 4
                            && allDigits(parts[0])
                            && std::all_of(parts.begin() + 1, parts.end(), [](const QString& p) { return allDigits(p) && p.size() <= 2; });
    if (!wellFormed) {
        if (why)
            *why = withDay ? QStringLiteral("看不懂“%1”：请按年月日输入，如 20261001、2026-10-1 或 2026.10.1").arg(text)
                           : QStringLiteral("看不懂“%1”：请按年月输入，如 202610 或 2026-10").arg(text);
        return std::nullopt;
    }
    const int year = parts[0].toInt();
    const int month = parts[1].toInt();
    const int day = parts.size() == 3 ? parts[2].toInt() : 1;
    const QDate date(year, month, day);
    if (!date.isValid()) {
        if (why)
            *why = parts.size() == 3 ? QStringLiteral("没有这一天：%1年%2月%3日").arg(year).arg(month).arg(day)
                                     : QStringLiteral("没有这个月：%1年%2月").arg(year).arg(month);
        return std::nullopt;
    }
    return date;
}

void install(QDateTimeEdit* box)
{
    static const char* const kInstalled = "takesTypedDates";
    if (box->property(kInstalled).toBool())
        return;
    box->installEventFilter(new TypedDate(box));
    box->setProperty(kInstalled, true);
}

} // namespace DateTyping
