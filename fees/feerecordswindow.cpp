// SPDX-License-Identifier: GPL-2.0-or-later
#include "feerecordswindow.h"

#include "closeddays.h"
#include "closedfeeguard.h"
#include "data1.h"
#include "datagrid.h"
#include "dateformat.h"
#include "errors.h"
#include "gbktext.h"
#include "guardedapplication.h"
#include "messages.h"
#include "money.h"
#include "navigator.h"
#include "programfolder.h"
#include "receipt.h"
#include "receiptnumbers.h"
#include "trail.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
const QString kVoidCaption = QStringLiteral("作废收据");
} // namespace

// Grid, navigator and buttons all work on the current row of the shared ADODataSet3, so its cursor
// decides which payment is printed, voided or described below the grid. The rows are loaded in
// FormShow, not here. m_voided is filled by readVoided and read by the totals filter, so a change
// to the rows or to the void marks has to be followed by readVoided. m_data is a reference: the
// TData1 must outlive the window.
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
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then click
    // one. Both buttons switch this off so that Enter cannot start a printout or a voiding.
    printButton->setAutoDefault(false);
    voidButton = new QPushButton(QStringLiteral("作废(&Z)"), this);
    voidButton->setObjectName(QStringLiteral("VoidButton"));
    voidButton->setAutoDefault(false);
    feeGrid = new DataGrid(this);
    feeGrid->setObjectName(QStringLiteral("feeGrid"));
    feeGrid->setAccessibleName(QStringLiteral("缴费记录"));
    feeGrid->setDataSource(data.DataSource3);
    feeGrid->showTotals({QStringLiteral("金额")}, Money::fenFromStored, Money::yuanText);
    // The totals ask by row number, while m_voided holds keys, so the row is translated first.
    // With payments 7 and 9 listed and 9 voided, only the amount of 7 is summed. The set is looked
    // up at the time of counting, so a changed set takes effect at the next recount.
    feeGrid->totals()->setRowCounted([this](int row) { return !m_voided.contains(m_data.ADODataSet3->keyOf(row)); });
    heading->setBuddy(feeGrid);
    receiptLine = new QLabel(this);
    receiptLine->setObjectName(QStringLiteral("receiptLine"));
    receiptLine->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* top = new QHBoxLayout;
    top->addWidget(heading);
    top->addWidget(navigator);
    top->addStretch();
    top->addWidget(printButton);
    top->addWidget(voidButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(feeGrid);
    layout->addWidget(receiptLine);
    resize(640, 360);

    ClosedFeeGuard::install(*data.ADODataSet3);
    connectGuarded(printButton, &QPushButton::clicked, this, [this] { printButtonClick(); });
    connectGuarded(voidButton, &QPushButton::clicked, this, [this] { voidButtonClick(); });
    Dataset* fees = data.ADODataSet3;
    // Moves of the vehicle list re-read the payments while the window is hidden: no look-up then.
    connect(fees, &Dataset::rowsReset, this, [this] {
        // readVoided queries the database and may throw, and an exception must not escape from a
        // slot into Qt's signal delivery, hence runGuarded. showReceiptLine is connected without
        // it because it catches std::exception itself.
        if (isVisible())
            runGuarded([this] { readVoided(); });
    });
    // Storing an edited row can change its 缴费日期, and with it the closed-day remark, although the
    // current row has not moved.
    for (auto signal : {&Dataset::rowsReset, &Dataset::posted})
        connect(fees, signal, this, &Tfmoney::showReceiptLine);
    connect(fees, &Dataset::currentChanged, this, &Tfmoney::showReceiptLine);
    connect(fees, &Dataset::stateChanged, this, &Tfmoney::showReceiptLine);
}

