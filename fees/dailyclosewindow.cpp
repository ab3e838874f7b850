/*
 * Shows the payment totals of a chosen period and passes the same figures on to the printer, a PDF
 * or a spreadsheet. reload() is the one writer of m_totals, and output() turns that member into
 * texts for the table and the three output buttons. A printout therefore shows the period last
 * queried, even if the date boxes have been changed since. The work behind the buttons and the
 * first load runs inside runGuarded.
 */
#include "dailyclosewindow.h"

#include "data1.h"
#include "guardedapplication.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QDateEdit* dateBox(QWidget* parent, const QString& name)
{
    auto* edit = new QDateEdit(QDate::currentDate(), parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

// Auto-default is off because a dialog would otherwise let a focused button take over Enter from
// the default one.
QPushButton* button(QWidget* parent, const QString& text, const QString& name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TDailyClose::TDailyClose(TData1& data, QWidget* parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("DailyClose"));
    setWindowTitle(QStringLiteral("日结"));
    fromDate = dateBox(this, QStringLiteral("fromDate"));
    toDate = dateBox(this, QStringLiteral("toDate"));
    queryButton = button(this, QStringLiteral("查询(&Q)"), QStringLiteral("queryButton"));
    queryButton->setDefault(true);
    printButton = button(this, QStringLiteral("打印(&P)"), QStringLiteral("printButton"));
    pdfButton = button(this, QStringLiteral("存为PDF(&D)"), QStringLiteral("pdfButton"));
    exportButton = button(this, QStringLiteral("导至Excel(&E)"), QStringLiteral("exportButton"));
    table = new QTableWidget(this);
    table->setObjectName(QStringLiteral("table"));
    table->setAccessibleName(QStringLiteral("日结"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);

    auto* fromLabel = new QLabel(QStringLiteral("从(&F)"), this);
    fromLabel->setBuddy(fromDate);
    auto* toLabel = new QLabel(QStringLiteral("到(&T)"), this);
    toLabel->setBuddy(toDate);
    auto* top = new QHBoxLayout;
    top->addWidget(fromLabel);
    top->addWidget(fromDate);
    top->addWidget(toLabel);
    top->addWidget(toDate);
    top->addWidget(queryButton);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(printButton);
    bottom->addWidget(pdfButton);
    bottom->addWidget(exportButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table);
    layout->addLayout(bottom);
    resize(560, 400);

    connect(queryButton, &QPushButton::clicked, this, [this] { runGuarded([this] { reload(); }); });
    connect(printButton, &QPushButton::clicked, this, [this] { runGuarded([this] { output().print(); }); });
    connect(pdfButton, &QPushButton::clicked, this, [this] { runGuarded([this] { output().exportPdf(this); }); });
    connect(exportButton, &QPushButton::clicked, this, [this] { runGuarded([this] { output().exportXlsx(this); }); });
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored; they keep the figures on screen. A show by the program queries again.
void TDailyClose::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { reload(); });
}

void TDailyClose::reload()
{
    const ClerkIdentity& clerk = m_data.clerk();
    // An administrator, and everyone in a register without accounts, sees every clerk.
    const std::optional<QString> own =
        clerk.accountsOn && clerk.role != ClerkRole::Admin ? std::optional<QString>(clerk.login) : std::nullopt;
    // Reversed dates are swapped in these local copies only: from 05-31 to 05-01 is read as 05-01
    // to 05-31, while the boxes keep what was entered.
    QDate from = fromDate->date();
    QDate to = toDate->date();
    if (to < from)
        std::swap(from, to);
    // The member is assigned after compute has returned, so a query that throws leaves the earlier
    // totals and the table as they were.
    m_totals = DailyClose::compute(m_data.ADOConnection1, from, to, own);
    output().show(table, 2);
}

// Builds the texts from m_totals on each call, so the result is a snapshot that a later reload
// does not alter. Before the first reload the totals are empty.
ListOutput TDailyClose::output() const
{
    return {QStringLiteral("日结"), DailyClose::heading(m_totals), DailyClose::columnNames(), DailyClose::rows(m_totals)};
}
