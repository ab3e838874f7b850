// SPDX-License-Identifier: GPL-2.0-or-later
#include "companybooks.h"

#include "data1.h"
#include "datagrid.h"
#include "guardedapplication.h"
#include "money.h"
#include "navigator.h"
#include "staffnames.h"
#include "companystatistics.h"

#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

struct BookLayout {
    const char* table;
    int columnWidth;
};

BookLayout layoutOf(TCompanyBooks::Book book)
{
    switch (book) {
    case TCompanyBooks::Book::Income: return {"收入", 100};
    case TCompanyBooks::Book::Expense: return {"支出", 100};
    case TCompanyBooks::Book::Attendance: return {"出勤", 80};
    case TCompanyBooks::Book::Property: return {"财产", 90};
    case TCompanyBooks::Book::Staff: return {"职工", 70};
    }
    return {"收入", 100};
}

// Pick lists go by column position (1-based), as the tables lay their columns out.
QMap<int, QStringList> pickListsOf(TCompanyBooks::Book book, const QStringList& staffNames)
{
    switch (book) {
    case TCompanyBooks::Book::Attendance:
        return {{2, staffNames}, {4, {QStringLiteral("加班"), QStringLiteral("迟到"), QStringLiteral("早退"), QStringLiteral("缺勤")}}};
    case TCompanyBooks::Book::Property: return {{6, staffNames}};
    case TCompanyBooks::Book::Staff: return {{3, {QStringLiteral("男"), QStringLiteral("女")}}};
    default: return {};
    }
}

bool needsStaffNames(TCompanyBooks::Book book)
{
    return book == TCompanyBooks::Book::Attendance || book == TCompanyBooks::Book::Property;
}

} // namespace

TCompanyBooks::TCompanyBooks(TData1& data, QWidget* parent)
    : QWidget(parent), m_data(data), m_statistics(new Tftj(data, this))
{
    setObjectName(QStringLiteral("TabSheet2"));
    createLayout();
    // Both of the statistics window's buttons read "OK"; a screen reader says what each counts.
    m_statistics->BitBtn1->setAccessibleName(QStringLiteral("统计收入支出"));
    m_statistics->BitBtn2->setAccessibleName(QStringLiteral("统计出勤"));
    const QList<QPair<QPushButton*, Book>> buttons{{Button5, Book::Income}, {Button6, Book::Expense},
                                                   {Button7, Book::Attendance}, {Button8, Book::Property},
                                                   {Button9, Book::Staff}};
    for (const auto& [button, book] : buttons)
        connectGuarded(button, &QPushButton::clicked, this, [this, book = book] { switchTo(book); });
    connectGuarded(BitBtn2, &QPushButton::clicked, this, [this] { m_statistics->exec(); });
}

void TCompanyBooks::createLayout()
{
    // No layout manager: the main window sizes the grid and places the panel beside it.
    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("公司账目"));
    DBGrid1->setDataSource(m_data.DataSource2);
    // The income and expense books end in their totals; the other books have no amounts.
    DBGrid1->showTotals({QStringLiteral("收入金额"), QStringLiteral("支出金额")}, Money::fenFromStored, Money::yuanText);
    DBGrid1->setGeometry(0, 0, 640, 480);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panel = new QVBoxLayout(Panel1);
    DBNavigator1 = new Navigator(Panel1);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(m_data.DataSource2);
    DBNavigator1->setVisibleButtons({Navigator::First, Navigator::Last, Navigator::Insert, Navigator::Delete,
                                     Navigator::Edit, Navigator::Post, Navigator::Cancel});
    DBNavigator1->setHints({QStringLiteral("第一个"), QString(), QString(), QStringLiteral("最后一个"), QStringLiteral("增加"),
                            QStringLiteral("删除"), QStringLiteral("修改"), QStringLiteral("保存"), QStringLiteral("取消"),
                            QString()});
    DBNavigator1->setSubject(QStringLiteral("公司账目"));
    panel->addWidget(DBNavigator1);
    auto button = [&](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, Panel1);
        b->setObjectName(name);
        panel->addWidget(b);
        return b;
    };
    Button5 = button(QStringLiteral("Button5"), QStringLiteral("收入(&I)"));
    Button6 = button(QStringLiteral("Button6"), QStringLiteral("支出(&E)"));
    Button7 = button(QStringLiteral("Button7"), QStringLiteral("考勤(&A)"));
    Button8 = button(QStringLiteral("Button8"), QStringLiteral("财产(&G)"));
    Button9 = button(QStringLiteral("Button9"), QStringLiteral("职工(&Z)"));
    BitBtn2 = button(QStringLiteral("BitBtn2"), QStringLiteral("统计(&T)"));
    panel->addStretch();
    Panel1->adjustSize();
    Panel1->move(DBGrid1->geometry().right() + 21, 0);
    DBGrid1->installEventFilter(this);
    Panel1->installEventFilter(this);
}