void Tfmoney::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Loading again then would close the dataset under a row still being typed.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Tfmoney::FormShow()
{
    // Rows first: an unreadable list file must not leave the payments of another showing.
    m_data.ADODataSet3->close();
    m_data.ADODataSet3->open();
    const QStringList feeKinds = ListFile::load(ProgramFolder::file(QStringLiteral("mymc.txt")));
    feeGrid->setColumns({{QStringLiteral("起计日")},
                         {QStringLiteral("止计日")},
                         {QStringLiteral("金额")},
                         {QStringLiteral("费别"), {}, 0, feeKinds},
                         {QStringLiteral("缴费日期")}});
    readVoided();
    showReceiptLine();
}

void Tfmoney::readVoided()
{
    const Dataset& vehicles = *m_data.ADODataSet1;
    // Without a current vehicle the set is emptied, so the marks of the vehicle shown before do
    // not linger.
    m_voided = vehicles.currentRow() >= 0
                   ? ReceiptNumbers::voidedPayments(m_data.ADOConnection1, vehicles.fieldValue(QStringLiteral("车号")).toString())
                   : QSet<qint64>();
    // A change of m_voided alone gives the totals row no signal, so it has to be told to count
    // again.
    feeGrid->totals()->recount();
}

void Tfmoney::showReceiptLine()
{
    // Moves of the vehicle list re-read the payments while the window is hidden: no look-up then.
    if (!isVisible())
        return;
    const Dataset& fees = *m_data.ADODataSet3;
    // Key 0 stands for no stored payment: the line then stays blank, and voidButtonClick refuses.
    const qint64 key = fees.currentKey();
    QString text;
    bool voided = false;
    try {
        if (key != 0) {
            const std::optional<ReceiptNumbers::Receipt> receipt = ReceiptNumbers::ofPayment(m_data.ADOConnection1, key);
            voided = receipt && receipt->voided;
            if (!receipt) {
                text = QStringLiteral("收据号：无（编号以前的缴费）");
            } else if (!voided) {
                text = QStringLiteral("收据号：") + receipt->number;
            } else {
                QStringList when{receipt->voidedBy, receipt->voidedAt}; // no clerk in a register without accounts
                // Drops whichever part is empty, so that join adds no stray space: with no clerk
                // and the time 09:30 the brackets hold just "09:30".
                when.removeAll(QString());
                // The three texts go into one arg() call, which replaces the markers in a single
                // pass. With chained calls a "%2" typed into the reason would itself be taken for
                // a marker.
                text = QStringLiteral("收据号：%1　已作废　原因：%2（%3）")
                           .arg(receipt->number, receipt->voidReason, when.join(QLatin1Char(' ')));
            }
            // Why 修改 and 删除 refuse this row.
            const QDate day = StoredDate::of(fees.fieldValue(QStringLiteral("缴费日期")));
            if (day.isValid() && ClosedDays::isClosed(m_data.ADOConnection1, day))
                text += QStringLiteral("　（该日已关账）");
        }
    } catch (const std::exception&) {
        // A line that cannot be read must not keep the number of another row.
        text = QStringLiteral("收据号：（未知）");
    }
    receiptLine->setText(text);
    receiptLine->setStyleSheet(voided ? QStringLiteral("color: red") : QString());
}

void Tfmoney::printButtonClick()
{
    {
        // Changes the program-wide short date format until the inner block ends, also when an
        // exception leaves it. The block closes before the grid update below, so cells painted
        // during the preview are drawn again in the usual format.
        const Receipt::FillDateFormat dates;
        try {
            // m_report is a member used again by each printout, so the template is loaded afresh
            // before the fields are filled.
            m_report.load(Receipt::templatePath());
            // The one who took the payment, as recorded then, not the clerk reprinting it.
            const QString handler = m_data.clerk().accountsOn
                                        ? Trail::handlerOf(m_data.ADOConnection1, m_data.ADODataSet3->currentKey())
                                        : QString();
            // The number the register gave it, stamped as a reprint, or as void once voided.
            const qint64 key = m_data.ADODataSet3->currentKey();
            const std::optional<ReceiptNumbers::Receipt> receipt =
                key != 0 ? ReceiptNumbers::ofPayment(m_data.ADOConnection1, key) : std::nullopt;
            // Throws AppError when there is no current row or a required field is empty; the
            // preview is then skipped and the warning below appears. A payment without a register
            // entry prints with an empty number and the reprint stamp.
            Receipt::fillFromRecord(m_report, *m_data.ADODataSet3, m_data.company ? m_data.company() : QString(), handler,
                                    receipt ? receipt->number : QString(),
                                    receipt && receipt->voided ? Receipt::Stamp::Voided : Receipt::Stamp::Reprint);
            m_report.preview(Report::Zoom | Report::Print | Report::Close | Report::PageSetup,
                             Report::PrintFromPreview::WithDialog, this);
        } catch (const AppError&) {
            Message::show(QStringLiteral("无可打印的收费记录！"), QStringLiteral("打印"), Message::Icon::Warning);
        }
    }
    feeGrid->viewport()->update();
}

