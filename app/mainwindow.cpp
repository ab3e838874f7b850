// SPDX-License-Identifier: GPL-2.0-or-later
#include "mainwindow.h"

#include "appicons.h"
#include "clerkaccounts.h"
#include "clerkrights.h"
#include "data1.h"
#include "dateformat.h"
#include "companybooks.h"
#include "datagrid.h"
#include "dayclosedpanel.h"
#include "guardedapplication.h"
#include "logindialog.h"
#include "messages.h"
#include "passworddigest.h"
#include "serverconnection.h"
#include "sql.h"
#include "vehiclewindow.h"
#include "programwindows.h"
#include "startuplog.h"
#include "vehiclelistview.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QSysInfo>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

// Runs the main window: a tab with the vehicle list, a tab for the company books, a status bar
// with a clock, and the start-up sequence. The constructor only builds widgets; the work that
// needs data waits for the first show, when FormShow reads the settings, runs the login and fills
// the list. Whichever way the login goes, setClerk passes the identity on to the data module, the
// session and the rights. A click on a plate moves the shared vehicle dataset to that row and then
// opens the vehicle window. attachCompanyBooks must come before the first show, as FormShow uses
// DBGrid1 without a null test.
Tmainform::Tmainform(ProgramWindows& windows) : m_windows(windows)
{
    setObjectName(QStringLiteral("Tmainform"));
    setWindowTitle(QStringLiteral("出租车管理"));
    createPages();
    createStatusBar();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connectGuarded(Timer1, &QTimer::timeout, this, &Tmainform::Timer1Timer);
    Timer1->start();
}

// Defined here, where TPasswordDlg is a complete type, because destroying the dialog held by
// m_passwordDlg needs its full definition.
Tmainform::~Tmainform() = default;

void Tmainform::createPages()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(PageControl1);

    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    ListView1 = new VehicleListView(TabSheet1);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setAccessibleName(QStringLiteral("车辆列表"));
    auto* listLayout = new QVBoxLayout(TabSheet1);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(ListView1);
    PageControl1->addTab(TabSheet1, AppIcons::car(), QStringLiteral("出租车管理"));
    connectGuarded(ListView1, &QAbstractItemView::clicked, this, &Tmainform::ListView1Click);
    // Enter on a plate opens it as a click does.
    connectGuarded(ListView1, &VehicleListView::openRequested, this, [this] { ListView1Click(ListView1->currentIndex()); });
    // One handler serves all the signals below, since the panel text depends on both the total and
    // the filter. It captures only `this`, so the copies kept by the connections stay valid after
    // createPages returns.
    const auto countItems = [this] { showVehicleCount(ListView1->count()); };
    connect(ListView1->model(), &QAbstractItemModel::rowsInserted, this, countItems);
    connect(ListView1->model(), &QAbstractItemModel::rowsRemoved, this, countItems);
    connect(ListView1->model(), &QAbstractItemModel::modelReset, this, countItems);
    connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this, countItems);
    connect(ListView1, &VehicleListView::filterChanged, this, countItems);

    // The company tab receives its books once the data module exists (attachCompanyBooks).
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, AppIcons::pen(), QStringLiteral("公司管理"));
}

// To be called once, because a widget takes only one layout. The layout makes `books` a child of
// TabSheet2. Until DBGrid1 is set here AdjustLayout returns early, so the final call does the
// first real sizing.
void Tmainform::attachCompanyBooks(TCompanyBooks* books)
{
    auto* layout = new QVBoxLayout(TabSheet2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(books);
    DBGrid1 = books->grid();
    Panel1 = books->buttonPanel();
    connect(books, &TCompanyBooks::frontRequested, this, [this] { PageControl1->setCurrentWidget(TabSheet2); });
    AdjustLayout();
}

void Tmainform::createStatusBar()
{
    // A width of 0 marks the panel that stretches: it gets stretch factor 1 and takes the room
    // left beside the fixed panels of 200 and 500 pixels.
    const struct {
        int width;
        Qt::Alignment alignment;
        const char* designText;
    } panels[3] = {{200, Qt::AlignRight, "车辆总数"}, {500, Qt::AlignCenter, "公司名"}, {0, Qt::AlignRight, ""}};
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(QString::fromUtf8(panels[i].designText));
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setAlignment(panels[i].alignment | Qt::AlignVCenter);
        if (panels[i].width > 0)
            panel->setFixedWidth(panels[i].width);
        statusBar()->addWidget(panel, panels[i].width > 0 ? 0 : 1);
        m_panels[i] = panel;
    }
}

