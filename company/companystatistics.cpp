// SPDX-License-Identifier: GPL-2.0-or-later
#include "companystatistics.h"

#include "chartview.h"
#include "companychart.h"
#include "data1.h"
#include "dateformat.h"
#include "guardedapplication.h"
#include "money.h"
#include "sql.h"
#include "staffnames.h"
#include "varianttext.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>

namespace {
// The order is shared with Label5 to Label8: BitBtn2Click() walks both lists by one index. The
// words are also the values compared with 出勤记录, so a changed word would no longer match the rows
// stored under the old one, and a fifth would run past the four labels.
const QStringList kAttendanceKinds{QStringLiteral("加班"), QStringLiteral("迟到"), QStringLiteral("早退"), QStringLiteral("缺勤")};
} // namespace

// createLayout() has to come before the connections, as it makes both buttons. The books are not
// read here but on each showing, so the dialog can be built once and shown many times with current
// figures.
Tftj::Tftj(TData1& data, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_data(data)
{
    setObjectName(QStringLiteral("ftj"));
    setWindowTitle(QStringLiteral("统计"));
    createLayout();
    connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connectGuarded(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void Tftj::createLayout()
{
    // Every label starts as a child of the dialog; those added to a group box's layout are
    // reparented to that box.
    auto label = [this](const QString& name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("职工总数"));
    Label2 = label(QStringLiteral("Label2"), QStringLiteral("财产总额"));
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    // The day is hidden but still part of the date; the statements use only its year and month.
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM"));
    DateTimePicker1->setAccessibleName(QStringLiteral("统计年月"));

    auto* money = new QGroupBox(QStringLiteral("收入、支出金额"), this);
    RadioButton1 = new QRadioButton(QStringLiteral("按年统计"), money);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("按月统计"), money);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    // The two radio buttons exclude each other because they share the group box as parent. One is
    // checked from the start, so amountSum() can tell the mode from RadioButton1 alone.
    RadioButton2->setChecked(true);
    // Each button says what it totals: a screen reader then tells the two apart.
    BitBtn1 = new QPushButton(QStringLiteral("统计收支"), money);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    Label3 = label(QStringLiteral("Label3"), QStringLiteral("收入金额"));
    Label4 = label(QStringLiteral("Label4"), QStringLiteral("支出金额"));
    auto* moneyLayout = new QVBoxLayout(money);
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButton1, RadioButton2, BitBtn1, Label3, Label4})
        moneyLayout->addWidget(w);

    auto* attendance = new QGroupBox(QStringLiteral("出勤统计(本月)"), this);
    ComboBox1 = new QComboBox(attendance);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // A name that is not in the staff list can be typed too, as the count goes by the text and not
    // by the chosen entry.
    ComboBox1->setEditable(true);
    ComboBox1->setAccessibleName(QStringLiteral("姓名"));
    BitBtn2 = new QPushButton(QStringLiteral("统计出勤"), attendance);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    Label5 = label(QStringLiteral("Label5"), kAttendanceKinds[0]);
    Label6 = label(QStringLiteral("Label6"), kAttendanceKinds[1]);
    Label7 = label(QStringLiteral("Label7"), kAttendanceKinds[2]);
    Label8 = label(QStringLiteral("Label8"), kAttendanceKinds[3]);
    auto* attendanceLayout = new QVBoxLayout(attendance);
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, BitBtn2, Label5, Label6, Label7, Label8})
        attendanceLayout->addWidget(w);

    MoneyChart = new ChartView(QStringLiteral("每月收入与支出图"), this);
    MoneyChart->setObjectName(QStringLiteral("MoneyChart"));
    MoneyChart->setMinimumHeight(220);

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(Label2, 0, 1);
    layout->addWidget(DateTimePicker1, 1, 0, 1, 2);
    layout->addWidget(money, 2, 0);
    layout->addWidget(attendance, 2, 1);
    layout->addWidget(MoneyChart, 3, 0, 1, 2);
    // Only the chart's row stretches, so a taller window gives its extra height to the chart.
    layout->setRowStretch(3, 1);
    resize(640, 560);
}

// Takes only the year from the picker, whichever radio button is checked, and reads both books
// anew on each call.
void Tftj::updateChart()
{
    const int year = DateTimePicker1->date().year();
    MoneyChart->setContent(CompanyChart::content(CompanyChart::monthly(m_data.ADOConnection1, year), year));
}

