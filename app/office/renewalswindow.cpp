// SPDX-License-Identifier: GPL-2.0-or-later
#include "renewalswindow.h"

#include <QCursor>
#include "busycursor.h"
#include "chartpicture.h"
#include "chartview.h"
#include "renewalschart.h"
#include "data1.h"
#include "errors.h"
#include "gbktext.h"
#include "guardedapplication.h"
#include "labelled.h"
#include "messages.h"
#include "programfolder.h"
#include "textprintout.h"
#include "widgetstyle.h"
#include "xlsxsheetwriter.h"

#include <QAbstractTableModel>
#include <QSignalBlocker>
#include <algorithm>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Shows the renewals due as a sortable grid with a chart of the coming weeks, and prints or
// exports the rows. Each showing calls reload(), which reads the items once, far enough ahead for
// both grid and chart. showItems() then narrows them by the chosen kind and by either the clicked
// bar or the warning periods, and fills chart, summary and model. Choosing a kind, clicking a bar
// or showing all changes the selection and goes through showItems() again, without another query.
// Printing, export and double click work from the model's rows, so they follow what the grid
// shows.
const QString kAll = QStringLiteral("(全部)");
// The order must match the enum Column below and the column widths in the constructor.
const QStringList kColumns{"车号", "自编号", "车主", "电话", "项目", "日期", "剩余天数"};

enum Column { Plate, OwnNumber, Owner, Phone, What, Date, DaysLeft };

// Grid, printout and export all take their text from here, so they agree.
QString cell(const Renewals::Item& item, int column, const QDate& today)
{
    switch (column) {
    case Plate: return item.plate;
    case OwnNumber: return item.ownNumber;
    case Owner: return item.owner;
    case Phone: return item.phone;
    case What: return item.what;
    case Date: return item.date.toString(Qt::ISODate);
    default: return Renewals::daysText(item.daysLeft(today));
    }
}

// Whether `a` comes before `b` by a column: dates and days left by time, own numbers as numbers
// when both are, the rest as text.
bool before(const Renewals::Item& a, const Renewals::Item& b, int column)
{
    switch (column) {
    case Date:
    case DaysLeft: return a.date < b.date;
    case OwnNumber: {
        bool aNumber = false;
        bool bNumber = false;
        const qlonglong x = a.ownNumber.toLongLong(&aNumber);
        const qlonglong y = b.ownNumber.toLongLong(&bNumber);
        if (aNumber && bNumber)
            return x < y;
        return a.ownNumber.localeAwareCompare(b.ownNumber) < 0;
    }
    // An empty date will do here: cell() uses today only for the days left, which are compared
    // above.
    default: return cell(a, column, {}).localeAwareCompare(cell(b, column, {})) < 0;
    }
}

} // namespace

