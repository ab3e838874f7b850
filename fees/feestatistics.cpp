// SPDX-License-Identifier: GPL-2.0-or-later
#include "feestatistics.h"

#include "busycursor.h"
#include "chartpicture.h"
#include "chartview.h"
#include "comboitems.h"
#include "data1.h"
#include "datagrid.h"
#include "dateformat.h"
#include "gbktext.h"
#include "guardedapplication.h"
#include "messages.h"
#include "money.h"
#include "programfolder.h"
#include "receiptnumbers.h"
#include "report.h"
#include "sql.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <cmath>

namespace {
// Both an entry of the fee kind box and the marker for no restriction: BitBtn3Click compares the
// box's text with it and adds a 费别 condition only when they differ.
const QString kAllKinds = QStringLiteral("(全部)");

QString todayLiteral()
{
    // Gives #YYYY-MM-DD# under the usual short date format. That format is program-wide, so this
    // must not run while a Receipt::FillDateFormat is alive.
    return QLatin1Char('#') + ShortDate::toText(QDate::currentDate()) + QLatin1Char('#');
}

// The payments (alias f) under `condition` that count: a voided one is in no list and no sum.
QString counted(const QString& condition)
{
    // The brackets keep a condition containing "or" together. Without them "a or b and not voided"
    // would let voided payments matching a through, since "and" binds tighter.
    return QLatin1Char('(') + condition + QStringLiteral(") and ") + ReceiptNumbers::notVoided(QStringLiteral("f"));
}

// The listing: each counted payment with its receipt number (none for one booked before numbers).
QString listing(const QString& condition)
{
    // The left join keeps payments that have no register entry, with 收据号 null; an inner join would
    // drop them from the list, the count and the charts. 行号 in the register holds the payment's
    // rowid.
    return QStringLiteral("select f.*, n.收据号 from 买费 f left join 收据 n on n.行号 = f.rowid where ")
        + counted(condition);
}
} // namespace