void Tftj::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for instance when a minimized window is
    // restored. Refreshing then would put the chosen date back to today and clear the typed name.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Tftj::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Hiding covers each way the dialog can end, while minimizing leaves the staff dataset open.
    if (!event->spontaneous())
        FormClose();
}

void Tftj::FormShow()
{
    // The program's date format from now on, for every window: it is not set back on close.
    ShortDate::setFormat(QStringLiteral("yyyy-MM-dd"));
    const QVariant staff = Sql::scalar(m_data.ADOConnection1, QStringLiteral("select count(*) from 职工"));
    Label1->setText(QStringLiteral("职工总数 ") + staff.toString() + QStringLiteral("人"));
    // sum() over no rows is null, where count(*) above gives 0, so this value goes through
    // VariantText.
    const QVariant property = Sql::scalar(m_data.ADOConnection1, QStringLiteral("select sum(价值) as aa from 财产"));
    Label2->setText(QStringLiteral("财产总额 ") + VariantText::toText(property) + QStringLiteral("(元)"));
    // Set before updateChart(), which takes its year from the picker.
    DateTimePicker1->setDate(QDate::currentDate());
    updateChart();
    ComboBox1->clear();
    ComboBox1->clearEditText();
    Dataset& staffSet = *m_data.ADODataSet5;
    try {
        // Closed first so that open() reads the staff again, with the changes made since the last
        // showing. The company books use the same dataset for their pick lists.
        staffSet.close();
        staffSet.open();
    } catch (const std::exception&) {
        // An unreadable staff list leaves the box empty; the totals above still hold.
    }
    // Needs no check after a failed open: a closed dataset gives an empty list.
    ComboBox1->addItems(readStaffNames(staffSet));
    // Adding items to an empty combo box selects the first one and puts its name in the edit
    // field; clearing again leaves no person preselected.
    ComboBox1->clearEditText();
}

void Tftj::FormClose()
{
    // The company books open this dataset again when a book needs the staff names.
    m_data.ADODataSet5->close();
}

// Totals one book for the picker's year or month. The optional month condition and the bound
// values must change together: for 2024-03 the values are 2024 and 3 by month, but 2024 alone by
// year. Rows that add up to zero still give a figure; only a null sum gives an empty text.
QString Tftj::amountSum(const QString& amountField, const QString& table) const
{
    const QDate date = DateTimePicker1->date();
    const bool byYear = RadioButton1->isChecked();
    // Summed in whole 分 as the chart sums each month, so a month's total is its bar to the 分.
    const QString statement = QStringLiteral("select Sum(round(%1 * 100)) from %2 where YEAR(日期) = ?%3")
                                  .arg(amountField, table, byYear ? QString() : QStringLiteral(" and MONTH(日期) = ?"));
    const QVariant fen = Sql::scalar(m_data.ADOConnection1, statement,
                                     byYear ? QVariantList{date.year()} : QVariantList{date.year(), date.month()});
    // Nothing booked shows no figure, as before.
    return fen.isNull() ? QString() : Money::yuanText(std::llround(fen.toDouble()));
}

void Tftj::BitBtn1Click()
{
    const QString income = amountSum(QStringLiteral("收入金额"), QStringLiteral("收入"));
    Label3->setText(QStringLiteral("收入金额 ") + income + QStringLiteral(" (元)"));
    const QString expense = amountSum(QStringLiteral("支出金额"), QStringLiteral("支出"));
    Label4->setText(QStringLiteral("支出金额 ") + expense + QStringLiteral(" (元)"));
    // Changing the date does not redraw the chart by itself, so it is brought to the picker's year
    // here, along with the totals.
    updateChart();
}

void Tftj::BitBtn2Click()
{
    // Attendance is counted for the picker's month even when the amounts are totalled by year.
    const QDate date = DateTimePicker1->date();
    const QString person = ComboBox1->currentText();
    const QList<QLabel*> labels{Label5, Label6, Label7, Label8};
    for (int i = 0; i < kAttendanceKinds.size(); ++i) {
        // One statement per kind; a person without matching rows gets 0, since count(*) returns a
        // row in any case.
        const QVariant count = Sql::scalar(m_data.ADOConnection1,
                                           QStringLiteral("select count(*) from 出勤 where 出勤记录 = ? and YEAR(日期) = ? "
                                                          "and MONTH(日期) = ? and 姓名 = ?"),
                                           {kAttendanceKinds[i], date.year(), date.month(), person});
        labels[i]->setText(kAttendanceKinds[i] + QLatin1Char(' ') + count.toString());
    }
}
