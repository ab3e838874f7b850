/*
 * Takes down one payment, books it through saveFeePayment and prints its receipt. Each showing
 * resets most boxes through FormShow before the dialog appears. Printing goes through
 * applyPaperSize, an optional or fixed save, then printReceipt, which loads and fills m_report.
 * The receipt is filled from the boxes, not from the stored row, so they must stay unchanged
 * between saving and printing. m_report and the application's current printer carry the paper size
 * from one step to the next.
 */
#include "feepaymentwindow.h"

#include "data1.h"
#include "errors.h"
#include "feepayment.h"
#include "gbktext.h"
#include "guardedapplication.h"
#include "messages.h"
#include "plateprefixguard.h"
#include "printing.h"
#include "programfolder.h"
#include "receipt.h"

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
#include <QVBoxLayout>

namespace {

// FormShow puts this text back at each showing; what the clerk types over it goes onto the
// receipt.
const QString kReminder = QStringLiteral("请注意按时年审、二级维护及车辆投保");

// Reads a whole number of millimetres, ignoring blanks around it: " 93 " gives 93, while "0",
// "-5", "92.5" and an empty box throw AppError. `name` tells the clerk which box is meant.
int paperMillimetres(const QLineEdit* box, const QString& name)
{
    bool ok = false;
    const int mm = box->text().trimmed().toInt(&ok);
    // A paper of no size would leave the printer's driver to guess.
    if (!ok || mm <= 0)
        throw AppError(QStringLiteral("纸张%1“%2”不是正整数（毫米）。").arg(name, box->text()));
    return mm;
}

QDateEdit* longDateEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    return edit;
}

