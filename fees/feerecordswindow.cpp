/*
 * Lays out one dialog in which a navigator and a grid work on the same data source, so edits,
 * additions and deletions act on the payments the grid lists. Each real showing reopens the
 * payment dataset and only then gives the grid its columns. Printing fills a receipt template from
 * the dataset's current row and previews it, and closing first asks whether a changed row could be
 * stored.
 */
#include "feerecordswindow.h"

#include "data1.h"
#include "datagrid.h"
#include "errors.h"
#include "gbktext.h"
#include "guardedapplication.h"
#include "messages.h"
#include "navigator.h"
#include "programfolder.h"
#include "receipt.h"
#include "trail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

Tfmoney::Tfmoney(TData1& data, QWidget* parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("fmoney"));
    setWindowTitle(QStringLiteral("买费"));

    auto* heading = new QLabel(QStringLiteral("缴费记录 "), this);
    navigator = new Navigator(this);
    navigator->setObjectName(QStringLiteral("navigator"));
    navigator->setDataSource(data.DataSource3);
    navigator->setSubject(QStringLiteral("缴费记录"));
    navigator->setVisibleButtons({Navigator::Insert, Navigator::Delete, Navigator::Edit, Navigator::Post,
                                  Navigator::Cancel});
    printButton = new QPushButton(QStringLiteral("打印 该笔收费 收据(&P)"), this);
    printButton->setObjectName(QStringLiteral("printButton"));
    // Push buttons in a QDialog are auto-default, so without this Enter could start a printout.
    printButton->setAutoDefault(false);
    feeGrid = new DataGrid(this);
    feeGrid->setObjectName(QStringLiteral("feeGrid"));
    feeGrid->setAccessibleName(QStringLiteral("缴费记录"));
    feeGrid->setDataSource(data.DataSource3);
    heading->setBuddy(feeGrid);

    auto* top = new QHBoxLayout;
    top->addWidget(heading);
    top->addWidget(navigator);
    top->addStretch();
    top->addWidget(printButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(feeGrid);
    resize(640, 360);

    connect(printButton, &QPushButton::clicked, this, &Tfmoney::printButtonClick);
}

void Tfmoney::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window. Reloading then would close the dataset under an unfinished edit.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Tfmoney::FormShow()
{
    // Rows first: an unreadable list file must not leave the payments of another showing.
    m_data.ADODataSet3->close();
    m_data.ADODataSet3->open();
    const QStringList feeKinds = ListFile::load(ProgramFolder::file(QStringLiteral("mymc.txt")));
    // The columns are set on each showing because 费别 carries the fee kinds just read from the
    // file.
    feeGrid->setColumns({{QStringLiteral("起计日")},
                         {QStringLiteral("止计日")},
                         {QStringLiteral("金额")},
                         {QStringLiteral("费别"), {}, 0, feeKinds},
                         {QStringLiteral("缴费日期")}});
}

void Tfmoney::printButtonClick()
{
    {
        // Switches the program-wide short date format until the block ends. The destructor
        // restores it even when loading or filling throws, and before the repaint below.
        const Receipt::FillDateFormat dates;
        try {
            m_report.load(Receipt::templatePath());
            // The one who took the payment, as recorded then, not the clerk reprinting it.
            const QString handler = m_data.clerk().accountsOn
                                        ? Trail::handlerOf(m_data.ADOConnection1, m_data.ADODataSet3->currentKey())
                                        : QString();
            Receipt::fillFromRecord(m_report, *m_data.ADODataSet3, m_data.company ? m_data.company() : QString(), handler);
            m_report.preview(Report::Zoom | Report::Print | Report::Close | Report::PageSetup,
                             Report::PrintFromPreview::WithDialog, this);
        } catch (const AppError&) {
            Message::show(QStringLiteral("无可打印的收费记录！"), QStringLiteral("打印"), Message::Icon::Warning);
        }
    }
    feeGrid->viewport()->update();
}

void Tfmoney::done(int result)
{
    // QDialog routes accept, reject and the close button through done(), so this one check covers
    // them. On false the base is not called and the window stays open.
    if (leaveRecordsForClosing({m_data.ADODataSet3}))
        QDialog::done(result);
}
