// SPDX-License-Identifier: GPL-2.0-or-later
#include "feepaymentwindow.h"

#include "data1.h"
#include "errors.h"
#include "gbktext.h"
#include "guardedapplication.h"
#include "messages.h"
#include "plateprefixguard.h"
#include "printing.h"
#include "programfolder.h"
#include "receiptnumbers.h"
#include "renewals.h"
#include "sql.h"
#include "trail.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <utility>

namespace {

// Starting text of the reminder box. FormShow puts it back at each showing, so a reminder the
// clerk edits lasts only until the window is next opened.
const QString kReminder = QStringLiteral("请注意按时年审、二级维护及车辆投保");

// Reads one paper box as whole millimetres. Blanks around the number are dropped; an empty box,
// "0", "-5" or "241.5" throws AppError with the box's name and the text as typed.
int paperMillimetres(const QLineEdit* box, const QString& name)
{
    bool ok = false;
    const int mm = box->text().trimmed().toInt(&ok);
    // A paper of no size would leave the printer's driver to guess.
    if (!ok || mm <= 0)
        throw AppError(QStringLiteral("纸张%1“%2”不是正整数（毫米）。").arg(name, box->text()));
    return mm;
}

// A date box with a drop-down calendar that shows dates in the default locale's long format.
// `parent` owns it.
QDateEdit* longDateEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    return edit;
}

// "车主：张伟  年审 2027-03-01  营审 2027-03-01  投保 2027-06-30": one short line, the dates due
// the clerk reminds the driver of at the counter.
QString vehicleLine(const QSqlQuery& vehicle)
{
    // `vehicle` must already stand on a row, as after a successful next(). Fields are read by
    // name, so the column order of "select *" does not matter.
    QStringList parts{QStringLiteral("车主：") + vehicle.value(QStringLiteral("车主姓名")).toString()};
    for (const Renewals::VehicleDue& due :
         Renewals::vehicleDue([&vehicle](const QString& field) { return vehicle.value(field); }))
        if (due.date.isValid() && due.what != QStringLiteral("二级维护"))
            parts << due.what + u' ' + due.date.toString(Qt::ISODate);
    return parts.join(QStringLiteral("  "));
}