// The due items of one kind as grid rows; overdue rows in red.
class RenewalsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The new items arrive unsorted by the user's choice, so the sort last chosen is applied again
    // before the view reads them.
    void setItems(std::vector<Renewals::Item> items, const QDate& today)
    {
        beginResetModel();
        m_items = std::move(items);
        m_today = today;
        order();
        endResetModel();
    }
    // A click on a header; equal rows keep the order of date and plate.
    void sort(int column, Qt::SortOrder order) override
    {
        emit layoutAboutToBeChanged();
        m_sortColumn = column;
        m_sortOrder = order;
        // The parameter hides the method of the same name, hence `this->`.
        this->order();
        emit layoutChanged();
    }
    // In the order shown, so a row number of the grid is an index into it.
    const std::vector<Renewals::Item>& items() const { return m_items; }
    QDate today() const { return m_today; }

    // A table has no rows below a cell, so a valid parent gives 0.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(kColumns.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const Renewals::Item& item = m_items[size_t(index.row())];
        if (role == Qt::DisplayRole)
            return cell(item, index.column(), m_today);
        // Does not look at the column, so the whole row turns red. An item due today has 0 days
        // left and is not overdue.
        if (role == Qt::ForegroundRole && item.daysLeft(m_today) < 0)
            return QColor(0xc6, 0x28, 0x28);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
            return kColumns.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    // Sorts the items themselves. Descending order swaps the arguments of before() instead of
    // reversing the result, so that equal rows keep the order they had in both directions.
    void order()
    {
        if (m_sortColumn < 0)
            return;
        const int column = m_sortColumn;
        if (m_sortOrder == Qt::AscendingOrder)
            std::stable_sort(m_items.begin(), m_items.end(),
                             [column](const Renewals::Item& a, const Renewals::Item& b) { return before(a, b, column); });
        else
            std::stable_sort(m_items.begin(), m_items.end(),
                             [column](const Renewals::Item& a, const Renewals::Item& b) { return before(b, a, column); });
    }

    std::vector<Renewals::Item> m_items;
    QDate m_today;
    // -1 means that no sort has been asked for; the items then stay as they came.
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// Builds the window without reading any data; that waits for showEvent(). The signals are
// connected at the end, when the widgets their handlers use exist.
TRenewals::TRenewals(TData1& data, QWidget* parent) : QDialog(parent), m_data(data), m_model(new RenewalsModel(this))
{
    setObjectName(QStringLiteral("TRenewals"));
    setWindowTitle(QStringLiteral("到期提醒"));
    WidgetStyle::closeBoxOnly(this);
    resize(860, 640);

    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumContentsLength(10);
    Label1 = new QLabel;
    Label1->setObjectName(QStringLiteral("Label1"));
    auto* top = new QHBoxLayout;
    top->addWidget(labelFor(QStringLiteral("项   目"), ComboBox1));
    top->addWidget(ComboBox1);
    top->addSpacing(20);
    top->addWidget(Label1, 1);

    DBGrid1 = new QTableView;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("到期项目"));
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setTabKeyNavigation(false); // Tab goes on to the chart; the arrows move in the list
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Set before sorting is enabled, because setSortingEnabled() sorts at once by the column of
    // the indicator. The list thus starts with the earliest date.
    DBGrid1->horizontalHeader()->setSortIndicator(Date, Qt::AscendingOrder);
    DBGrid1->setSortingEnabled(true);
    // Six widths for seven columns: the last one stretches over the rest.
    const int widths[] = {100, 70, 80, 200, 90, 100};
    for (int column = 0; column < int(std::size(widths)); ++column)
        DBGrid1->setColumnWidth(column, widths[column]);

    BitBtn1 = new QPushButton(QStringLiteral("打  印"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("导至Excel"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(QStringLiteral("关  闭"));
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn4 = new QPushButton(QStringLiteral("显示全部"));
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    // Enabled only while a bar of the chart narrows the list; showItems() keeps it so.
    BitBtn4->setEnabled(false);
    top->addWidget(BitBtn4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {BitBtn1, BitBtn2, BitBtn3})
        buttons->addWidget(button);

    DueChart = new ChartView(QStringLiteral("今后12周到期项目图"));
    DueChart->setObjectName(QStringLiteral("DueChart"));
    DueChart->setMinimumHeight(170);
    DueChart->setMaximumHeight(240);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 3);
    layout->addWidget(DueChart, 2);
    layout->addLayout(buttons);

    connectGuarded(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connectGuarded(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connectGuarded(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connectGuarded(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    connectGuarded(BitBtn4, &QPushButton::clicked, this, [this] { showAll(); });
    connectGuarded(DueChart, &ChartView::barClicked, this, [this](int series, int bar) { showBar(series, bar); });
}

// The same window is opened again and again through exec(), so each showing reads the data afresh.
void TRenewals::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    runGuarded([this] { reload(); });
}

void TRenewals::reload()
{
    BusyCursor busy;
    QStringList feeKinds;
    try {
        feeKinds = ListFile::read(ProgramFolder::file(QStringLiteral("mymc.txt")));
    } catch (const AppError&) {
        // Without the list of fee kinds the four dates are still worth showing.
    }
    // Held for the whole showing, so that grid, chart, printout and file name use one date even
    // past midnight.
    m_today = QDate::currentDate();
    // `warning` is a function the owner may leave unset; the default periods serve then.
    m_lead = warning ? warning() : Renewals::Warning{};
    // One reading serves the list (within the warning periods) and the chart (twelve weeks).
    const Renewals::Warning reach{std::max(m_lead.dateDays, RenewalsChart::kHorizonDays),
                                  std::max(m_lead.feeDays, RenewalsChart::kHorizonDays)};
    // With a lead of 30 days the query reaches 84 days ahead, the chart's horizon; with a lead of
    // 100 it reaches 100. showItems() cuts the grid back to the lead.
    m_all = Renewals::due(m_data.ADOConnection1, m_today, reach, feeKinds);

    // Kept before the box is cleared, so that the user's kind survives a reload.
    const QString chosen = ComboBox1->currentText();
    QStringList kinds{kAll, QStringLiteral("年审"), QStringLiteral("营审"), QStringLiteral("投保"), QStringLiteral("二级维护")};
    for (const QString& kind : feeKinds)
        if (!kind.trimmed().isEmpty() && !kinds.contains(kind))
            kinds << kind;
    {
        // Clearing and filling the box would otherwise run ComboBox1Change() on a half-filled
        // list. It is called once by hand below.
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->clear();
        ComboBox1->addItems(kinds);
        // A kind that is gone, or the empty text of the first showing, gives index -1, which max()
        // turns into 0, the entry for all kinds.
        ComboBox1->setCurrentIndex(std::max(0, int(kinds.indexOf(chosen))));
    }
    // Without the entry for all kinds. The place in this list decides a kind's colour in the
    // chart.
    m_kinds = kinds.mid(1);
    ComboBox1Change();
}

// A chosen bar belongs to the former selection, so a new kind, or a reload, drops it.
void TRenewals::ComboBox1Change()
{
    m_bar.reset();
    showItems();
}

// `series` counts the segments now in the chart, not the entries of m_kinds, as the chart leaves
// out kinds without items. Numbers out of range are ignored.
void TRenewals::showBar(int series, int bar)
{
    const QVector<ChartSeries>& segments = DueChart->content().bars;
    if (series < 0 || series >= segments.size() || bar < 0 || bar > RenewalsChart::kWeeks)
        return;
    // Keeps the segment's name instead of its index: showItems() gives the chart new content, to
    // which the old index and the reference above need not apply.
    m_bar = Bar{bar, segments[series].name};
    showItems();
}

void TRenewals::showAll()
{
    m_bar.reset();
    // Blocked so that the list is not filled twice. The call below is needed in any case, since an
    // index that is already 0 sends no signal.
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->setCurrentIndex(0);
    showItems();
}

// Splits m_all in one pass: `ofKind` feeds the chart and depends on the kind alone, `shown` feeds
// the grid and is also narrowed by the bar or the warning periods.
void TRenewals::showItems()
{
    const QString kind = ComboBox1->currentText();
    const bool allKinds = kind == kAll || kind.isEmpty();
    // The bounds are inclusive: with a lead of 30 days an item due exactly 30 days from today is
    // listed, one due in 31 is not. Overdue items lie before the bound and are listed too.
    const QDate dateBound = m_today.addDays(m_lead.dateDays);
    const QDate feeBound = m_today.addDays(m_lead.feeDays);
    // These four go by the lead for dates; other kinds count as fees and go by the fee lead.
    static const QStringList vehicleDates{QStringLiteral("年审"), QStringLiteral("营审"), QStringLiteral("投保"),
                                          QStringLiteral("二级维护")};
    std::vector<Renewals::Item> ofKind;
    std::vector<Renewals::Item> shown;
    for (const Renewals::Item& item : m_all) {
        if (!allKinds && item.what.compare(kind, Qt::CaseInsensitive) != 0)
            continue;
        ofKind.push_back(item);
        // A chosen bar replaces the warning periods. An item 70 days ahead falls in bar 70 / 7 + 1
        // = 11 and is shown after a click there, even with a lead of 30 days.
        if (m_bar) {
            if (RenewalsChart::barOf(item, m_today) == m_bar->bar && item.what.compare(m_bar->what, Qt::CaseInsensitive) == 0)
                shown.push_back(item);
        } else if (item.date <= (vehicleDates.contains(item.what) ? dateBound : feeBound)) {
            shown.push_back(item);
        }
    }
    // The chart is not narrowed by the chosen bar, so its other bars remain to be clicked.
    DueChart->setContent(RenewalsChart::content(ofKind, m_today, m_kinds));
    BitBtn4->setEnabled(m_bar.has_value());
    if (m_bar) {
        // Bar 0 has no week, so it is named in words; the others give their first and last day.
        const QString when = m_bar->bar == 0 ? QStringLiteral("已过期的")
                                              : QStringLiteral("%1至%2到期的")
                                                    .arg(RenewalsChart::weekStart(m_bar->bar, m_today).toString(Qt::ISODate),
                                                         RenewalsChart::weekEnd(m_bar->bar, m_today).toString(Qt::ISODate));
        Label1->setText(QStringLiteral("%1%2：共 %3 项").arg(when, m_bar->what).arg(shown.size()));
    } else {
        const auto overdue = std::count_if(shown.begin(), shown.end(),
                                           [this](const Renewals::Item& item) { return item.daysLeft(m_today) < 0; });
        Label1->setText(QStringLiteral("共 %1 项，其中 %2 项已过期（%3天内到期的一并列出，缴费提前%4天）")
                            .arg(shown.size())
                            .arg(overdue)
                            .arg(m_lead.dateDays)
                            .arg(m_lead.feeDays));
    }
    // Comes last because it moves `shown` away, while the summary above still counts it.
    m_model->setItems(std::move(shown), m_today);
}

// The rows after filter and sort, in grid order. The reference lasts until the model's items are
// next replaced.
const std::vector<Renewals::Item>& TRenewals::shownItems() const
{
    return m_model->items();
}

void TRenewals::DBGrid1DblClick()
{
    // Does nothing without a current row or when the owner has set no openVehicle.
    const QModelIndex index = DBGrid1->currentIndex();
    if (!index.isValid() || !openVehicle)
        return;
    openVehicle(shownItems()[size_t(index.row())].plate);
}

// Lines in order: a title with date and kind, the column names, one line per shown item, and an
// empty line at the end.
QStringList TRenewals::printLines() const
{
    QStringList lines;
    lines << QStringLiteral("%1 %2 到期提醒").arg(m_today.toString(Qt::ISODate), ComboBox1->currentText());
    lines << QStringLiteral("   ") + kColumns.join(QStringLiteral("  "));
    for (const Renewals::Item& item : shownItems()) {
        QStringList cells;
        for (int column = 0; column < kColumns.size(); ++column)
            cells << cell(item, column, m_today);
        lines << QStringLiteral("   ") + cells.join(QLatin1Char(' '));
    }
    lines << QString();
    return lines;
}

void TRenewals::BitBtn1Click()
{
    if (shownItems().empty())
        return;  // nothing to print, as in the expiry query
    // The picture is made from the chart's present content, so it covers the chosen kind but is
    // not cut down to a clicked bar.
    TextPrintout::print(printLines(), TextPrintout::songFont(14), QStringLiteral("到期提醒"),
                        ChartPicture::image(DueChart->content(), QSizeF(180, 90), 200));
}

// Writes the column names and then the shown rows as the same texts as in the grid. Errors are
// left to the caller, and finish() is reached only after every row has been added.
void TRenewals::exportTo(const QString& path) const
{
    XlsxSheetWriter sheet(path, QStringLiteral("到期提醒"));
    sheet.addRow(kColumns);
    for (const Renewals::Item& item : shownItems()) {
        QStringList cells;
        for (int column = 0; column < kColumns.size(); ++column)
            cells << cell(item, column, m_today);
        sheet.addRow(cells);
    }
    sheet.finish();
}

void TRenewals::BitBtn2Click()
{
    QFileDialog dialog(this, QStringLiteral("导至Excel"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Excel 工作簿 (*.xlsx)"));
    // A name typed without an ending gets .xlsx.
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.selectFile(QStringLiteral("到期提醒-%1.xlsx").arg(m_today.toString(Qt::ISODate)));
    // A cancelled dialog ends here, with no file written and no message.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    try {
        exportTo(dialog.selectedFiles().first());
    } catch (const AppError& e) {
        Message::show(QStringLiteral("导出失败！\n%1").arg(e.text()), QString(), Message::Icon::Error);
        // Without this return the message of success would follow that of failure.
        return;
    }
    Message::show(QStringLiteral("导出完成！"), QString(), Message::Icon::Information);
}
