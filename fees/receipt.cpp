// SPDX-License-Identifier: GPL-2.0-or-later
#include "receipt.h"

#include "amounttocapitals.h"
#include "dataset.h"
#include "dateformat.h"
#include "errors.h"
#include "money.h"
#include "programfolder.h"
#include "report.h"

namespace Receipt {

namespace {

QString amountInDigits(std::int64_t fen)
{
    return QStringLiteral("￥") + Money::yuanText(fen) + QStringLiteral("元");
}

QVariant requiredField(const Dataset& fees, const QString& field)
{
    const QVariant value = fees.fieldValue(field);
    // A receipt must not go out with a blank in a required place, so null and empty text both
    // throw, naming the field.
    if (value.isNull() || value.toString().isEmpty())
        throw AppError(QStringLiteral("收费记录的“%1”为空").arg(field));
    return value;
}

QString dateText(const QVariant& value)
{
    // A value held as a date follows the current short date format; one held as text is printed as
    // it is stored.
    return value.typeId() == QMetaType::QDate ? ShortDate::toText(value.toDate()) : value.toString();
}

// An object an office's own template may lack; the receipt prints without it.
void fillIfPresent(Report& report, const char16_t* name, const QString& text)
{
    const QString object = QString::fromUtf16(name);
    if (report.hasObject(object))
        report.setText(object, text);
}

QString periodText(const QString& feeKind, const QString& start, const QString& end)
{
    return QStringLiteral("%1 (%2 至 %3)").arg(feeKind, start, end);
}

QString stampText(Stamp stamp)
{
    // There is no default case, so a compiler can warn when a new Stamp has no text here. The
    // return after the switch covers values outside the enumeration.
    switch (stamp) {
    case Stamp::None: return {};
    case Stamp::Specimen: return QStringLiteral("样张 未收款");
    case Stamp::Reprint: return QStringLiteral("补打");
    case Stamp::Voided: return QStringLiteral("作废");
    }
    return {};
}

} // namespace

QString templatePath()
{
    return ProgramFolder::file(QStringLiteral("dypj.frf"));
}

QString builtInTemplatePath()
{
    // The ":/" prefix names a Qt resource built into the program, so this template does not depend
    // on a file in the program folder.
    return QStringLiteral(":/fees/dypj.frf");
}

void fillFromPayment(Report& report, const Payment& payment, Stamp stamp)
{
    // Set even for Stamp::None, whose text is empty, so a report used again does not keep an
    // earlier stamp.
    report.setStamp(stampText(stamp));
    report.addLine(QStringLiteral("Memo9"), ShortDate::toText(QDate::currentDate()));
    report.addLine(QStringLiteral("Memo3"), payment.plate);
    // The digits and the capitals are both made from this one figure in 分, so the two amounts on a
    // receipt cannot differ.
    const std::int64_t fen = Money::fenFromTyped(payment.amount);
    report.addLine(QStringLiteral("Memo5"), amountInDigits(fen));
    report.addLine(QStringLiteral("Memo7"), periodText(payment.feeKind, ShortDate::toText(payment.start),
                                                       ShortDate::toText(payment.end)));
    report.addLine(QStringLiteral("Memo11"), AmountInFenToCapitals(fen));
    report.addLine(QStringLiteral("Memo13"), payment.company);
    report.addLine(QStringLiteral("Memo14"), QStringLiteral("温馨提示：") + payment.reminder);
    fillIfPresent(report, kHandlerObject, payment.handler);
    fillIfPresent(report, kNumberObject, payment.number);
}

void fillFromRecord(Report& report, const Dataset& fees, const QString& company, const QString& handler,
                    const QString& number, Stamp stamp)
{
    // Checked before any field is read, since the fields come from the current row.
    if (!fees.isOpen() || fees.isEmpty() || fees.currentRow() < 0)
        throw AppError(QStringLiteral("没有当前的收费记录"));
    report.setStamp(stampText(stamp));
    const std::int64_t fen = Money::fenFromStored(requiredField(fees, QStringLiteral("金额")));
    // The day of printing, not the payment's 缴费日期. The fields required below can still throw after
    // this line is in, which leaves the report partly filled, so a caller must not preview it
    // then.
    report.addLine(QStringLiteral("Memo9"), ShortDate::toText(QDate::currentDate()));
    report.addLine(QStringLiteral("Memo3"), requiredField(fees, QStringLiteral("车号")).toString());
    report.addLine(QStringLiteral("Memo5"), amountInDigits(fen));
    report.addLine(QStringLiteral("Memo7"), periodText(requiredField(fees, QStringLiteral("费别")).toString(),
                                                       dateText(requiredField(fees, QStringLiteral("起计日"))),
                                                       dateText(requiredField(fees, QStringLiteral("止计日")))));
    report.addLine(QStringLiteral("Memo11"), AmountInFenToCapitals(fen));
    report.addLine(QStringLiteral("Memo13"), company);
    fillIfPresent(report, kHandlerObject, handler);
    fillIfPresent(report, kNumberObject, number);
}

FillDateFormat::FillDateFormat()
{
    // The format is shared by the whole program, so the object has to exist before the fill
    // functions turn dates into text.
    ShortDate::setFormat(QStringLiteral("YYYY年MM月DD日"));
}

FillDateFormat::~FillDateFormat()
{
    // Sets the fixed usual format, not the one found at construction. Two of these objects must
    // therefore not overlap: the end of the inner one would switch the format for the outer one
    // too.
    ShortDate::setFormat(QStringLiteral("YYYY-MM-DD"));
}

} // namespace Receipt