// With auto-default off, a focused button does not become the dialog's default, which stays with
// saveButton.
QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TForm7::TForm7(TData1& data, QWidget* parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("车辆缴费"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    createLayout();
    // The guard gets a function instead of a fixed text, so it can ask for the prefix in force at
    // the time.
    new PlatePrefixGuard(plateEdit, [this] { return platePrefix(); });
    startDate->setDate(QDate::currentDate());
    endDate->setDate(QDate::currentDate().addDays(30));

    connect(saveButton, &QPushButton::clicked, this, &TForm7::saveButtonClick);
    connect(previewButton, &QPushButton::clicked, this, &TForm7::previewButtonClick);
    connect(printButton, &QPushButton::clicked, this, &TForm7::printButtonClick);
    connect(printerSetupButton, &QPushButton::clicked, this, &TForm7::printerSetupButtonClick);
    // Saving is what the clerk would answer to 打印's question anyway: one chord does both.
    connect(new QShortcut(QKeySequence::Print, this), &QShortcut::activated, this,
            [this] { runGuarded([this] { saveAndPrint(); }); });
}

void TForm7::createLayout()
{
    plateEdit = new QLineEdit(this);
    plateEdit->setObjectName(QStringLiteral("plateEdit"));
    feeKindBox = new QComboBox(this);
    feeKindBox->setObjectName(QStringLiteral("feeKindBox"));
    feeKindBox->setEditable(true);
    // A fee kind typed by hand is used for the payment through currentText(), but Enter does not
    // add it to the list.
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
    fields->addRow(QStringLiteral("车    号"), plateEdit);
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
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
}

// Empty when no province function is set. saveFeePayment compares the plate's byte length with
// this prefix's, so a box holding just the prefix, or nothing when the prefix is empty, counts as
// no plate entered.
QString TForm7::platePrefix() const
{
    return m_data.province ? m_data.province() : QString();
}

void TForm7::setVisible(bool visible)
{
    // The boxes are filled before the base class shows the dialog. Testing isVisible() keeps a
    // second show of an open dialog from wiping what the clerk has typed.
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

// Starts a new entry with today and a period ending 30 days on: opened on 1 May, it offers 1 May
// to 31 May. The amount and the paper size are not touched and keep their last text.
void TForm7::FormShow()
{
    startDate->setDate(QDate::currentDate());
    endDate->setDate(QDate::currentDate().addDays(30));
    plateEdit->setText(platePrefix());
    plateEdit->setFocus();
    reminderEdit->setText(kReminder);
    feeKindBox->clear();
    feeKindBox->clearEditText();
    feeKindBox->addItems(ListFile::load(ProgramFolder::file(QStringLiteral("mymc.txt"))));
    // Adding items to an empty combo box selects the first one. Clearing the selection afterwards
    // makes the clerk choose the fee kind instead of booking the first by accident.
    feeKindBox->setCurrentIndex(-1);
}

// Returns normally only once the payment is booked; a refusal or a bad amount leaves by way of an
// exception, which also ends the calling print method. The boxes keep their contents, so a second
// click with the same values is refused as already stored. The braces fill FeePayment by position:
// the two dates could be swapped without a compile error.
void TForm7::saveButtonClick()
{
    saveFeePayment(m_data.ADOConnection1, platePrefix(),
                   {plateEdit->text(), feeKindBox->currentText(), startDate->date(), endDate->date(),
                    amountEdit->text()});
}

// The receipt goes onto paper of the size typed in the two boxes; the shared printer keeps it.
void TForm7::applyPaperSize()
{
    // Both boxes are checked before anything is set, so a bad height does not leave a new width
    // behind.
    const QSizeF size(paperMillimetres(paperWidthEdit, QStringLiteral("页宽")),
                      paperMillimetres(paperHeightEdit, QStringLiteral("页高")));
    m_report.setPaperSize(size);
    // ExactMatch keeps the typed size; the default matching may replace it with a standard size
    // that is close to it.
    Printing::currentPrinter().setPageSize(QPageSize(size, QPageSize::Millimeter, {}, QPageSize::ExactMatch));
}

// Loads the template afresh on each call, taking the built-in one when there is no file at
// templatePath(). An AppError becomes a warning and false, and the callers then skip the preview
// or the print.
bool TForm7::fillReceipt()
{
    const QDate start = startDate->date();
    // Held in a local variable so that it lives through both the loading and the filling.
    const Receipt::FillDateFormat dates;
    try {
        const QString path = Receipt::templatePath();
        m_report.load(QFileInfo::exists(path) ? path : Receipt::builtInTemplatePath());
        Receipt::fillFromPayment(m_report, {plateEdit->text(), feeKindBox->currentText(), start, amountEdit->text(),
                                            reminderEdit->text(), m_data.company ? m_data.company() : QString(),
                                            m_data.receiptHandler()});
        return true;
    } catch (const AppError&) {
        Message::show(QStringLiteral("准备打印时的出错！"), QStringLiteral("打印"), Message::Icon::Warning);
        return false;
    }
}

// Previewing books nothing, and neither does printing from the preview.
void TForm7::previewButtonClick()
{
    applyPaperSize();
    if (fillReceipt())
        m_report.preview(Report::Zoom | Report::Print | Report::Close, Report::PrintFromPreview::WithoutDialog, this);
}

void TForm7::printButtonClick()
{
    // Comes first so that a wrong paper size stops the work before the payment is booked.
    applyPaperSize();
    // Answering no prints without booking, which is the way to print a payment that is already
    // stored: answering yes would have it refused, and nothing would be printed.
    if (Message::askYesNo(QStringLiteral("必须先保存！现在保存吗？"), QStringLiteral("车辆缴费")))
        saveButtonClick();
    printReceipt();
}

// Does the work of printButtonClick without its question, in the same order: check the paper,
// book, print. A refused booking prints no receipt.
void TForm7::saveAndPrint()
{
    applyPaperSize();
    saveButtonClick();
    printReceipt();
}

// The plate in the job name tells receipts apart in the print queue. documentName() is read after
// fillReceipt has loaded the template.
void TForm7::printReceipt()
{
    if (fillReceipt())
        m_report.print(m_report.documentName() + u' ' + plateEdit->text());
}

// The dialog changes the shared printer itself, so its result needs no handling here. A paper size
// chosen in it lasts until the next preview or print, when applyPaperSize sets the typed one
// again.
void TForm7::printerSetupButtonClick()
{
    QPageSetupDialog dialog(&Printing::currentPrinter(), this);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    dialog.exec();
}
