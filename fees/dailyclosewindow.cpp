// SPDX-License-Identifier: GPL-2.0-or-later
#include "dailyclosewindow.h"

#include "closeddays.h"
#include "dailyclosereport.h"
#include "data1.h"
#include "errors.h"
#include "guardedapplication.h"
#include "messages.h"
#include "money.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Fills and drives the daily-close dialog from two members: reload() reads the chosen period into
// m_totals and m_dayClosed, and the table, notes, difference, button states and printed output are
// drawn from them rather than from the date boxes. Closing and reopening first pass through
// oneDay(), which reloads, then ask, write through ClosedDays, reload again and emit
// closedDaysChanged().
QDateEdit* dateBox(QWidget* parent, const QString& name)
{
    auto* edit = new QDateEdit(QDate::currentDate(), parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

QPushButton* button(QWidget* parent, const QString& text, const QString& name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default, so a focused one would take Enter for itself;
    // with this off, Enter stays with queryButton.
    b->setAutoDefault(false);
    return b;
}

// Indexes handed to the table in reload(); they must follow the column order of
// DailyClose::columnNames().
constexpr int kCountColumn = 2;
constexpr int kMoneyColumn = 3;

const QString kCloseCaption = QStringLiteral("关账");
const QString kReopenCaption = QStringLiteral("反关账");

} // namespace

TDailyClose::TDailyClose(TData1& data, QWidget* parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("DailyClose"));
    setWindowTitle(QStringLiteral("日结"));
    fromDate = dateBox(this, QStringLiteral("fromDate"));
    toDate = dateBox(this, QStringLiteral("toDate"));
    queryButton = button(this, QStringLiteral("查询(&Q)"), QStringLiteral("queryButton"));
    queryButton->setDefault(true);
    dayState = new QLabel(this);
    dayState->setObjectName(QStringLiteral("dayState"));
    closeDayButton = button(this, QStringLiteral("关账(&G)"), QStringLiteral("closeDayButton"));
    reopenDayButton = button(this, QStringLiteral("反关账(&R)"), QStringLiteral("reopenDayButton"));
    printButton = button(this, QStringLiteral("打印(&P)"), QStringLiteral("printButton"));
    pdfButton = button(this, QStringLiteral("存为PDF(&D)"), QStringLiteral("pdfButton"));
    exportButton = button(this, QStringLiteral("导至Excel(&E)"), QStringLiteral("exportButton"));
    table = new QTableWidget(this);
    table->setObjectName(QStringLiteral("table"));
    table->setAccessibleName(QStringLiteral("日结"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    numberNotes = new QLabel(this);
    numberNotes->setObjectName(QStringLiteral("numberNotes"));
    numberNotes->setWordWrap(true);
    numberNotes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cashEdit = new QLineEdit(this);
    cashEdit->setObjectName(QStringLiteral("cashEdit"));
    cashEdit->setAlignment(Qt::AlignRight);
    // Room for ten digits, the point and two decimals, plus 16 pixels; it limits the width of the
    // field, not the length of what is typed.
    cashEdit->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000000.00")) + 16);
    difference = new QLabel(this);
    difference->setObjectName(QStringLiteral("difference"));

    auto* fromLabel = new QLabel(QStringLiteral("从(&F)"), this);
    fromLabel->setBuddy(fromDate);
    auto* toLabel = new QLabel(QStringLiteral("到(&T)"), this);
    toLabel->setBuddy(toDate);
    auto* cashLabel = new QLabel(QStringLiteral("实收现金(&C)"), this);
    cashLabel->setBuddy(cashEdit);
    auto* top = new QHBoxLayout;
    top->addWidget(fromLabel);
    top->addWidget(fromDate);
    top->addWidget(toLabel);
    top->addWidget(toDate);
    top->addWidget(queryButton);
    top->addStretch();
    top->addWidget(dayState);
    auto* counted = new QHBoxLayout;
    counted->addWidget(cashLabel);
    counted->addWidget(cashEdit);
    counted->addSpacing(12);
    counted->addWidget(difference);
    counted->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(closeDayButton);
    bottom->addWidget(reopenDayButton);
    bottom->addStretch();
    bottom->addWidget(printButton);
    bottom->addWidget(pdfButton);
    bottom->addWidget(exportButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table);
    layout->addWidget(numberNotes);
    layout->addLayout(counted);
    layout->addLayout(bottom);
    resize(720, 460);

    connectGuarded(queryButton, &QPushButton::clicked, this, [this] { reload(); });
    // Runs at each keystroke, so a half-typed amount must not raise an error box: showDifference()
    // catches the AppError and shows its text instead.
    connect(cashEdit, &QLineEdit::textChanged, this, [this] { showDifference(); });
    connectGuarded(closeDayButton, &QPushButton::clicked, this, [this] { closeDay(); });
    connectGuarded(reopenDayButton, &QPushButton::clicked, this, [this] { reopenDay(); });
    // output() is evaluated first in these three handlers, so an unreadable cash amount throws
    // before anything is printed or saved.
    connectGuarded(printButton, &QPushButton::clicked, this, [this] { output().print(); });
    connectGuarded(pdfButton, &QPushButton::clicked, this, [this] { output().exportPdf(this); });
    connectGuarded(exportButton, &QPushButton::clicked, this, [this] { output().exportXlsx(this); });
}

void TDailyClose::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, such as restoring a minimized window;
    // only a show by the program reads the totals again.
    if (!event->spontaneous())
        runGuarded([this] { reload(); });
}

void TDailyClose::reload()
{
    const ClerkIdentity& clerk = m_data.clerk();
    // An administrator, and everyone in a register without accounts, sees every clerk.
    const std::optional<QString> own =
        clerk.accountsOn && clerk.role != ClerkRole::Admin ? std::optional<QString>(clerk.login) : std::nullopt;
    // The swap works on copies, so the boxes keep what was chosen: 05-10 to 05-01 is read as 05-01
    // to 05-10. The other methods take the period from m_totals.
    QDate from = fromDate->date();
    QDate to = toDate->date();
    if (to < from)
        std::swap(from, to);
    m_totals = DailyClose::compute(m_data.ADOConnection1, from, to, own);
    // For a range the right side is not evaluated, and m_dayClosed is false even if some days in
    // it are closed.
    m_dayClosed = from == to && ClosedDays::isClosed(m_data.ADOConnection1, from);
    ListOutput{QString(), QString(), DailyClose::columnNames(), DailyClose::rows(m_totals)}.show(table, kCountColumn, kMoneyColumn);
    QStringList notes = DailyClose::voidedTexts(m_totals);
    if (!m_totals.gaps.isEmpty())
        notes << DailyClose::gapsText(m_totals);
    numberNotes->setText(notes.join(u'\n'));
    numberNotes->setVisible(!notes.isEmpty());
    // The typed cash survives a reload, so its difference has to be worked out again against the
    // new total.
    showDifference();
    showClosing();
}

// Gives no value when no amount was entered. An unreadable one is thrown again with the field's
// name in front, since the text may appear in a message away from the field.
std::optional<std::int64_t> TDailyClose::cash() const
{
    try {
        return DailyClose::cashFromTyped(cashEdit->text());
    } catch (const AppError& e) {
        throw AppError(QStringLiteral("实收现金：") + e.text());
    }
}

void TDailyClose::showDifference()
{
    QString text;
    bool even = true;
    try {
        if (const std::optional<std::int64_t> counted = cash()) {
            // Counted minus expected, in whole 分, so the test for zero is exact: 1199.50 counted
            // against 1200.00 gives 119950 - 120000 = -50, shown in red.
            const std::int64_t fen = *counted - m_totals.fen;
            text = QStringLiteral("差额：") + Money::yuanTextToTheFen(fen);
            even = fen == 0;
        } else
            text = QStringLiteral("差额：（请输入实收现金）");
    } catch (const AppError& e) {
        text = e.text();
        even = false;
    }
    difference->setText(text);
    difference->setStyleSheet(even ? QString() : QStringLiteral("color: red"));
}

void TDailyClose::showClosing()
{
    const bool oneDay = m_totals.from == m_totals.to;
    dayState->setText(!oneDay ? QString() : m_dayClosed ? QStringLiteral("已关账") : QStringLiteral("未关账"));
    dayState->setStyleSheet(m_dayClosed ? QStringLiteral("color: red; font-weight: bold") : QString());
    // A clerk's refusal outranks the hint about ranges, because choosing a single day would not
    // help that clerk. With no reason left, exactly one of the two buttons is enabled, by
    // m_dayClosed.
    const QString why = !m_closingRefused.isEmpty() ? m_closingRefused
                        : !oneDay                    ? QStringLiteral("关账、反关账只对一天：请让“从”与“到”为同一天")
                                                     : QString();
    closeDayButton->setEnabled(why.isEmpty() && !m_dayClosed);
    reopenDayButton->setEnabled(why.isEmpty() && m_dayClosed);
    closeDayButton->setToolTip(why);
    reopenDayButton->setToolTip(why);
}

void TDailyClose::refuseClosing(const QString& why)
{
    // Kept in a member because each reload() sets the buttons anew through showClosing(), and
    // because oneDay() tests it for calls that don't come from a button.
    m_closingRefused = why;
    showClosing();
}

// Common entry check of closeDay() and reopenDay(). There is no return after Message::refuse, here
// or in the callers, so they depend on it leaving by an exception.
QDate TDailyClose::oneDay(const QString& caption)
{
    if (!m_closingRefused.isEmpty())
        Message::refuse(m_closingRefused, caption);
    // The boxes may have been changed since the last query and the day closed elsewhere; reading
    // again gives the callers a current m_dayClosed as well.
    reload();
    if (m_totals.from != m_totals.to)
        Message::refuse(QStringLiteral("关账、反关账只对一天：请让“从”与“到”为同一天。"), caption);
    return m_totals.from;
}

void TDailyClose::closeDay()
{
    const QDate day = oneDay(kCloseCaption);
    if (m_dayClosed)
        Message::refuse(QStringLiteral("%1 已关账。").arg(day.toString(Qt::ISODate)), kCloseCaption, Message::Icon::Information);
    // Every clerk's payments of the day, whoever looks.
    const DailyClose::Totals whole = DailyClose::compute(m_data.ADOConnection1, day, day, std::nullopt);
    // The count and sum come from `whole`, so they can exceed the table of a clerk who sees only
    // their own payments. Any answer but yes leaves before the write.
    if (!Message::askYesDefaultNo(QStringLiteral("关账 %1：当天共 %2 笔缴费，合计 %3 元。\n"
                                                 "关账后，该日的缴费不能再增加、修改、删除或作废。\n确定关账吗？")
                                      .arg(day.toString(Qt::ISODate))
                                      .arg(whole.count)
                                      .arg(Money::yuanTextToTheFen(whole.fen)),
                                  kCloseCaption))
        return;
    // The order matters: if the write throws, nothing is announced, and listeners are told only
    // once this window shows the new state.
    ClosedDays::close(m_data.ADOConnection1, day);
    reload();
    emit closedDaysChanged();
}

void TDailyClose::reopenDay()
{
    const QDate day = oneDay(kReopenCaption);
    if (!m_dayClosed)
        Message::refuse(QStringLiteral("%1 没有关账。").arg(day.toString(Qt::ISODate)), kReopenCaption, Message::Icon::Information);
    if (!Message::askYesDefaultNo(QStringLiteral("反关账 %1：该日的缴费将又可以增加、修改、删除或作废。\n确定反关账吗？")
                                      .arg(day.toString(Qt::ISODate)),
                                  kReopenCaption))
        return;
    // Same order as in closeDay(): write, reload, then announce.
    ClosedDays::reopen(m_data.ADOConnection1, day);
    reload();
    emit closedDaysChanged();
}

ListOutput TDailyClose::output() const
{
    // Read once, so that the list's footer and the printed form carry the same amount; without an
    // entry both receive an empty optional.
    const std::optional<std::int64_t> counted = cash();
    ListOutput list{QStringLiteral("日结单"), DailyClose::heading(m_totals), DailyClose::columnNames(), DailyClose::rows(m_totals),
                    DailyClose::footer(m_totals, counted)};
    // The company callback may be unset, in which case the form gets an empty name.
    list.form = DailyCloseReport::form({m_totals, m_data.company ? m_data.company() : QString(), counted,
                                        m_dayClosed});
    return list;
}