// Both query buttons take the same path: ADOQuery1 is reopened with a listing, its rows feed the
// grid, the charts and the count, and separate Sum statements give the amounts. m_sumText,
// m_countText, m_totalText and m_listsToday describe the latest listing and are what BitBtn1Click
// prints, so a new kind of query has to set all four.
Tftoday::Tftoday(TData1& data, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_data(data)
{
    setObjectName(QStringLiteral("ftoday"));
    setWindowTitle(QStringLiteral("缴费情况统计"));
    createLayout();
    connectGuarded(BitBtn1, &QPushButton::clicked, this, &Tftoday::BitBtn1Click);
    connectGuarded(BitBtn2, &QPushButton::clicked, this, &Tftoday::BitBtn2Click);
    connectGuarded(BitBtn3, &QPushButton::clicked, this, &Tftoday::BitBtn3Click);
}

void Tftoday::createLayout()
{
    Label1 = new QLabel(QStringLiteral("Label1"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPointSize(16);
    Label1->setFont(big);
    Label1->setStyleSheet(QStringLiteral("color: blue"));
    Label2 = new QLabel(QStringLiteral("记录数"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("各项收费总额总额"), this);
    Label3->setObjectName(QStringLiteral("Label3"));

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("缴费记录"));
    QVector<DatasetTableModel::Column> columns;
    // These names must match the columns that listing() selects: 收据号 comes from the joined
    // register, the others from the payment itself.
    for (const char* field : {"收据号", "车号", "起计日", "止计日", "金额", "费别", "缴费日期"})
        columns.push_back({QString::fromUtf8(field)});
    DBGrid1->setDataSource(m_data.DataSource8, columns);
    DBGrid1->showTotals({QStringLiteral("金额")}, Money::fenFromStored, Money::yuanText);
    DBGrid1->setGridReadOnly(true);
    DBGrid1->setTabKeyNavigation(false); // Tab goes on to the charts; the arrows move in the list

    BitBtn1 = new QPushButton(QStringLiteral("打印(&P)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("今天收费记录(&T)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(QStringLiteral("开始查询(&Q)"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setDefault(true); // Enter in a date queries the period

    auto dateEdit = [this](const QString& name) {
        auto* edit = new QDateEdit(QDate::currentDate(), this);
        edit->setObjectName(name);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return edit;
    };
    DateTimePicker1 = dateEdit(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = dateEdit(QStringLiteral("DateTimePicker2"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setEditText(kAllKinds);

    // The charts stand beside the table, one above the other; the splitter gives either more room.
    KindChart = new ChartView(QStringLiteral("各收费项目合计图"), this);
    KindChart->setObjectName(QStringLiteral("KindChart"));
    TimeChart = new ChartView(QStringLiteral("收费合计走势图"), this);
    TimeChart->setObjectName(QStringLiteral("TimeChart"));
    auto* charts = new QSplitter(Qt::Vertical, this);
    charts->setObjectName(QStringLiteral("Charts"));
    charts->setChildrenCollapsible(false);
    charts->addWidget(KindChart);
    charts->addWidget(TimeChart);

    auto* layout = new QGridLayout(this);
    layout->addWidget(charts, 0, 4, 6, 1);
    // The four control columns have stretch 1 each and the charts 3, so the charts get about 3/7
    // of the width and the table spanning columns 0 to 3 gets 4/7.
    layout->setColumnStretch(4, 3);
    for (int column = 0; column < 4; ++column)
        layout->setColumnStretch(column, 1);
    layout->addWidget(Label1, 0, 0, 1, 4);
    layout->addWidget(Label2, 1, 0, 1, 2);
    layout->addWidget(Label3, 1, 2, 1, 2);
    layout->addWidget(DBGrid1, 2, 0, 1, 4);
    // Takes two grid cells, the label at `column` and the control to its right, so pairs start at
    // column 0 or 2.
    auto addLabelled = [&](const QString& caption, QWidget* control, int row, int column) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(control);
        layout->addWidget(label, row, column);
        layout->addWidget(control, row, column + 1);
    };
    addLabelled(QStringLiteral("查询开始日期"), DateTimePicker1, 3, 0);
    addLabelled(QStringLiteral("查询结束日期"), DateTimePicker2, 3, 2);
    addLabelled(QStringLiteral("收费项目"), ComboBox1, 4, 0);
    layout->addWidget(BitBtn3, 4, 3);
    layout->addWidget(BitBtn2, 5, 2);
    layout->addWidget(BitBtn1, 5, 3);
    resize(1080, 600);
}

void Tftoday::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window must not reset the dates and replace a queried period by
    // today's list.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Tftoday::FormShow()
{
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate());
    // The dates go back to today at each showing, but the text in the fee kind box is kept. It
    // does not affect the list opened next, as BitBtn2Click does not look at the box.
    replaceItemsKeepingText(ComboBox1, ListFile::read(ProgramFolder::file(QStringLiteral("mymc.txt"))) << kAllKinds);
    BitBtn2Click();
}

QString Tftoday::feeSum(const QString& condition, const QVariantList& params) const
{
    // Summed in whole 分, each amount rounded as its receipt states it: the total is exact, with
    // no binary residue of adding fractions of a yuan.
    const QVariant fen = Sql::scalar(
        m_data.ADOConnection1, QStringLiteral("select Sum(round(f.金额 * 100)) as s from 买费 f where ") + counted(condition),
        params);
    // Sum over no rows is null in SQL, so without a counted payment the result is an empty text,
    // not a zero. Otherwise the sum is a whole number held as a double, and llround brings it back
    // to an integer.
    return fen.isNull() ? QString() : Money::yuanText(std::llround(fen.toDouble()));
}

// A sum that cannot be read must not leave an older figure to be printed as if it were current.
void Tftoday::showUnknownSums()
{
    // m_countText is left alone: the count comes from the opened rows and is known even when the
    // sums are not.
    m_sumText = m_totalText = QStringLiteral("(未知)");
    Label1->setText(QStringLiteral("今天收费总额(未知)"));
    Label3->setText(QStringLiteral("各项收费总和:(未知)"));
}

void Tftoday::BitBtn2Click()
{
    BusyCursor busy;
    const QString condition = QStringLiteral("缴费日期 = ") + todayLiteral();
    Dataset& query = *m_data.ADOQuery1;
    query.close();
    query.setCommandText(listing(condition));
    query.setParameters({});
    query.open();
    // Set only once the listing has opened. If open() throws, the flag keeps its former value.
    m_listsToday = true;
    // The empty parameter list tells updateCharts that the day stands as a literal in the
    // condition.
    updateCharts(condition, {}, QDate::currentDate(), QDate::currentDate());
    m_countText = QString::number(query.recordCount());
    Label2->setText(QStringLiteral("记录数:") + m_countText);
    try {
        m_sumText = feeSum(condition, {});
    } catch (const std::exception&) {
        showUnknownSums();
        return;
    }
    Label1->setText(QStringLiteral("今天收费总额：") + m_sumText + QStringLiteral("元"));
    // Today's list has no fee kind filter, so the sum of the listed payments is also the sum over
    // all kinds.
    m_totalText = m_sumText;
    Label3->setText(QStringLiteral("各项收费总和:") + m_sumText + QStringLiteral("元"));
}

void Tftoday::BitBtn3Click()
{
    BusyCursor busy;
    // "between" includes both end days. A start later than the end is not swapped and matches
    // nothing.
    const QString period = QStringLiteral("缴费日期 between ? and ?");
    const QVariantList periodParams{DateTimePicker1->date(), DateTimePicker2->date()};
    QString condition = period;
    QVariantList params = periodParams;
    if (ComboBox1->currentText() != kAllKinds) {
        // The typed text is the pattern as it stands: a plain kind matches itself only.
        condition += QStringLiteral(" and 费别 like ?");
        // Values are bound in the order of the question marks, so the kind has to follow the two
        // dates. A "%" typed into the box works as a wildcard.
        params << ComboBox1->currentText();
    }
    Dataset& query = *m_data.ADOQuery1;
    query.close();
    query.setCommandText(listing(condition));
    query.setParameters(params);
    query.open();
    m_listsToday = false;
    updateCharts(condition, params, DateTimePicker1->date(), DateTimePicker2->date());
    m_countText = QString::number(query.recordCount());
    Label2->setText(QStringLiteral("记录数:") + m_countText);
    try {
        m_totalText = feeSum(period, periodParams);
        // The total ignores the fee kind, while the sum follows it: with 200 yuan of the chosen
        // kind out of 500 in the period, Label1 shows 200 and Label3 500. Without a filter the two
        // are equal and the second statement is saved.
        m_sumText = condition == period ? m_totalText : feeSum(condition, params);
    } catch (const std::exception&) {
        showUnknownSums();
        return;
    }
    Label1->setText(QStringLiteral("所查数据总额: ") + m_sumText + QStringLiteral("元"));
    Label3->setText(QStringLiteral("各项收费总和:") + m_totalText + QStringLiteral("元"));
}

void Tftoday::updateCharts(const QString& condition, const QVariantList& params, const QDate& first,
                           const QDate& last)
{
    // Reads the rows of ADOQuery1, so callers have to open the new listing first.
    m_chartNow = FeeChart::fromRows(*m_data.ADOQuery1);
    try {
        // Today's listing names its day as a literal; the year before needs it as values.
        const bool literalDay = params.isEmpty();
        // A period query has at least its two dates as parameters, so the list is empty only for
        // today's listing, which is passed on as a period whose first and last day are the same.
        m_chartBefore = FeeChart::yearBefore(m_data.ADOConnection1,
                                             literalDay ? QStringLiteral("缴费日期 between ? and ?") : condition,
                                             literalDay ? QVariantList{first, last} : params);
    } catch (const std::exception&) {
        // Without last year's figures the chart still shows this period's.
        m_chartBefore = {};
    }
    KindChart->setContent(FeeChart::kindChart(m_chartNow, m_chartBefore));
    TimeChart->setContent(FeeChart::timeChart(m_chartNow, m_chartBefore, first, last));
    // Shown after both charts have their content, so the window behind the message is already up
    // to date.
    if (m_chartNow.unreadable > 0)
        Message::show(QStringLiteral("有 %1 笔缴费的金额无法读取（%2），图表中没有计入它们。请在缴费记录中改正。")
                          .arg(m_chartNow.unreadable)
                          .arg(m_chartNow.firstUnreadable),
                      QStringLiteral("缴费情况统计"), Message::Icon::Warning);
}

void Tftoday::BitBtn1Click()
{
    // With nothing listed there is nothing to print, and the button does nothing without a
    // message.
    if (!m_data.ADOQuery1->isOpen() || m_data.ADOQuery1->isEmpty())
        return;
    Report report;
    report.load(ProgramFolder::file(QStringLiteral("today.frf")));
    // The heading names what was listed last, even when a failed sum changed the sum label.
    if (m_listsToday) {
        report.setText(QStringLiteral("Memo13"), ShortDate::toText(QDate::currentDate()) + QStringLiteral("收费记录"));
    } else {
        report.setText(QStringLiteral("Memo13"), QStringLiteral("从") + ShortDate::toText(DateTimePicker1->date())
                                                     + QStringLiteral("到") + ShortDate::toText(DateTimePicker2->date())
                                                     + ComboBox1->currentText() + QStringLiteral("收费记录"));
    }
    // The texts saved by the last query are printed rather than computed again, so a sum that
    // failed appears as (未知) on paper too.
    report.setText(QStringLiteral("Memo14"), QStringLiteral("总计:") + m_sumText + QStringLiteral("元"));
    report.setText(QStringLiteral("Memo15"), QStringLiteral("记录数:") + m_countText);
    report.setText(QStringLiteral("Memo16"), QStringLiteral("各项收费总计:") + m_totalText + QStringLiteral("元"));
    // An office's own older template may have no place for the charts.
    for (const auto& [name, view] : {std::pair{QStringLiteral("Chart1"), KindChart}, std::pair{QStringLiteral("Chart2"), TimeChart}}) {
        // The lambda takes its own copy of the chart's content, so drawing a page does not depend
        // on what the widget shows by then.
        if (report.hasPicture(name))
            report.setPicture(name, [content = view->content()](QPainter& painter, const QRectF& target, const QSizeF& mm) {
                ChartPicture::draw(painter, target, mm, content);
            });
    }
    report.setDataset(QStringLiteral("ADOQuery1"), m_data.ADOQuery1);
    report.preview(Report::Zoom | Report::Print | Report::Close, Report::PrintFromPreview::WithoutDialog, this);
}
