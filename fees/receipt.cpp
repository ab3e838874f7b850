#include "receipt.h"

#include "amounttocapitals.h"
#include "dataset.h"
#include "dateformat.h"
#include "errors.h"
#include "programfolder.h"
#include "report.h"

#include <cmath>
#include <limits>

namespace Receipt {

namespace {

QString amountInDigits(const QString& amount)
{
    return QStringLiteral("￥") + amount + QStringLiteral("元");
}

QString amountInCapitals(std::int32_t yuan)
{
    return AmountToCapitals(yuan) + QStringLiteral("整");
}

std::int32_t wholeYuan(const QString& typed)
{
    bool ok = false;
    const int yuan = typed.trimmed().toInt(&ok);
    if (!ok)
        throw AppError(QStringLiteral("金额“%1”不是整数").arg(typed));
    return yuan;
}

// Halves go to the even neighbour (350.5 gives 350, 351.5 gives 352), as the office's books do.
std::int32_t roundedYuan(double amount)
{
    const double rounded = std::nearbyint(amount);
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<std::int32_t>::min()
        || rounded > std::numeric_limits<std::int32_t>::max())
        throw AppError(QStringLiteral("金额超出范围"));
    return std::int32_t(rounded);
}

QVariant requiredField(const Dataset& fees, const QString& field)
{
    const QVariant value = fees.fieldValue(field);
    if (value.isNull() || value.toString().isEmpty())
        throw AppError(QStringLiteral("收费记录的“%1”为空").arg(field));
    return value;
}

QString dateText(const QVariant& value)
{
    return value.typeId() == QMetaType::QDate ? ShortDate::toText(value.toDate()) : value.toString();
}

} // namespace

QString templatePath()
{
    return ProgramFolder::file(QStringLiteral("dypj.frf"));
}

QString builtInTemplatePath()
{
    return QStringLiteral(":/fees/dypj.frf");
}

void fillFromPayment(Report& report, const Payment& payment)
{
    report.addLine(QStringLiteral("Memo9"), ShortDate::toText(QDate::currentDate()));
    report.addLine(QStringLiteral("Memo3"), payment.plate);
    report.addLine(QStringLiteral("Memo5"), amountInDigits(payment.amount));
    report.addLine(QStringLiteral("Memo7"), QStringLiteral("%1 (%2年第%3期)")
                                                .arg(payment.feeKind, QString::number(payment.start.year()),
                                                     QString::number(payment.start.month())));
    report.addLine(QStringLiteral("Memo11"), amountInCapitals(wholeYuan(payment.amount)));
    report.addLine(QStringLiteral("Memo13"), payment.company);
    report.addLine(QStringLiteral("Memo14"), QStringLiteral("温馨提示：") + payment.reminder);
}

void fillFromRecord(Report& report, const Dataset& fees, const QString& company)
{
    if (!fees.isOpen() || fees.isEmpty() || fees.currentRow() < 0)
        throw AppError(QStringLiteral("没有当前的收费记录"));
    const double amount = requiredField(fees, QStringLiteral("金额")).toDouble();
    report.addLine(QStringLiteral("Memo9"), ShortDate::toText(QDate::currentDate()));
    report.addLine(QStringLiteral("Memo3"), requiredField(fees, QStringLiteral("车号")).toString());
    report.addLine(QStringLiteral("Memo5"), amountInDigits(QString::number(amount, 'g', 15)));
    report.addLine(QStringLiteral("Memo7"), QStringLiteral("%1 (%2 至 %3)")
                                                .arg(requiredField(fees, QStringLiteral("费别")).toString(),
                                                     dateText(requiredField(fees, QStringLiteral("起计日"))),
                                                     dateText(requiredField(fees, QStringLiteral("止计日")))));
    report.addLine(QStringLiteral("Memo11"), amountInCapitals(roundedYuan(amount)));
    report.addLine(QStringLiteral("Memo13"), company);
}

FillDateFormat::FillDateFormat()
{
    ShortDate::setFormat(QStringLiteral("YYYY年MM月DD日"));
}

FillDateFormat::~FillDateFormat()
{
    ShortDate::setFormat(QStringLiteral("YYYY-MM-DD"));
}

} // namespace Receipt
