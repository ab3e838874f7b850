#include "vehiclesheet.h"

#include "cellconversion.h"
#include "errors.h"
#include "sheetreader.h"
#include "xlsxsheetwriter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>

namespace VehicleSheet {

namespace {

bool isEmptyText(const QVariant& cell)
{
    return cell.isNull() || (cell.typeId() == QMetaType::QString && cell.toString().isEmpty());
}

// Rows of a sheet by number, with the rows the file leaves out given as empty ones.
class RowSource {
public:
    explicit RowSource(SheetReader& reader) : m_reader(reader) { advance(); }

    SheetRow take(int number)
    {
        while (m_hasPending && m_pending.number < number)
            advance();
        if (!m_hasPending || m_pending.number != number)
            return SheetRow{number, {}};
        SheetRow row = std::move(m_pending);
        advance();
        return row;
    }
    QVariant firstCell(int number)
    {
        while (m_hasPending && m_pending.number < number)
            advance();
        return m_hasPending && m_pending.number == number ? m_pending.cell(0) : QVariant();
    }

private:
    void advance() { m_hasPending = m_reader.nextRow(m_pending); }

    SheetReader& m_reader;
    SheetRow m_pending;
    bool m_hasPending = false;
};

QVector<QVariant> convertRow(const SheetRow& row, const Dataset& layout)
{
    QVector<QVariant> values(layout.fieldCount());
    for (int field = 0; field < values.size(); ++field) {
        try {
            values[field] = CellConversion::toField(row.cell(field), layout.fieldType(field));
        } catch (const AppError& e) {
            throw AppError(QStringLiteral("第 %1 行第 %2 列（%3，字段“%4”）：%5")
                               .arg(QString::number(row.number), QString::number(field + 1),
                                    cellReference(row.number, field + 1), layout.fieldNames().at(field), e.text()));
        }
    }
    return values;
}

} // namespace

QString sheetName()
{
    return QStringLiteral("车辆档案");
}

void write(const Dataset& vehicles, const QString& path, const Progress& progress)
{
    const QFileInfo target(path);
    QTemporaryFile part(target.absoluteDir().filePath(QStringLiteral(".%1-XXXXXX.part").arg(target.completeBaseName())));
    if (!part.open())
        throw AppError(QStringLiteral("无法在“%1”中创建文件：%2").arg(QDir::toNativeSeparators(target.absolutePath()), part.errorString()));
    part.close();

    XlsxSheetWriter writer(part.fileName(), sheetName());
    writer.addRow(vehicles.fieldNames());
    const int count = vehicles.recordCount();
    const int fields = vehicles.fieldCount();
    QStringList cells;
    for (int row = 0; row < count; ++row) {
        report(progress, row, count);
        cells.clear();
        for (int field = 0; field < fields; ++field)
            cells << CellConversion::toText(vehicles.value(row, field), vehicles.fieldType(field));
        writer.addRow(cells);
    }
    report(progress, count, count);
    writer.finish();

    std::error_code error;
    std::filesystem::rename(std::filesystem::path(part.fileName().toStdU16String()),
                            std::filesystem::path(target.absoluteFilePath().toStdU16String()), error);
    if (error)
        throw AppError(QStringLiteral("无法保存文件“%1”：%2").arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(error.message())));
    part.setAutoRemove(false);
}

Rows read(const QString& path, const Dataset& layout, const Progress& progress)
{
    const auto reader = SheetReader::open(path);
    const int total = std::max(reader->rowCountHint() - 1, 0);
    RowSource rows(*reader);
    Rows vehicles;
    int number = 2;
    do {
        report(progress, int(vehicles.size()), std::max(total, int(vehicles.size())));
        vehicles << convertRow(rows.take(number), layout);
        ++number;
    } while (!isEmptyText(rows.firstCell(number)));
    return vehicles;
}

} // namespace VehicleSheet
