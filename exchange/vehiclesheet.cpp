// SPDX-License-Identifier: GPL-2.0-or-later
#include "vehiclesheet.h"

#include "cellconversion.h"
#include "errors.h"
#include "rowreadahead.h"
#include "sheetreader.h"
#include "vehicleregister.h"
#include "xlsxsheetwriter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <optional>

namespace VehicleSheet {

namespace {

// Converts sheet row `number`, whose cells are `row`'s (none when the sheet leaves it out), into
// `values`; with `referToTexts`, a text field's UTF-8 text as a VehicleRegister::Utf8Value.
void convertRow(const SheetRow& row, int number, const QStringList& names, const QVector<Dataset::FieldType>& types,
                const CellConversion::Converter& converter, QVector<QVariant>& values, bool referToTexts)
{
    static const QVariant missing;
    values.resize(types.size());
    for (int field = 0; field < values.size(); ++field) {
        try {
            // Referred to, not copied: this runs for every cell of the sheet.
            const QVariant& cell = field < row.cells.size() ? row.cells[field] : missing;
            if (!SheetRow::isUtf8(cell)) {
                values[field] = converter.toField(cell, types[field]);
                continue;
            }
            const std::string_view text = row.utf8(cell);
            if (referToTexts && types[field] == Dataset::FieldType::Text)
                values[field] = QVariant::fromValue(VehicleRegister::Utf8Value{text.data(), qsizetype(text.size())});
            else
                values[field] = converter.toField(QString::fromUtf8(text.data(), qsizetype(text.size())), types[field]);
        } catch (const AppError& e) {
            throw AppError(QStringLiteral("第 %1 行第 %2 列（%3，字段“%4”）：%5")
                               .arg(QString::number(number), QString::number(field + 1),
                                    cellReference(number, field + 1), names.at(field), e.text()));
        }
    }
}

// The total to show beside `done`: what the sheet declares until its rows pass it, then unknown
// (0), so that the progress is finished only at the end and is not redrawn for every row after.
int totalSoFar(int done, int expected)
{
    return done < expected ? expected : 0;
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
    const CellConversion::Converter converter;
    for (int row = 0; row < count; ++row) {
        report(progress, row, count);
        // Most cells are text as the register stores it, written without a value made for it.
        for (int field = 0; field < fields; ++field) {
            if (const std::optional<QByteArrayView> stored = vehicles.storedText(row, field))
                writer.addUtf8Cell(field, *stored);
            else
                writer.addCell(field, converter.toText(vehicles.value(row, field), vehicles.fieldType(field)));
        }
        writer.endRow();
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

VehicleRows::VehicleRows(const QString& path, const Dataset& layout)
    : m_names(layout.fieldNames()), m_reader(SheetReader::open(path)), m_pending(std::make_unique<SheetRow>())
{
    for (int field = 0; field < layout.fieldCount(); ++field)
        m_types << layout.fieldType(field);
    m_reader->keepTextsAsUtf8();
    m_hasPending = m_reader->nextRow(*m_pending);
}

VehicleRows::~VehicleRows() = default;

int VehicleRows::expected() const
{
    return std::max(m_reader->rowCountHint() - 1, 0);
}

bool VehicleRows::readableOnAnyThread() const
{
    return m_reader->readableOnAnyThread();
}

// The sheet's row `number`, or null when the sheet leaves it out. Rows before it are passed by.
const SheetRow* VehicleRows::rowNumbered(int number)
{
    while (m_hasPending && m_pending->number < number)
        m_hasPending = m_reader->nextRow(*m_pending);
    return m_hasPending && m_pending->number == number ? m_pending.get() : nullptr;
}

// The sheet row of the next vehicle (null when the sheet leaves it out); false after the last.
bool VehicleRows::advance(const SheetRow*& row)
{
    row = rowNumbered(m_number);
    return m_number == 2 || (row && !row->isEmpty(0));
}

bool VehicleRows::next(QVector<QVariant>& values, int& sheetRow)
{
    const SheetRow* row = nullptr;
    if (!advance(row))
        return false;
    static const SheetRow none;
    convertRow(row ? *row : none, m_number, m_names, m_types, m_converter, values, false);
    sheetRow = m_number++;
    return true;
}

bool VehicleRows::nextCells(SheetRow& cells)
{
    const SheetRow* row = nullptr;
    if (!advance(row))
        return false;
    // The row is taken, not copied: the next one is read into the pending row afresh, sized
    // once rather than grown cell by cell.
    if (row) {
        cells.cells.swap(m_pending->cells);
        cells.text.swap(m_pending->text);
        m_pending->cells.reserve(cells.cells.size());
        m_pending->text.reserve(cells.text.size());
    } else {
        cells.cells.clear();
        cells.text.clear();
    }
    cells.number = m_number++;
    return true;
}

void VehicleRows::convert(const SheetRow& cells, QVector<QVariant>& values) const
{
    convertRow(cells, cells.number, m_names, m_types, m_converter, values, true);
}

bool VehicleRows::skip()
{
    const SheetRow* row = nullptr;
    if (!advance(row))
        return false;
    ++m_number;
    return true;
}

Rows read(const QString& path, const Dataset& layout, const Progress& progress)
{
    VehicleRows source(path, layout);
    Rows vehicles;
    QVector<QVariant> values;
    int sheetRow = 0;
    report(progress, 0, source.expected());
    while (source.next(values, sheetRow)) {
        vehicles << values;
        report(progress, int(vehicles.size()), totalSoFar(int(vehicles.size()), source.expected()));
    }
    report(progress, int(vehicles.size()), int(vehicles.size()));
    return vehicles;
}

int count(const QString& path, const Dataset& layout, const Progress& progress)
{
    VehicleRows source(path, layout);
    int vehicles = 0;
    report(progress, 0, source.expected());
    while (source.skip()) {
        ++vehicles;
        report(progress, vehicles, totalSoFar(vehicles, source.expected()));
    }
    report(progress, vehicles, vehicles);
    return vehicles;
}

void import(const QString& path, const QSqlDatabase& db, const Dataset& layout, const Progress& progress)
{
    VehicleRows source(path, layout);
    const VehicleRegister::RowSource direct = [&](QVector<QVariant>& values, int& sheetRow) {
        return source.next(values, sheetRow);
    };
    // A legacy sheet is already read by a child process beside this one. An .xlsx sheet's cells
    // are read ahead; they are converted on the storing side, which would otherwise wait for the
    // reading, the larger half of the work.
    std::optional<RowReadAhead> ahead;
    if (source.readableOnAnyThread())
        ahead.emplace([&](SheetRow& cells) { return source.nextCells(cells); });
    // Holds the texts the values refer to until the next row is taken, after they are stored.
    SheetRow cells;
    const VehicleRegister::RowSource fromAhead = [&](QVector<QVariant>& values, int& sheetRow) {
        if (!ahead->next(cells))
            return false;
        source.convert(cells, values);
        sheetRow = cells.number;
        return true;
    };
    VehicleRegister::replaceAll(db, layout.fieldNames(), ahead ? fromAhead : direct, source.expected(), progress);
}

} // namespace VehicleSheet
