// SPDX-License-Identifier: GPL-2.0-or-later
#include "trailwindow.h"

#include "data1.h"
#include "guardedapplication.h"
#include "trailentries.h"
#include "trailentrydialog.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Builds the window and its filter row, queries the trail and lists the result. Each reload()
// replaces m_output, and the table, the count, printing, export and the single-entry view all work
// from it, so they show the last query and not filters edited since. A reload comes from the query
// button or from the program showing the window. Double-click and Enter on a row both end in
// showEntry().
template <typename Control>
Control* named(Control* control, const QString& name)
{
    control->setObjectName(name);
    return control;
}

// With auto-default off, a print or export button that has the focus does not take Enter over from
// the query button, which the constructor makes the default.
QPushButton* button(QWidget* parent, const QString& text, const QString& name)
{
    auto* b = named(new QPushButton(text, parent), name);
    b->setAutoDefault(false);
    return b;
}

// The buddy makes the label's mnemonic work: Alt+F on "从(&F)" puts the focus into the control
// beside it.
void labelled(QHBoxLayout* row, QWidget* parent, const QString& text, QWidget* control)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(control);
    row->addWidget(label);
    row->addWidget(control);
}

} // namespace

TTrailWindow::TTrailWindow(TData1& data, QWidget* parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("TrailWindow"));
    setWindowTitle(QStringLiteral("操作记录"));
    // The range of the last seven days is set when the window is built, not at each showing, so a
    // window shown again keeps the dates the clerk chose.
    fromDate = named(new QDateEdit(QDate::currentDate().addDays(-7), this), QStringLiteral("fromDate"));
    toDate = named(new QDateEdit(QDate::currentDate(), this), QStringLiteral("toDate"));
    for (QDateEdit* edit : {fromDate, toDate}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    clerkEdit = named(new QLineEdit(this), QStringLiteral("clerkEdit"));
    plateEdit = named(new QLineEdit(this), QStringLiteral("plateEdit"));
    queryButton = button(this, QStringLiteral("查询(&Q)"), QStringLiteral("queryButton"));
    queryButton->setDefault(true);
    table = named(new QTableWidget(this), QStringLiteral("table"));
    table->setAccessibleName(QStringLiteral("操作记录"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets eventFilter() see the table's key presses before the table and the dialog do.
    table->installEventFilter(this);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    countLabel = named(new QLabel(this), QStringLiteral("countLabel"));
    printButton = button(this, QStringLiteral("打印(&P)"), QStringLiteral("printButton"));
    exportButton = button(this, QStringLiteral("导至Excel(&E)"), QStringLiteral("exportButton"));

    auto* filters = new QHBoxLayout;
    labelled(filters, this, QStringLiteral("从(&F)"), fromDate);
    labelled(filters, this, QStringLiteral("到(&T)"), toDate);
    labelled(filters, this, QStringLiteral("操作员(&C)"), clerkEdit);
    labelled(filters, this, QStringLiteral("车号(&N)"), plateEdit);
    filters->addWidget(queryButton);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(countLabel);
    bottom->addStretch();
    bottom->addWidget(printButton);
    bottom->addWidget(exportButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(table);
    layout->addLayout(bottom);
    resize(900, 480);

    connectGuarded(queryButton, &QPushButton::clicked, this, [this] { reload(); });
    connectGuarded(printButton, &QPushButton::clicked, this, [this] { m_output.print(); });
    connectGuarded(exportButton, &QPushButton::clicked, this, [this] { m_output.exportXlsx(this); });
    connectGuarded(table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { showEntry(row); });
}

bool TTrailWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on an entry opens it; taken here, so that it does not also run the query, the
    // window's default button.
    if (watched == table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // currentRow() is -1 while no cell is current; Enter then passes on and runs the query as
        // usual. Key_Enter is the one on the number pad.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && table->currentRow() >= 0) {
            // Qt calls this handler directly and not through connectGuarded, so the guard has to
            // be put on here.
            runGuarded([this] { showEntry(table->currentRow()); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The table's row serves directly as the index into m_output.rows, so both must stay in the same
// order; sorting the table alone would open the wrong entry. A row outside the listing is ignored.
void TTrailWindow::showEntry(int row)
{
    if (row < 0 || size_t(row) >= m_output.rows.size())
        return;
    TTrailEntry entry(m_output.columns, m_output.rows[size_t(row)], this);
    entry.exec();
}

void TTrailWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimized window is restored.
    // They keep the listing, and with it the selected row, as it was.
    if (!event->spontaneous())
        runGuarded([this] { reload(); });
}

void TTrailWindow::reload()
{
    QDate from = fromDate->date();
    QDate to = toDate->date();
    // Dates entered the wrong way round are swapped for the query and the title only; the two
    // edits keep what was entered.
    if (to < from)
        std::swap(from, to);
    const TrailEntries::Filter filter{from, to, clerkEdit->text(), plateEdit->text()};
    // The new listing is complete before it is assigned: if reading throws, m_output and the table
    // still hold the previous one and agree with each other.
    m_output = {QStringLiteral("操作记录"),
                QStringLiteral("操作记录 %1 至 %2").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate)),
                TrailEntries::columnNames(), TrailEntries::read(m_data.ADOConnection1, filter, kShownAtMost)};
    m_output.show(table);
    // A listing that reaches the limit is taken as cut off: 4999 entries show the plain count,
    // 5000 the request to narrow the dates. Exactly 5000 matches therefore give that request too.
    countLabel->setText(m_output.rows.size() >= size_t(kShownAtMost)
                            ? QStringLiteral("显示最近的 %1 条，请缩小日期范围").arg(kShownAtMost)
                            : QStringLiteral("共 %1 条").arg(m_output.rows.size()));
}