// The index is not checked: 0 is the vehicle count, 1 the company name and 2 the clock.
QLabel* Tmainform::statusPanel(int index) const
{
    return m_panels[index];
}

void Tmainform::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Show events also come later, for example when the window is hidden and shown again; the
    // login and the setup must not be repeated then.
    if (m_firstShowDone)
        return;
    // Set before FormShow, because the login dialog runs an event loop of its own, in which
    // another show event could arrive and start a second login.
    m_firstShowDone = true;
    FormShow();
}

void Tmainform::closeEvent(QCloseEvent* event)
{
    // Open datasets are made to finish a pending edit first. If one of them throws, runGuarded
    // returns false and the window stays open, so the unfinished record is not lost with it.
    const bool stored = runGuarded([this] {
        for (Dataset* dataset : m_windows.Data1->findChildren<Dataset*>())
            if (dataset->isOpen())
                dataset->checkBrowseMode();
    });
    if (!stored) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void Tmainform::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    AdjustLayout();
}

void Tmainform::FormShow()
{
    AdjustLayout();
    // Set ahead of the work below so that dates shown from here on share one form, without leading
    // zeros: 5 March 2024 reads 2024-3-5.
    ShortDate::setFormat(QStringLiteral("yyyy-M-d"));
    m_settings.sort = QStringLiteral("2");
    // Without the stored password there is nothing to check a login against: the start ends.
    QString problem;
    if (!TaxiSettingsStore::read(m_settings, &problem)) {
        Message::show(problem, QStringLiteral("出租车管理"), Message::Icon::Error);
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    setCapitalsForm(TaxiSettingsStore::readCapitalsForm());
    const bool loggedInNow = logIn();
    if (!loggedInNow) {
        // Closing from inside the show would leave the window half shown: close once it is up.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
    // Without a model the column count is taken as 0 and the loop is skipped. The default section
    // size set afterwards covers columns that appear later.
    for (int column = 0; column < (DBGrid1->model() ? DBGrid1->model()->columnCount() : 0); ++column)
        DBGrid1->setColumnWidth(column, 100);
    DBGrid1->horizontalHeader()->setDefaultSectionSize(100);
    PageControl1->setCurrentWidget(TabSheet1);
    RefreshVehicleList();
    m_panels[1]->setText(QStringLiteral("  ") + m_settings.company);
    // The register opened sorted by plate; only the order by own number needs a sort here.
    if (m_settings.sortsByOwnNumber())
        sortVehicles();
    qCInfo(startupLog) << "vehicles listed";
    // Without a company name the caption is the program's name alone, not a bare "---".
    setWindowTitle(m_settings.company.isEmpty() ? QStringLiteral("出租车管理")
                                                : m_settings.company + QStringLiteral("---出租车管理"));
    ListView1->setFocus();
    // A login that was given up gets here too, with the close only queued, so the panel and the
    // signal depend on the result.
    if (loggedInNow) {
        auto* dayClosed = new DayClosedPanel(*m_windows.Data1, m_windows.dailyClose, statusBar());
        statusBar()->addPermanentWidget(dayClosed);
        dayClosed->refresh();
        emit loggedIn();
    }
}

// There are three ways in, tried in this order: the sign-in already made on a server, the clerk
// accounts, and the single program password. Each success ends in setClerk; false means that the
// dialog was cancelled or the password refused.
bool Tmainform::logIn()
{
    TData1& data = *m_windows.Data1;
    // On a server the clerk has signed in before the register opened.
    if (data.onServer() && !Sql::signedInLogin().isEmpty()) {
        setClerk(ClerkAccounts::identify(data.ADOConnection1, Sql::signedInLogin()));
        return true;
    }
    if (ClerkAccounts::accountsOn(data.ADOConnection1))
        return clerkLogIn();
    // Held in a member so that the dialog outlives exec(): the text typed into its Password field
    // is still read below.
    m_passwordDlg = std::make_unique<TPasswordDlg>(m_settings.password);
    qCInfo(startupLog) << "login shown";
    if (m_passwordDlg->exec() != QDialog::Accepted)
        return false;
    // A password an earlier installation kept in plain text is stored as a digest from now on.
    // Should that fail, the plain text stays and still works.
    if (!m_settings.password.isEmpty() && !PasswordDigest::isDigest(m_settings.password))
        TaxiSettingsStore::writePassword(m_passwordDlg->Password->text());
    // The single password goes through setClerk as well, so the data module, the session and the
    // rights are set up in this mode too.
    setClerk(ClerkIdentity{});
    return true;
}

bool Tmainform::clerkLogIn()
{
    TData1& data = *m_windows.Data1;
    // TPasswordDlg calls this function at each try. It translates the store's answer into the
    // dialog's own Verdict, so the dialog needs no knowledge of the accounts. `data` refers to the
    // Data1 object and not to a local copy, so the function remains usable after this method
    // returns.
    m_passwordDlg = std::make_unique<TPasswordDlg>([&data](const QString& login, const QString& password) {
        switch (ClerkAccounts::checkLogin(data.location(), data.ADOConnection1, login, password)) {
        case ClerkAccounts::Check::Ok: return TPasswordDlg::Verdict::Ok;
        case ClerkAccounts::Check::Disabled: return TPasswordDlg::Verdict::Disabled;
        case ClerkAccounts::Check::Wrong: break;
        }
        return TPasswordDlg::Verdict::Wrong;
    });
    qCInfo(startupLog) << "login shown";
    if (m_passwordDlg->exec() != QDialog::Accepted)
        return false;
    // login() returns the same trimmed text that the dialog passed to the check, so the identity
    // looked up is that of the account just accepted.
    setClerk(ClerkAccounts::identify(data.ADOConnection1, m_passwordDlg->login()));
    return true;
}

// Can run more than once, and before the menu exists: the menu item is therefore tested for null,
// and the clerk panel is created at first need and then reused.
void Tmainform::setClerk(const ClerkIdentity& clerk)
{
    m_windows.Data1->setClerk(clerk);
    Sql::setSessionIdentity(clerk.login, QSysInfo::machineHostName());
    ClerkRights::apply(m_windows, clerk);
    // `changeClerk` is tested as well because the menu handler calls it without a test of its own.
    if (m_changeClerkItem)
        m_changeClerkItem->setEnabled(clerk.accountsOn && changeClerk);
    if (!clerk.accountsOn)
        return;
    if (!m_clerkPanel) {
        m_clerkPanel = new QLabel(this);
        m_clerkPanel->setObjectName(QStringLiteral("ClerkPanel"));
        statusBar()->addPermanentWidget(m_clerkPanel);
    }
    // Passing both values in a single arg() call fills the two places in one pass, so a name that
    // happens to contain "%2" is not replaced again.
    m_clerkPanel->setText(QStringLiteral("操作员：%1（%2）")
                              .arg(clerk.fullName.isEmpty() ? clerk.login : clerk.fullName, ClerkAccounts::roleName(clerk.role)));
}

void Tmainform::sortVehicles()
{
    m_windows.Data1->ADODataSet1->sort(m_settings.sortsByOwnNumber() ? QStringLiteral("自编号") : QStringLiteral("车号"));
}

// Rebuilds the list from the vehicle dataset in the dataset's current order, so sorting the
// dataset decides the order of the plates. Laid-up vehicles are gathered in a separate set, keyed
// by plate.
void Tmainform::RefreshVehicleList()
{
    Dataset& vehicles = *m_windows.Data1->ADODataSet1;
    QStringList plates;
    plates.reserve(vehicles.recordCount());
    QSet<QString> laidUp;
    {
        // The plates are read in place; the vehicle dataset still ends on its last row, as a walk
        // over it would, and the details follow that row once.
        ControlsDisabled quiet(vehicles);
        // value(row, field) below reads a row by number without moving the current one, so the
        // loop needs no navigation of its own.
        vehicles.first();
        const int plateField = vehicles.fieldIndex(QStringLiteral("车号"));
        const int laidUpField = vehicles.fieldIndex(QStringLiteral("报停"));
        for (int row = 0; row < vehicles.recordCount(); ++row) {
            plates << vehicles.value(row, plateField).toString();
            if (vehicles.value(row, laidUpField).toBool())
                laidUp.insert(plates.back());
        }
        // With 5 rows, first() stands on row 0, moveTo(4) goes straight to the last row, and
        // next() then runs against the end. With a single row first() is already on the last one,
        // and with none there is no row to move to.
        if (vehicles.recordCount() > 1)
            vehicles.moveTo(vehicles.recordCount() - 1);
        vehicles.next();
    }
    // Comes after the block, when `quiet` has gone out of scope. `laidUp` is moved away here and
    // must not be used afterwards.
    ListView1->setPlates(plates, std::move(laidUp));
    showVehicleCount(vehicles.recordCount());
    emit vehicleListRebuilt();
}

// `count` is the total in either case. With a filter that leaves 3 of 120 vehicles the panel reads
// "显示 3 台 / 共 120 台".
void Tmainform::showVehicleCount(int count)
{
    if (ListView1->isFiltered())
        m_panels[0]->setText(QStringLiteral("显示 %1 台 / 共 %2 台").arg(ListView1->shownCount()).arg(count));
    else
        m_panels[0]->setText(QStringLiteral("车辆总数： %1 台").arg(count));
}

// The index is ignored: the plate is taken from the selection, so a click and the Enter key follow
// the same path.
void Tmainform::ListView1Click(const QModelIndex&)
{
    // A click on empty space does nothing; anything that goes wrong in the vehicle window (a
    // record it could not store, a lost link) is shown, never swallowed.
    runGuarded([this] {
        const QString plate = ListView1->selectedPlate();
        if (plate.isEmpty())
            return;
        // The vehicle window is not given the plate, so the shared dataset has to be moved to that
        // row before the window opens.
        m_windows.Data1->ADODataSet1->locate(QStringLiteral("车号"), plate);
        m_windows.car->exec();
    });
}

void Tmainform::Timer1Timer()
{
    // The regional long time format, without the time zone that Windows never shows.
    QString timeFormat = QLocale().timeFormat(QLocale::LongFormat);
    // Removing the letter leaves the blank that stood beside it, which trimmed() takes off below:
    // "HH:mm:ss t" ends up as "HH:mm:ss".
    timeFormat.remove(QLatin1Char('t'));
    m_panels[2]->setText(ShortDate::toText(QDate::currentDate()) + QLatin1Char(' ')
                         + QTime::currentTime().toString(timeFormat.trimmed()));
}

void Tmainform::AdjustLayout()
{
    if (!DBGrid1)
        return; // the company books are not attached yet
    // Measured on the whole frame, title bar and borders included. A frame of 1000 by 800 gives a
    // grid of 800 by 704, with Panel1 placed 20 pixels to the right of it and level with its top.
    const QRect frame = frameGeometry();
    DBGrid1->resize(int(std::lround(0.80 * frame.width())), int(std::lround(0.88 * frame.height())));
    Panel1->move(DBGrid1->x() + DBGrid1->width() + 20, DBGrid1->y());
}