void Tfmoney::voidButtonClick()
{
    Dataset& fees = *m_data.ADODataSet3;
    // A row being typed is stored first, as a move would store it.
    fees.checkBrowseMode();
    // Read after the store above, so that the key and the fields used below belong to the stored
    // row.
    const qint64 key = fees.currentKey();
    if (key == 0)
        Message::refuse(QStringLiteral("没有可作废的收费记录！"), kVoidCaption);
    const QSqlDatabase& db = m_data.ADOConnection1;
    const QDate day = StoredDate::of(fees.fieldValue(QStringLiteral("缴费日期")));
    if (day.isValid() && ClosedDays::isClosed(db, day))
        Message::refuse(ClosedDays::refusal(day), kVoidCaption);
    const std::optional<ReceiptNumbers::Receipt> receipt = ReceiptNumbers::ofPayment(db, key);
    // The checks rely on Message::refuse leaving the function: receipt is dereferenced right after
    // this test without an else.
    if (!receipt)
        Message::refuse(QStringLiteral("这笔缴费是编号以前收的，没有收据号，不能作废。"), kVoidCaption);
    if (receipt->voided)
        Message::refuse(QStringLiteral("收据 %1 已经作废。").arg(receipt->number), kVoidCaption);

    // Cancel and an empty answer both give an empty text; `given` tells them apart. Cancel ends
    // quietly, while an empty or blank reason is refused.
    bool given = false;
    const QString reason = QInputDialog::getText(this, kVoidCaption, QStringLiteral("作废原因："), QLineEdit::Normal,
                                                 QString(), &given)
                               .trimmed();
    if (!given)
        return;
    if (reason.isEmpty())
        Message::refuse(QStringLiteral("请填写作废原因，没有作废。"), kVoidCaption);
    const QVariant amount = fees.fieldValue(QStringLiteral("金额"));
    const QString yuan = amount.isNull() ? QStringLiteral("0") : Money::yuanText(Money::fenFromStored(amount));
    if (!Message::askYesDefaultNo(QStringLiteral("确实要作废这张收据吗？\n车号：%1\n金额：%2元\n收据号：%3\n"
                                                 "作废后这笔缴费和它的收据号都留着，但不再计入任何合计。")
                                      .arg(fees.fieldValue(QStringLiteral("车号")).toString(), yuan, receipt->number),
                                  kVoidCaption, Message::Icon::Warning))
        return;
    // The question is answered before the register's transaction opens.
    try {
        // The register can still refuse here, after the checks above have passed. The line is then
        // refreshed before the message, because Message::refuse does not come back.
        ReceiptNumbers::voidPayment(db, key, reason);
    } catch (const AppError& refused) {
        showReceiptLine();
        Message::refuse(refused.text(), kVoidCaption);
    }
    // The void mark is kept in the receipt register, not in the payment row, so the dataset does
    // not announce it and both displays are refreshed by hand.
    readVoided();
    showReceiptLine();
}

void Tfmoney::done(int result)
{
    // QDialog brings OK, Escape and the title bar's close button through done(), so this one check
    // covers them all.
    if (leaveRecordsForClosing({m_data.ADODataSet3}))
        QDialog::done(result);
}