// Qt makes a dialog's push buttons auto-default, and a focused one would then take Enter for
// itself. With that off, Enter goes to the default button that createLayout names, whichever
// button has the focus.
QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// createLayout must run first: the widget pointers have no value until then, and everything after
// it uses them.
TForm7::TForm7(TData1& data, QWidget* parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("车辆缴费"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    createLayout();
    new PlatePrefixGuard(plateEdit, [this] { return platePrefix(); });
    // Set before dateChanged is connected below, so these starting dates do not count as typed by
    // hand.
    startDate->setDate(QDate::currentDate());
    endDate->setDate(QDate::currentDate().addDays(30));

    // The vehicle is looked up at each change of the plate, the proposal only when the plate is
    // finished or the kind changes. By then m_vehicleKnown already belongs to the plate on screen.
    connectGuarded(plateEdit, &QLineEdit::textChanged, this, [this] { showVehicle(); });
    connectGuarded(plateEdit, &QLineEdit::editingFinished, this, [this] { proposePeriod(); });
    connectGuarded(feeKindBox, &QComboBox::currentTextChanged, this, [this] { proposePeriod(); });
    // Once set, the flag stays set until FormShow clears it. Changes made by setPeriod are told
    // apart by m_settingDates and do not set it.
    for (QDateEdit* date : {startDate, endDate})
        connect(date, &QDateEdit::dateChanged, this, [this] { m_datesByHand = m_datesByHand || !m_settingDates; });

    const auto onClick = [this](QPushButton* button, void (TForm7::*slot)()) {
        connectGuarded(button, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
    };
    onClick(saveButton, &TForm7::saveButtonClick);
    onClick(previewButton, &TForm7::previewButtonClick);
    onClick(printButton, &TForm7::printButtonClick);
    onClick(printerSetupButton, &TForm7::printerSetupButtonClick);
    // Saving is what the clerk would answer to 打印's question anyway: one chord does both.
    connectGuarded(new QShortcut(QKeySequence::Print, this), &QShortcut::activated, this, &TForm7::saveAndPrint);
}

// Creates the widgets, then lays them out. The amount's "0" is put in here and not by FormShow,
// which is why the last amount survives from one showing to the next.
void TForm7::createLayout()
{
    plateEdit = new QLineEdit(this);
    plateEdit->setObjectName(QStringLiteral("plateEdit"));
    vehicleLabel = new QLabel(this);
    vehicleLabel->setObjectName(QStringLiteral("vehicleLabel"));
    feeKindBox = new QComboBox(this);
    feeKindBox->setObjectName(QStringLiteral("feeKindBox"));
    // Editable, so a kind that is not in the list can be typed; NoInsert keeps such a kind from
    // being added to the list on Enter.
    feeKindBox->setEditable(true);
    feeKindBox->setInsertPolicy(QComboBox::NoInsert);
    startDate = longDateEdit(QStringLiteral("startDate"), this);
    endDate = longDateEdit(QStringLiteral("endDate"), this);
    amountEdit = new QLineEdit(QStringLiteral("0"), this);
    amountEdit->setObjectName(QStringLiteral("amountEdit"));
    reminderEdit = new QLineEdit(this);
    reminderEdit->setObjectName(QStringLiteral("reminderEdit"));
    paperWidthEdit = new QLineEdit(QStringLiteral("241"), this);
    paperWidthEdit->setObjectName(QStringLiteral("paperWidthEdit"));
    paperHeightEdit = new QLineEdit(QStringLiteral("93"), this);
    paperHeightEdit->setObjectName(QStringLiteral("paperHeightEdit"));

    auto* fields = new QFormLayout;
    auto* plateLabel = new QLabel(QStringLiteral("车    号"), this);
    // QFormLayout makes a field its label's buddy by itself only when given the label's text and a
    // widget. Here the field is a layout, so the buddy is set by hand.
    plateLabel->setBuddy(plateEdit);
    auto* plateRow = new QHBoxLayout;
    plateRow->addWidget(plateEdit);
    plateRow->addWidget(vehicleLabel, 1);
    fields->addRow(plateLabel, plateRow);
    fields->addRow(QStringLiteral("费    别(&K)"), feeKindBox);
    fields->addRow(QStringLiteral("起计日期"), startDate);
    fields->addRow(QStringLiteral("止计日期"), endDate);
    fields->addRow(QStringLiteral("金    额(&A)"), amountEdit);
    auto* reminderLabel = new QLabel(QStringLiteral("温馨提示"), this);
    reminderLabel->setBuddy(reminderEdit);
    fields->addRow(reminderLabel);
    fields->addRow(reminderEdit);
    auto* paper = new QHBoxLayout;
    auto* widthLabel = new QLabel(QStringLiteral("纸张尺寸: 页宽(mm)"), this);
    widthLabel->setBuddy(paperWidthEdit);
    auto* heightLabel = new QLabel(QStringLiteral("页高(mm)"), this);
    heightLabel->setBuddy(paperHeightEdit);
    paper->addWidget(widthLabel);
    paper->addWidget(paperWidthEdit);
    paper->addWidget(heightLabel);
    paper->addWidget(paperHeightEdit);
    fields->addRow(paper);

    previewButton = button(QStringLiteral("previewButton"), QStringLiteral("打印预览(&V)"), this);
    printerSetupButton = button(QStringLiteral("printerSetupButton"), QStringLiteral("打印机设置(&T)"), this);
    saveButton = button(QStringLiteral("saveButton"), QStringLiteral("保存(&S)"), this);
    printButton = button(QStringLiteral("printButton"), QStringLiteral("打印(&P)"), this);
    printButton->setToolTip(QStringLiteral("Ctrl+P：保存并打印"));
    // Enter in any box books the payment.
    saveButton->setDefault(true);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {previewButton, printerSetupButton, saveButton, printButton})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    // The stretch gives extra width to the fields; the column of buttons keeps its own.
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
}

// The text each new plate starts with; empty when no province function is set. The booking
// compares the plate's length with it to tell whether anything was typed after it.
QString TForm7::platePrefix() const
{
    return m_data.province ? m_data.province() : QString();
}

// exec() comes through here too, so each way of showing the window resets it. FormShow runs before
// the base call, while the window is still hidden; a second setVisible(true) on a visible window
// resets nothing and keeps what the clerk has entered.
void TForm7::setVisible(bool visible)
{
    if (visible && !isVisible())
        runGuarded([this] { FormShow(); });
    QDialog::setVisible(visible);
    // A dialog that appears selects the whole text of its focus box; the plate continues after
    // the prefix instead.
    if (visible) {
        plateEdit->deselect();
        plateEdit->end(false);
    }
}

// exec() takes no argument, so the plate waits in m_plateToPay until FormShow, called through
// setVisible, picks it up.
void TForm7::payFor(const QString& plate)
{
    m_plateToPay = plate;
    exec();
}

// Clearing m_proposedFor and m_datesByHand lets the first known taxi and kind of this showing get
// a proposal, even if they are the pair proposed for last time.
void TForm7::FormShow()
{
    setPeriod({QDate::currentDate(), QDate::currentDate().addDays(30)});
    m_proposedFor.clear();
    m_datesByHand = false;
    // Taking the plate also empties the member, so a later plain exec() starts from the bare
    // prefix again and not from this taxi.
    const QString plate = std::exchange(m_plateToPay, QString());
    plateEdit->setText(plate.isEmpty() ? platePrefix() : plate);
    if (plate.isEmpty())
        plateEdit->setFocus();
    else
        feeKindBox->setFocus();
    reminderEdit->setText(kReminder);
    // The list is no choice of the clerk's: it proposes nothing.
    const QSignalBlocker quiet(feeKindBox);
    feeKindBox->clear();
    feeKindBox->clearEditText();
    feeKindBox->addItems(ListFile::load(ProgramFolder::file(QStringLiteral("mymc.txt"))));
    // Filling an empty combo box makes its first entry current. Index -1 undoes that, so no kind
    // is preset. The blocker still holds here and lets no change signal out.
    feeKindBox->setCurrentIndex(-1);
}

// Sets both dates as the program's own. dateChanged arrives during setDate, so the flag has to
// stay up across both calls; otherwise a proposal would pass for dates typed by hand.
void TForm7::setPeriod(const FeePeriod::Span& period)
{
    m_settingDates = true;
    startDate->setDate(period.start);
    endDate->setDate(period.end);
    m_settingDates = false;
}

// The values follow the order of FeePayment's fields. Plate and kind are both strings, so swapping
// them would still compile.
FeePayment TForm7::onScreen() const
{
    return {plateEdit->text(), feeKindBox->currentText(), startDate->date(), endDate->date(), amountEdit->text()};
}

// Returns only once the payment is stored; a refusal leaves by exception. Callers can therefore
// use the key without checking it.
qint64 TForm7::save()
{
    return saveFeePayment(m_data.ADOConnection1, platePrefix(), onScreen());
}

void TForm7::saveButtonClick()
{
    save();
}

// Also sets m_vehicleKnown, without which proposePeriod proposes nothing.
void TForm7::showVehicle()
{
    const QString plate = plateEdit->text();
    QSqlQuery vehicle = Sql::exec(m_data.ADOConnection1, QStringLiteral("select * from 车辆 where 车号 = ?"), {plate});
    m_vehicleKnown = vehicle.next();
    // "（无此车）" appears only once something follows the prefix: with a prefix such as 鲁A (3 bytes in
    // GBK), 鲁A1 (4 bytes) shows it, while 鲁A alone leaves the label empty.
    if (m_vehicleKnown)
        vehicleLabel->setText(vehicleLine(vehicle));
    else
        vehicleLabel->setText(Gbk::byteLength(plate) > Gbk::byteLength(platePrefix()) ? QStringLiteral("（无此车）")
                                                                                       : QString());
}

void TForm7::proposePeriod()
{
    const QString plate = plateEdit->text();
    const QString feeKind = feeKindBox->currentText().trimmed();
    // The newline marks where the plate ends, so different pairs cannot run together into the same
    // text.
    const QString pair = plate + u'\n' + feeKind;
    // Dates the clerk typed before any proposal are the clerk's own.
    if (!m_vehicleKnown || feeKind.isEmpty() || pair == m_proposedFor || (m_proposedFor.isEmpty() && m_datesByHand))
        return;
    // Remembered so that leaving the plate box again does not overwrite dates changed since the
    // proposal. Another taxi or kind makes a new pair and does replace them.
    m_proposedFor = pair;
    setPeriod(FeePeriod::next(FeePeriod::latest(m_data.ADOConnection1, plate, feeKind), QDate::currentDate()));
}

// The receipt goes onto paper of the size typed in the two boxes; the shared printer keeps it.
void TForm7::applyPaperSize()
{
    // Both boxes are read before anything is changed, so a refused size leaves the report and the
    // printer as they were.
    const QSizeF size(paperMillimetres(paperWidthEdit, QStringLiteral("页宽")),
                      paperMillimetres(paperHeightEdit, QStringLiteral("页高")));
    m_report.setPaperSize(size);
    // ExactMatch keeps the typed size from being replaced by a standard paper of nearly the same
    // size.
    Printing::currentPrinter().setPageSize(QPageSize(size, QPageSize::Millimeter, {}, QPageSize::ExactMatch));
}

// Takes the texts from the screen, not from the stored row; callers therefore pass a number only
// for a payment that matches the screen.
bool TForm7::fillReceipt(Receipt::Stamp stamp, const QString& number, const QString& handler)
{
    const Receipt::FillDateFormat dates;
    try {
        const QString path = Receipt::templatePath();
        // A template file at the configured path takes precedence; without one the built-in
        // template is used.
        m_report.load(QFileInfo::exists(path) ? path : Receipt::builtInTemplatePath());
        Receipt::fillFromPayment(m_report,
                                 {plateEdit->text(), feeKindBox->currentText(), startDate->date(), endDate->date(),
                                  amountEdit->text(), reminderEdit->text(), m_data.company ? m_data.company() : QString(),
                                  handler, number},
                                 stamp);
        return true;
    } catch (const AppError&) {
        Message::show(QStringLiteral("准备打印时的出错！"), QStringLiteral("打印"), Message::Icon::Warning);
        return false;
    }
}

// The number stays empty when the register holds no receipt for the payment.
bool TForm7::fillStoredReceipt(qint64 feeKey, bool reprint)
{
    const std::optional<ReceiptNumbers::Receipt> receipt = ReceiptNumbers::ofPayment(m_data.ADOConnection1, feeKey);
    const QString number = receipt ? receipt->number : QString();
    if (!reprint)
        return fillReceipt(Receipt::Stamp::None, number, m_data.receiptHandler());
    // The one who took the payment, as recorded then, not the clerk reprinting it.
    const QString handler = m_data.clerk().accountsOn ? Trail::handlerOf(m_data.ADOConnection1, feeKey) : QString();
    // A voided receipt is stamped as such even though this is a reprint too.
    return fillReceipt(receipt && receipt->voided ? Receipt::Stamp::Voided : Receipt::Stamp::Reprint, number, handler);
}

void TForm7::previewButtonClick()
{
    applyPaperSize();
    const std::optional<qint64> stored = storedPaymentKey(m_data.ADOConnection1, onScreen());
    // A payment already in the register previews as its reprint; any other gets the specimen stamp
    // and no number.
    const bool filled = stored ? fillStoredReceipt(*stored, true)
                               : fillReceipt(Receipt::Stamp::Specimen, QString(), m_data.receiptHandler());
    if (filled)
        m_report.preview(Report::Zoom | Report::Print | Report::Close, Report::PrintFromPreview::WithoutDialog, this);
}

void TForm7::printButtonClick()
{
    refuseOnClosedToday(m_data.ADOConnection1);
    // Done before the question and the booking: a bad paper size found after save() would leave a
    // payment stored with no receipt printed.
    applyPaperSize();
    if (Message::askYesNo(QStringLiteral("必须先保存！现在保存吗？"), QStringLiteral("车辆缴费"))) {
        // save() has committed by the time the receipt is filled. If filling fails the payment
        // stays booked, and answering 否 next time prints it as a reprint.
        if (fillStoredReceipt(save(), false))
            printReceipt();
        return;
    }
    // 否: only a payment stored before prints again, as a reprint.
    const std::optional<qint64> stored = storedPaymentKey(m_data.ADOConnection1, onScreen());
    if (!stored) {
        Message::show(QStringLiteral("本笔缴费尚未保存，没有打印。"), QStringLiteral("车辆缴费"), Message::Icon::Information);
        return;
    }
    if (fillStoredReceipt(*stored, true))
        printReceipt();
}

void TForm7::saveAndPrint()
{
    refuseOnClosedToday(m_data.ADOConnection1);
    // Before save() for the same reason as in printButtonClick.
    applyPaperSize();
    if (fillStoredReceipt(save(), false))
        printReceipt();
}

// The plate in the document name tells one taxi's print job from another's.
void TForm7::printReceipt()
{
    m_report.print(m_report.documentName() + u' ' + plateEdit->text());
}

void TForm7::printerSetupButtonClick()
{
    // Works on the printer that applyPaperSize also changes, so a page size chosen here is
    // replaced by the two boxes at the next preview or print.
    QPageSetupDialog dialog(&Printing::currentPrinter(), this);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    dialog.exec();
}