// The main window sizes the grid by its own proportions whenever it is resized; on a small screen
// that leaves too little room for the panel, so the grid gives way until the panel and the grid's
// foot are inside the tab. A hidden tab has no size worth fitting yet.
void TCompanyBooks::keepPanelInside()
{
    if (!isVisible())
        return;
    constexpr int gap = 20;
    const QSize room(std::max(width() - Panel1->width() - gap - DBGrid1->x(), 0), std::max(height() - DBGrid1->y(), 0));
    if (DBGrid1->width() > room.width() || DBGrid1->height() > room.height())
        DBGrid1->resize(DBGrid1->size().boundedTo(room));
    const QPoint panelAt(DBGrid1->x() + DBGrid1->width() + gap, DBGrid1->y());
    if (Panel1->pos() != panelAt)
        Panel1->move(panelAt);
}

bool TCompanyBooks::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == DBGrid1 || watched == Panel1) && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        keepPanelInside();
    return QWidget::eventFilter(watched, event);
}

void TCompanyBooks::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    keepPanelInside();
}

// Whenever the tab becomes the visible page it shows the income book.
void TCompanyBooks::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    keepPanelInside();
    if (!event->spontaneous())
        runGuarded([this] { switchTo(Book::Income); });
}

// Closing the dataset drops the grid's columns with their widths and pick lists, and any row
// being edited: the new book starts afresh.
void TCompanyBooks::switchTo(Book book)
{
    const BookLayout layout = layoutOf(book);
    Dataset& books = *m_data.ADODataSet2;
    books.close();
    books.setCommandText(QStringLiteral("select * from ") + QString::fromUtf8(layout.table));
    books.open();
    m_book = book;
    // The staff are read when a book needs their names (not at the start), and again after the
    // statistics window, which closes them.
    Dataset& staff = *m_data.ADODataSet5;
    if (needsStaffNames(book) && !staff.isOpen())
        staff.open();
    const QMap<int, QStringList> pickLists = pickListsOf(book, needsStaffNames(book) ? readStaffNames(staff) : QStringList());
    QVector<DatasetTableModel::Column> columns;
    const QStringList fields = books.fieldNames();
    for (int i = 0; i < fields.size(); ++i)
        columns.push_back({fields[i], QString(), layout.columnWidth, pickLists.value(i + 1)});
    DBGrid1->setColumns(columns);
}

void TCompanyBooks::showBookInFront(Book book)
{
    emit frontRequested();
    switchTo(book);
}

void TCompanyBooks::showIncome() { showBookInFront(Book::Income); }
void TCompanyBooks::showExpense() { showBookInFront(Book::Expense); }
void TCompanyBooks::showAttendance() { showBookInFront(Book::Attendance); }
void TCompanyBooks::showProperty() { showBookInFront(Book::Property); }
void TCompanyBooks::showStaff() { showBookInFront(Book::Staff); }

void TCompanyBooks::showStatistics()
{
    m_statistics->exec();
    emit frontRequested();
}
