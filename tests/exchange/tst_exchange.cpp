// SPDX-License-Identifier: GPL-2.0-or-later
#include "cellconversion.h"
#include "craftedworkbook.h"
#include "data1.h"
#include "dateformat.h"
#include "errors.h"
#include "importwindow.h"
#include "modalanswerer.h"
#include "registerholder.h"
#include "serverconnection.h"
#include "sheetreader.h"
#include "sql.h"
#include "storelocation.h"
#include "testfolder.h"
#include "vehicleexport.h"
#include "vehicleregister.h"
#include "vehiclesheet.h"
#include "xlsxsheetwriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <optional>

namespace {

// The raw Chinese, the CRLF line breaks and the literal _x0041_ each test the round trip.
// Spreadsheet XML uses _xHHHH_ as an escape for a character, so a writer that stored this text
// unescaped would get the letter A back.
const QString kRtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil \\'cb\\'ce\\'cc\\'e5;}}\r\n"
                                    "\\f0\\fs18 \\'b0\\'b2\\'c8\\'ab 安全_x0041_\\par\r\n}\r\n");

// Every field of the register filled, a photo removed (a single space), and a nearly empty row.
void addVehicles(TestFolder& folder)
{
    // Leading zeros (0001, 00812345, 000123) must come back as text, since a cell taken as a
    // number would lose them. The spaces around the 备注 text and the month-end dates are there for
    // the same kind of check.
    folder.addVehicle(QStringLiteral("鲁A12345"), QStringLiteral("0001"),
                      {{"营运证号", "济交运000123"}, {"附加费号", "附000456"}, {"品牌", "桑塔纳"},
                       {"发动机号", "00812345"}, {"底盘号", "LSV1234567890"}, {"入户日期", QDate(2003, 1, 31)},
                       {"颜色", "红"}, {"车主姓名", "张伟"}, {"车主性别", "男"}, {"车主照片", "/home/照片/张伟.jpg"},
                       {"电话", "0531-88886666"}, {"手机", "13912345678"}, {"营审日期", QDate(2024, 2, 29)},
                       {"下次营审", QDate(2025, 2, 28)}, {"年审日期", QDate(2024, 12, 31)},
                       {"下次年审", QDate(2025, 12, 31)}, {"投保日", QDate(2024, 7, 1)}, {"投保时长", "1年"},
                       {"下次投保", QDate(2025, 7, 1)}, {"二维日期", QDate(2024, 10, 9)},
                       {"下次二维", QDate(2025, 4, 9)}, {"安全情况", kRtf}, {"违章记录", "无"},
                       {"备注", "  前后有空格  "}, {"报停", true}, {"身份证号", "370102198001011234"},
                       {"住址", "济南市泉城路1号"}, {"计价器号", "JJQ000001"}});
    // Added second but first in plate order, which the layout test relies on. The fields left out
    // here stay null, while the photo is a single space, so the two cases can be told apart after
    // a round trip.
    folder.addVehicle(QStringLiteral("鲁A00002"), QStringLiteral("12"),
                      {{"车主照片", " "}, {"报停", false}, {"入户日期", QDate(1999, 12, 31)}, {"备注", "第一行\n第二行"}});
    // Only the plate is given, so all other columns take whatever an unfilled vehicle has.
    folder.addVehicle(QStringLiteral("鲁B9"));
}

// The register as stored, one line per vehicle, in a fixed order.
QStringList storedRegister(const TestFolder& folder)
{
    // A fresh connection name for each call keeps this reader apart from the program's own
    // connection and from earlier calls.
    const QString name = QUuid::createUuid().toString();
    QStringList rows;
    {
        // The inner block ends the lives of the database handle and the query before
        // removeDatabase runs. Qt warns and leaves queries unusable when a connection is removed
        // while handles to it still exist.
        const QSqlDatabase db = StoreLocation::open(folder.dataLocation(), name, true);
        QSqlQuery query = Sql::exec(db, QStringLiteral("select * from 车辆"));
        while (query.next()) {
            QStringList values;
            // A null is written as <空>, so a field that turns from null into an empty string, or
            // the reverse, shows up as a difference.
            for (int i = 0; i < query.record().count(); ++i)
                if (query.record().fieldName(i) != QLatin1String("rowid")) // the server's hidden key
                    values << (query.isNull(i) ? QStringLiteral("<空>") : query.value(i).toString());
            rows << values.join(QLatin1Char('|'));
        }
    }
    QSqlDatabase::removeDatabase(name);
    // The select has no order by, and an import may store rows in another sequence than they were
    // first added, so sorting makes two snapshots comparable.
    rows.sort();
    return rows;
}

// Writes each list as one sheet row, so rows[0] is sheet row 1, the heading, and rows[1] is sheet
// row 2, the first vehicle. An empty list keeps its place as a row without cells.
void writeSheet(const QString& path, const QList<QStringList>& rows)
{
    XlsxSheetWriter writer(path, QStringLiteral("车辆档案"));
    for (const QStringList& row : rows)
        writer.addRow(row);
    writer.finish();
}

// Types `path` into the name box of the file dialog the answerer is handed and confirms it.
std::function<void(QWidget*)> choose(const QString& path)
{
    // The path is captured by value because the returned function runs later, when the dialog
    // opens. By then the caller's string, often a temporary, may be gone.
    return [path](QWidget* w) {
        QVERIFY(qobject_cast<QFileDialog*>(w));
        // fileNameEdit is the object name Qt gives the name box of its own file dialog. A native
        // system dialog has no such child, and the check below would then fail.
        auto* name = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(path);
        // QFileDialog::accept is a protected slot, so it is called by name through the meta-object
        // system. The direct connection runs it before this handler returns.
        QMetaObject::invokeMethod(w, "accept", Qt::DirectConnection);
    };
}

// Gives an empty string when the program is not on the search path, and the two LibreOffice tests
// then skip themselves.
QString soffice()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// Converts `file` with LibreOffice into `filter` in the same folder; a profile of its own keeps
// it apart from any other LibreOffice running.
QString convert(const QString& file, const QString& extension, const QString& filter)
{
    // Returns the path of the converted file, or an empty string on failure. The result takes the
    // base name of the input, so register.xlsx with extension xls becomes register.xls beside it.
    const QFileInfo info(file);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")); // file names with Chinese
    process.setProcessEnvironment(environment);
    process.start(soffice(), {QStringLiteral("-env:UserInstallation=file://") + info.absolutePath() + QStringLiteral("/lo-profile"),
                              QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter,
                              QStringLiteral("--outdir"), info.absolutePath(), file});
    // Waits at most 180000 ms, three minutes. The return value is not looked at, because the
    // presence of the output file decides below.
    process.waitForFinished(180000);
    const QString out = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + extension;
    // Success is judged by the file and not by the exit code. Otherwise the code and both output
    // streams go to the log, so a failed conversion can be explained.
    if (QFile::exists(out))
        return out;
    qWarning() << "soffice:" << process.exitCode() << process.readAllStandardOutput() << process.readAllStandardError();
    return {};
}

// Cancels the import's progress dialog as soon as it shows.
class CancelOnShow : public QObject {
public:
    // Installed on the application object, this sees the events of every widget, so the dialog
    // needs no access from the test. The cast depends on the object name alone, so ImportProgress
    // must stay the name of a QProgressDialog.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("ImportProgress"))
            QMetaObject::invokeMethod(static_cast<QProgressDialog*>(watched), &QProgressDialog::cancel);
        // Returning false lets the event go on to its receiver, so the dialog still shows as
        // usual.
        return false;
    }
};

} // namespace

// Checks the way of the vehicle register out to a spreadsheet and back. Tests that touch the
// register build their own TestFolder, which holds it in a data file or on a server, and open
// TData1 over it. Some drive the real windows, with a ModalAnswerer whose answers are queued
// before the click that opens the dialogs; others call VehicleSheet, VehicleRegister or
// CellConversion directly. Tests of failure or refusal take a snapshot with storedRegister first
// and compare it afterwards, and functions ending in _data supply the rows their namesakes fetch.
class ExchangeTest : public QObject {
    Q_OBJECT
private slots:
    void exportThenImportGivesBackTheRegister();
    void exportedSheetHasTheRegisterLayout();
    void exportRefusesAnEmptyRegisterAndHonoursCancel();
    void cancelledExportKeepsTheExistingFile();
    void libreOfficeReadsTheExportWithItsChinese();
    void xlsWrittenByLibreOfficeImports();
    void rowsAndColumnsTaken_data();
    void rowsAndColumnsTaken();
    void datesStoredAsTheCalendarHasThem_data();
    void datesStoredAsTheCalendarHasThem();
    void failedImportLeavesTheRegisterUntouched_data();
    void failedImportLeavesTheRegisterUntouched();
    void cancelWhileWritingUndoesTheDeletion();
    void importAsksWithTheCountsAndKeepsACopy_data();
    void importAsksWithTheCountsAndKeepsACopy();
    void importRefusedWhileAnotherTaxiHasTheRegister();
    void hostileSheetIsRefusedBeforeTheQuestion_data();
    void hostileSheetIsRefusedBeforeTheQuestion();
    void sheetCountIsWhatTheImportStores_data();
    void sheetCountIsWhatTheImportStores();
    void progressIsFinishedOnlyAtTheEnd_data();
    void progressIsFinishedOnlyAtTheEnd();
    void fullDiskDuringImportSaysSoInChinese_data();
    void fullDiskDuringImportSaysSoInChinese();
    void cellsNoFieldCanHoldAreRefused_data();
    void cellsNoFieldCanHoldAreRefused();
    void dateWithoutTextIsAnEmptyTextField();
    void sheetConverterAgreesWithTheLocale_data();
    void sheetConverterAgreesWithTheLocale();
};

// Exports through the dialogs, replaces the register with one other vehicle, imports the exported
// file through the window and compares with the first snapshot. The order matters: the snapshot
// must be taken before the rows are deleted.
void ExchangeTest::exportThenImportGivesBackTheRegister()
{
    TestFolder folder;
    addVehicles(folder);
    const QStringList before = storedRegister(folder);
    // In a data file the import builds the register's indexes anew after its rows.
    const auto indexes = [&folder] {
        // Joins the SQL of the table's indexes in name order, so a lost or altered index changes
        // the string. On a server it is empty both times, and the later comparison then holds
        // trivially.
        return folder.onServer() ? QString()
                                 : folder.scalar(QStringLiteral("select group_concat(sql, ';') from (select sql from sqlite_master "
                                                                "where type = 'index' and tbl_name = '车辆' order by name)"))
                                       .toString();
    };
    const QString indexesBefore = indexes();
    // Makes sure there was an index to begin with, since two empty strings would also compare
    // equal after the import.
    QVERIFY(folder.onServer() || indexesBefore.contains(QStringLiteral("车辆_车号")));
    TData1 data(folder.dataLocation());
    // Given without an extension on purpose, so that the exporter has to add .xlsx.
    const QString path = folder.file(QStringLiteral("车辆档案"));

    ModalAnswerer answerer;
    // Answers are used in the order the dialogs appear: first the file dialog, then the message
    // that the export is done.
    answerer.handle(choose(path)).answer(QMessageBox::Ok);
    VehicleExport exporter(data, nullptr);
    exporter.run();
    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("导出完成！")});
    QVERIFY2(QFile::exists(path + QStringLiteral(".xlsx")), "the extension is added");
    // The export walks the dataset and leaves it on the last vehicle; with three vehicles that is
    // row 2, counted from 0.
    QCOMPARE(data.ADODataSet1->currentRow(), data.ADODataSet1->recordCount() - 1);

    folder.exec(QStringLiteral("delete from 车辆"));
    // A plate that is not in the sheet. The question must then speak of 3 vehicles replacing 1,
    // and the final comparison fails if this one survives the import.
    folder.addVehicle(QStringLiteral("鲁C7"));
    TFimport window(data);
    int reloads = 0;
    window.onVehiclesReloaded = [&] { ++reloads; };
    window.show();
    QCOMPARE(window.ListBox1->count(), 30);
    QCOMPARE(window.ListBox1->item(0)->text(), QStringLiteral("车号"));
    // The import button is enabled only once a file has been chosen, and is disabled again after a
    // finished import, as checked further down.
    QVERIFY(!window.BitBtn2->isEnabled());
    answerer.clear();
    // Three dialogs in turn: the file choice, the question whether to replace, and the closing
    // message. The file dialog adds nothing to texts(), so two texts are expected.
    answerer.handle(choose(path + QStringLiteral(".xlsx"))).answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    window.BitBtn1->click();
    QVERIFY(window.BitBtn2->isEnabled());
    QVERIFY(window.Label1->text().startsWith(QStringLiteral("Excel文件名:")));
    window.BitBtn2->click();
    QCOMPARE(answerer.texts().size(), 2);
    QVERIFY(answerer.texts()[0].startsWith(QStringLiteral("用电子表格中的 3 辆车替换现有的 1 辆车？\n")));
    QVERIFY(answerer.texts()[1].startsWith(QStringLiteral("导入完成！\n车辆 3 辆。")));
    QVERIFY(!window.BitBtn2->isEnabled());
    QCOMPARE(storedRegister(folder), before);
    QCOMPARE(indexes(), indexesBefore);
    if (!folder.onServer()) {
        // SQLite answers with the single row ok when tables and indexes agree, which shows that
        // the rebuilt indexes match the new rows.
        QCOMPARE(folder.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
        // Counts the same plate once through the index and once by a full scan. SQLite refuses a
        // statement whose indexed by cannot be honoured, so the collation nocase must fit the
        // index.
        QCOMPARE(folder.scalar(QStringLiteral("select count(*) from 车辆 indexed by 车辆_车号 where 车号 = '鲁A12345' collate nocase")),
                 folder.scalar(QStringLiteral("select count(*) from 车辆 not indexed where 车号 = '鲁A12345' collate nocase")));
    }

    window.close();
    // One import must lead to exactly one reload notice, looked at after the window has closed;
    // the shared dataset then holds the three imported vehicles.
    QCOMPARE(reloads, 1);
    QCOMPARE(data.ADODataSet1->recordCount(), 3);
}

// Reads the written file back cell by cell, so mistakes that export and import might share, and
// that a round trip would hide, are seen here.
void ExchangeTest::exportedSheetHasTheRegisterLayout()
{
    TestFolder folder;
    addVehicles(folder);
    TData1 data(folder.dataLocation());
    const QString path = folder.file(QStringLiteral("out.xlsx"));
    VehicleSheet::write(*data.ADODataSet1, path);

    const auto reader = SheetReader::open(path);
    SheetRow row;
    QVERIFY(reader->nextRow(row));
    QCOMPARE(row.number, 1);
    QStringList heading;
    for (const QVariant& cell : row.cells)
        heading << cell.toString();
    QCOMPARE(heading, data.ADODataSet1->fieldNames());
    QVERIFY(reader->nextRow(row));
    QCOMPARE(row.number, 2);
    QCOMPARE(row.cell(0).toString(), QStringLiteral("鲁A00002")); // the dataset's plate order
    // Dates go out as text in the regional form and not as serial numbers, so the expected text
    // comes from the same RegionalDate.
    QCOMPARE(row.cell(7).toString(), RegionalDate::toText(QDate(1999, 12, 31)));
    QCOMPARE(row.cell(11).toString(), QStringLiteral(" "));
    // A field that was never filled gives a null cell, unlike the photo above, whose single space
    // has to be kept.
    QVERIFY(row.cell(2).isNull());
    // Index 26 is the 27th column, 报停; false is written as the word 否 and not left blank.
    QCOMPARE(row.cell(26).toString(), QStringLiteral("否"));
}

// Two ways for an export to end without a file: an empty register gives one message and no file
// dialog, and a rejected file dialog gives no message at all.
void ExchangeTest::exportRefusesAnEmptyRegisterAndHonoursCancel()
{
    TestFolder folder;
    TData1 data(folder.dataLocation());
    VehicleExport exporter(data, nullptr);
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    exporter.run();
    QCOMPARE(answerer.shown().size(), 1);
    QCOMPARE(answerer.shown()[0].text, QStringLiteral("无车辆记录！"));
    QCOMPARE(answerer.shown()[0].caption, QStringLiteral("出租车管理"));
    QCOMPARE(answerer.shown()[0].icon, QMessageBox::Information);

    folder.addVehicle(QStringLiteral("鲁A1"));
    // The vehicle was added behind the dataset's back, so it has to be closed and opened again to
    // see it. Otherwise the exporter would still find the register empty.
    data.ADODataSet1->close();
    data.ADODataSet1->open();
    answerer.clear();
    answerer.handle([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    exporter.run();
    QVERIFY(answerer.shown().isEmpty());
    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.xlsx")}), QStringList());
}

// Cancels an export half way over an existing file and checks that the old bytes are still there,
// so the old file may be replaced only after the new one is complete.
void ExchangeTest::cancelledExportKeepsTheExistingFile()
{
    TestFolder folder;
    addVehicles(folder);
    TData1 data(folder.dataLocation());
    const QString path = folder.file(QStringLiteral("old.xlsx"));
    writeSheet(path, {{QStringLiteral("旧文件")}});
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = old.readAll();
    old.close();

    // A progress function that returns false makes the writer throw Cancelled. Reports of 0 and 1
    // pass and 2 stops it, with three vehicles to write.
    QVERIFY_THROWS_EXCEPTION(Cancelled, VehicleSheet::write(*data.ADODataSet1, path, [](int done, int) { return done < 2; }));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), oldBytes);
    // Hidden files are listed too, so a leftover partial file whose name begins with a dot is also
    // found.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part")), QStringList());
}

// Lets another program read the export, so the file is held against the format itself and not just
// against this project's own reader.
void ExchangeTest::libreOfficeReadsTheExportWithItsChinese()
{
    if (soffice().isEmpty())
        QSKIP("LibreOffice (soffice) is not installed: install libreoffice-calc-nogui to run this check");
    TestFolder folder;
    addVehicles(folder);
    TData1 data(folder.dataLocation());
    const QString path = folder.file(QStringLiteral("车辆档案.xlsx"));
    VehicleSheet::write(*data.ADODataSet1, path);

    // The values after the filter name set the separator, the quote and the character set. The
    // checks below depend on commas and UTF-8.
    const QString csv = convert(path, QStringLiteral("csv"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"));
    QVERIFY2(!csv.isEmpty(), "LibreOffice did not convert the file");
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // trimmed() also takes off a carriage return left at the end of the first line.
    QCOMPARE(text.section(QLatin1Char('\n'), 0, 0).trimmed(), data.ADODataSet1->fieldNames().join(QLatin1Char(',')));
    QVERIFY(text.contains(QStringLiteral("鲁A12345,0001,济交运000123,附000456,桑塔纳")));
    QVERIFY(text.contains(QStringLiteral("济南市泉城路1号")));
}

// Turns an export into the older xls format with LibreOffice and imports that, which takes the
// reader through its other file format with the same data.
void ExchangeTest::xlsWrittenByLibreOfficeImports()
{
    if (soffice().isEmpty())
        QSKIP("LibreOffice (soffice) is not installed: install libreoffice-calc-nogui to run this check");
    TestFolder folder;
    addVehicles(folder);
    const QStringList before = storedRegister(folder);
    TData1 data(folder.dataLocation());
    const QString path = folder.file(QStringLiteral("register.xlsx"));
    VehicleSheet::write(*data.ADODataSet1, path);
    const QString xls = convert(path, QStringLiteral("xls"), QStringLiteral("xls"));
    QVERIFY2(!xls.isEmpty(), "LibreOffice did not convert the file");

    // Emptied first, so that the comparison can succeed only with rows that came out of the xls
    // file.
    folder.exec(QStringLiteral("delete from 车辆"));
    const auto rows = VehicleSheet::read(xls, *data.ADODataSet1);
    VehicleRegister::replaceAll(data.ADOConnection1, data.ADODataSet1->fieldNames(), rows, 2);
    // LibreOffice keeps a line break inside a cell as LF alone.
    QStringList expected = before;
    // replaceInStrings changes the list in place and returns it. Only the expected side is
    // altered, for the CRLF breaks in the RTF text.
    QCOMPARE(storedRegister(folder), expected.replaceInStrings(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Each row gives a sheet, heading first, and the plates that should be read from it. The headings
// are arbitrary words, because cells are matched to fields by position.
void ExchangeTest::rowsAndColumnsTaken_data()
{
    QTest::addColumn<QList<QStringList>>("sheet");
    QTest::addColumn<QStringList>("plates");
    const QStringList heading{QStringLiteral("任意"), QStringLiteral("标题")};
    // The entries are sheet rows 1 to 6. Row 5 has an empty first cell, so reading stops there
    // although its second cell is filled, and 鲁A6 in row 6 is not taken.
    QTest::newRow("row 5 with an empty first cell ends the data")
        << QList<QStringList>{heading, {"鲁A2", "2"}, {"鲁A3"}, {"鲁A4"}, {"", "5"}, {"鲁A6"}}
        << QStringList{"鲁A2", "鲁A3", "鲁A4"};
    QTest::newRow("fewer columns leave the others empty")
        << QList<QStringList>{heading, {"鲁A2", "0002", "营运"}} << QStringList{"鲁A2"};
    // Row 2 is taken even without a plate and gives an empty one. Row 4 then ends the data, so 鲁A5
    // in row 5 is left out.
    QTest::newRow("an empty row 2 is still taken")
        << QList<QStringList>{heading, {}, {"鲁A3"}, {}, {"鲁A5"}} << QStringList{"", "鲁A3"};
    // One plate and 29 empty cells fill the 30 fields; the ten cells after them have no field to
    // go to.
    QTest::newRow("columns past the last field are ignored")
        << QList<QStringList>{{}, QStringList{"鲁A2"} + QStringList(29, QString()) + QStringList(10, "多余")}
        << QStringList{"鲁A2"};
}

void ExchangeTest::rowsAndColumnsTaken()
{
    QFETCH(QList<QStringList>, sheet);
    QFETCH(QStringList, plates);
    TestFolder folder;
    TData1 data(folder.dataLocation());
    const Dataset& layout = *data.ADODataSet1;
    const QString path = folder.file(QStringLiteral("sheet.xlsx"));
    writeSheet(path, sheet);

    const auto rows = VehicleSheet::read(path, layout);
    QCOMPARE(rows.size(), plates.size());
    for (int r = 0; r < rows.size(); ++r) {
        // Each row read is as wide as the register, however many cells the sheet row had.
        QCOMPARE(rows[r].size(), layout.fieldCount());
        QCOMPARE(rows[r][0].toString(), plates[r]);
        // sheet[r + 1] skips the heading. For 鲁A2, 0002, 营运 the width is 3, so fields 1 and 2 are
        // compared with their cells and fields 3 to 29 must hold the values for missing cells.
        const qsizetype width = sheet[r + 1].size();
        for (int field = 1; field < layout.fieldCount(); ++field) {
            if (field < width && layout.fieldType(field) != Dataset::FieldType::Text)
                continue; // typed fields are covered by the round trip
            // value() gives an empty string past the end of the list, so short rows need no case
            // of their own.
            const QString text = sheet[r + 1].value(field);
            const bool yesNo = layout.fieldType(field) == Dataset::FieldType::Boolean;
            // Text is kept as it is. Without text a yes/no field becomes false, while any other
            // field becomes null and not an empty string.
            const QVariant expected = !text.isEmpty() ? QVariant(text) : yesNo ? QVariant(false) : QVariant();
            QCOMPARE(rows[r][field], expected);
        }
    }
}

// In the Gregorian calendar 1600 and 2000 have a 29 February while 1900 and 2100 do not. The last
// date is the end of the four-digit years; the first day of year 10000 is refused in another test.
void ExchangeTest::datesStoredAsTheCalendarHasThem_data()
{
    QTest::addColumn<QDate>("date");
    // Leap days and the turns of centuries, where a calendar's arithmetic goes wrong first.
    for (const QDate& date : {QDate(1000, 3, 1), QDate(1600, 2, 29), QDate(1899, 12, 31), QDate(1900, 2, 28),
                              QDate(1900, 3, 1), QDate(2000, 2, 29), QDate(2024, 1, 1), QDate(2100, 3, 1),
                              QDate(9999, 12, 31)})
        QTest::newRow(qPrintable(date.toString(Qt::ISODate))) << date;
}

// Imports one vehicle whose date is written as ISO text and reads the stored value back, without
// any window in between.
void ExchangeTest::datesStoredAsTheCalendarHasThem()
{
    QFETCH(QDate, date);
    TestFolder folder;
    TData1 data(folder.dataLocation());
    const QString path = folder.file(QStringLiteral("sheet.xlsx"));
    // 入户日期 is the eighth field.
    writeSheet(path, {{}, {"鲁A2", "", "", "", "", "", "", date.toString(Qt::ISODate)}});
    VehicleSheet::import(path, data.ADOConnection1, *data.ADODataSet1);
    const QVariant stored = folder.scalar(QStringLiteral("select 入户日期 from 车辆"));
    QCOMPARE(stored.toDate(), date);
    // In a data file the stored text itself must be the ISO form; a server may hand back a value
    // of another type, so only the date is compared there.
    if (!folder.onServer())
        QCOMPARE(stored.toString(), date.toString(Qt::ISODate));
}

// kind selects how the test spoils the file or stops the import, and message is a part of the text
// the clerk must see. The two wrong values are met only after the question, so the count that
// comes before it does not judge cell values.
void ExchangeTest::failedImportLeavesTheRegisterUntouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // Whether the sheet is found whole, so that the clerk is asked before it is stored.
    QTest::addColumn<bool>("asked");
    QTest::newRow("truncated file") << "truncated" << "导入出错!" << false;
    QTest::newRow("not a spreadsheet") << "text" << "不是电子表格文件" << false;
    QTest::newRow("a date that is none") << "wrong type" << "第 3 行第 8 列（H3，字段“入户日期”）：“明天”不是有效的日期" << true;
    QTest::newRow("yes/no that is neither") << "wrong yes/no" << "第 2 行第 27 列（AA2，字段“报停”）" << true;
    QTest::newRow("cancel") << "cancel" << "导入已取消" << false;
}

// Each way of failing must leave the same rows and the same data bytes, with a message that says
// nothing was changed. The test starts from a proper export and then spoils it according to kind;
// for cancel the file stays whole.
void ExchangeTest::failedImportLeavesTheRegisterUntouched()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(bool, asked);
    TestFolder folder;
    addVehicles(folder);
    TData1 data(folder.dataLocation());
    const QString path = folder.file(QStringLiteral("import.xlsx"));
    VehicleSheet::write(*data.ADODataSet1, path);
    if (kind == u"truncated") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // An xlsx file is a zip archive with its directory at the end, so keeping the first two
        // thirds cuts that directory off.
        QVERIFY(file.resize(file.size() * 2 / 3));
    } else if (kind == u"text") {
        QFile file(path);
        // Opening for writing alone empties the export first, so what remains is plain text under
        // an .xlsx name.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("车号,自编号\n");
    } else if (kind == u"wrong type") {
        QStringList bad{QStringLiteral("鲁A3")};
        // One plate, six empty cells and then the bad word put it at index 7, the eighth column,
        // H. The list is the third in the sheet, hence H3 in the message.
        bad << QStringList(6, QString()) << QStringLiteral("明天");
        writeSheet(path, {{}, {QStringLiteral("鲁A2")}, bad});
    } else if (kind == u"wrong yes/no") {
        // One plate and 25 empty cells put the bad word at index 26, column 27, which a
        // spreadsheet names AA.
        writeSheet(path, {{}, QStringList{QStringLiteral("鲁A2")} + QStringList(25, QString()) + QStringList{QStringLiteral("也许")}});
    }
    const QByteArray before = folder.dataBytes();
    const QStringList stored = storedRegister(folder);

    CancelOnShow canceller;
    if (kind == u"cancel")
        qApp->installEventFilter(&canceller);
    TFimport window(data);
    window.show();
    ModalAnswerer answerer;
    answerer.handle(choose(path));
    // The question has to be answered only if it appears. An answer queued for a box that never
    // opens would be used up by the next one.
    if (asked)
        answerer.answer(QMessageBox::Yes);
    answerer.answer(QMessageBox::Ok);
    window.BitBtn1->click();
    window.BitBtn2->click();
    qApp->removeEventFilter(&canceller);

    // The file dialog is not counted here, so a refusal before the question shows one box and a
    // failure after it shows two.
    QCOMPARE(answerer.shown().size(), asked ? 2 : 1);
    const ModalAnswerer::Shown& shown = answerer.shown().last();
    QVERIFY2(shown.text.contains(message), qPrintable(shown.text));
    QVERIFY(shown.text.contains(QStringLiteral("车辆档案未作任何改动")));
    QCOMPARE(shown.caption, QStringLiteral("导入"));
    QCOMPARE(storedRegister(folder), stored);
    QCOMPARE(folder.dataBytes(), before);
    QCOMPARE(data.ADODataSet1->recordCount(), 3);
}

// Stops the import while the new rows are being stored, after the old ones were deleted, and
// expects the old vehicles back as if nothing had happened.
void ExchangeTest::cancelWhileWritingUndoesTheDeletion()
{
    TestFolder folder;
    addVehicles(folder);
    const QStringList stored = storedRegister(folder);
    TData1 data(folder.dataLocation());
    const VehicleSheet::Rows rows(5, QVector<QVariant>{QStringLiteral("鲁Z1")});
    // Five rows are offered and the progress function returns false at 3, so the cancel falls in
    // the middle of the rows and not at either end.
    QVERIFY_THROWS_EXCEPTION(Cancelled, VehicleRegister::replaceAll(data.ADOConnection1, {QStringLiteral("车号")}, rows, 2,
                                                                    [](int done, int) { return done < 3; }));
    QCOMPARE(storedRegister(folder), stored);
}

void ExchangeTest::importAsksWithTheCountsAndKeepsACopy_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("enter"); // answered with Enter: the default, 否
    QTest::newRow("no changes nothing") << false << false;
    QTest::newRow("Enter changes nothing") << false << true;
    QTest::newRow("yes keeps a copy, then replaces") << true << false;
}

// Follows the question to each of its ends. No and Enter must leave rows and bytes alone and keep
// no copy; Yes must store the two new vehicles and, for a data file, leave one copy of the old
// three.
void ExchangeTest::importAsksWithTheCountsAndKeepsACopy()
{
    QFETCH(bool, yes);
    QFETCH(bool, enter);
    TestFolder folder;
    addVehicles(folder);
    TData1 data(folder.dataLocation());
    const QString path = folder.file(QStringLiteral("import.xlsx"));
    writeSheet(path, {{QStringLiteral("车号")}, {QStringLiteral("鲁Z1")}, {QStringLiteral("鲁Z2")}});
    const QStringList stored = storedRegister(folder);
    const QByteArray before = folder.dataBytes();

    TFimport window(data);
    window.show();
    ModalAnswerer answerer;
    answerer.handle(choose(path));
    // Sends the key to the box itself without naming a button, so whichever button is the default
    // gets pressed.
    if (enter)
        answerer.handle([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
    else
        answerer.answer(yes ? QMessageBox::Yes : QMessageBox::No);
    if (yes)
        answerer.answer(QMessageBox::Ok);
    window.BitBtn1->click();
    window.BitBtn2->click();

    // No answer may be left over, which shows that every expected dialog did open.
    QCOMPARE(answerer.pending(), 0);
    const ModalAnswerer::Shown& question = answerer.shown().first();
    // For a data file the question names the copy that will be made. Only the fixed start of its
    // name, up to data-, is compared.
    const QString keptLine = folder.onServer() ? QStringLiteral("数据库服务器上的现有数据不另存副本")
                                               : QStringLiteral("现有数据先另存为“") + QDir::toNativeSeparators(folder.file(QStringLiteral("备份/data-")));
    QVERIFY2(question.text.startsWith(QStringLiteral("用电子表格中的 2 辆车替换现有的 3 辆车？\n") + keptLine),
             qPrintable(question.text));
    QCOMPARE(question.caption, QStringLiteral("导入"));
    QCOMPARE(question.icon, QMessageBox::Question);
    QCOMPARE(question.buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
    // The folder need not exist: listing a missing folder gives an empty list, which is what the
    // No branch expects.
    const QStringList copies = QDir(folder.file(QStringLiteral("备份"))).entryList(QDir::Files);
    if (!yes) {
        QCOMPARE(answerer.shown().size(), 1);
        QCOMPARE(storedRegister(folder), stored);
        QCOMPARE(folder.dataBytes(), before);
        QCOMPARE(copies, QStringList());
        return;
    }
    QCOMPARE(answerer.shown().size(), 2);
    const QString done = answerer.shown().last().text;
    QVERIFY2(done.startsWith(QStringLiteral("导入完成！\n车辆 2 辆。")), qPrintable(done));
    QCOMPARE(data.ADODataSet1->recordCount(), 2);
    if (folder.onServer())
        return;
    // The copy holds the register as it was before.
    QCOMPARE(copies.size(), 1);
    QVERIFY(done.contains(copies.first()));
    const QString name = QStringLiteral("kept");
    {
        // The inner block again closes the handle before its connection is removed. The count of 3
        // shows that the copy was made before the rows were replaced.
        const QSqlDatabase kept = Sql::openExisting(folder.file(QStringLiteral("备份/")) + copies.first(), name, true);
        QCOMPARE(Sql::scalar(kept, QStringLiteral("select count(*) from 车辆")).toInt(), 3);
    }
    QSqlDatabase::removeDatabase(name);
}

// With the register in use elsewhere the import must stop before its question: one warning box,
// the same rows and no backup folder.
void ExchangeTest::importRefusedWhileAnotherTaxiHasTheRegister()
{
    TestFolder folder;
    addVehicles(folder);
    TData1 data(folder.dataLocation());
    const QString path = folder.file(QStringLiteral("import.xlsx"));
    writeSheet(path, {{QStringLiteral("车号")}, {QStringLiteral("鲁Z1")}});
    const QStringList stored = storedRegister(folder);
    // On the file another process holds its lock; on the server another session of the program.
    std::optional<RegisterHolder> taxi;
    const QString session = QStringLiteral("other-taxi");
    if (folder.onServer()) {
        QUrl url(folder.dataLocation());
        QUrlQuery query(url);
        // The second session is given the application name taxi, so that it passes for another
        // running copy of the program.
        query.addQueryItem(QStringLiteral("application_name"), QStringLiteral("taxi"));
        url.setQuery(query);
        Sql::openServer(url.toString(), session);
    } else {
        taxi.emplace(folder.dataFile());
        QVERIFY(taxi->holding());
    }

    TFimport window(data);
    window.show();
    ModalAnswerer answerer;
    answerer.handle(choose(path)).answer(QMessageBox::Ok);
    window.BitBtn1->click();
    window.BitBtn2->click();
    if (folder.onServer()) {
        // The argument false fetches the connection without opening it. The handle is a temporary,
        // so none is left when the connection is removed on the next line.
        QSqlDatabase::database(session, false).close();
        QSqlDatabase::removeDatabase(session);
    }

    QCOMPARE(answerer.shown().size(), 1);
    QVERIFY2(answerer.shown()[0].text.startsWith(QStringLiteral("出租车管理程序正在使用这些数据")),
             qPrintable(answerer.shown()[0].text));
    QCOMPARE(answerer.shown()[0].icon, QMessageBox::Warning);
    QCOMPARE(storedRegister(folder), stored);
    QVERIFY(!QDir(folder.file(QStringLiteral("备份"))).exists());
}

// The parts are described as a piece repeated many times, so a small archive can unpack into an
// enormous sheet.
void ExchangeTest::hostileSheetIsRefusedBeforeTheQuestion_data()
{
    QTest::addColumn<QList<CraftedPart>>("parts");
    QTest::addColumn<QString>("message");
    const QByteArray vehicle = "<row><c t=\"inlineStr\"><is><t>鲁A10001</t></is></c></row>";
    QTest::newRow("20 million rows") << QList<CraftedPart>{craftedSheet({}, vehicle, 20000000)}
                                     << QStringLiteral("工作表超过 Excel 的 1048576 行");
    // Each of these rows claims to be row 2, so the row number never grows. The limit holds only
    // if the rows themselves are counted as well.
    QTest::newRow("20 million rows of one number")
        << QList<CraftedPart>{craftedSheet({}, "<row r=\"2\"><c t=\"inlineStr\"><is><t>鲁A10001</t></is></c></row>", 20000000)}
        << QStringLiteral("工作表超过 Excel 的 1048576 行");
    // 1024 blanks repeated 2 * 1024 * 1024 times make 2,147,483,648 bytes within a single row. The
    // row limit cannot catch that, so the compression ratio has to.
    QTest::newRow("a row of 2 GB of blanks")
        << QList<CraftedPart>{craftedSheet("<row><c t=\"inlineStr\"><is><t>鲁A10001</t></is></c>", QByteArray(1024, ' '),
                                           2 * 1024 * 1024, "</row>")}
        << QStringLiteral("压缩比超过 200 倍");
}

// A sheet made to inflate far past anything a register holds is refused by the count before the
// question, within seconds, with the limit it passed; nothing is kept aside or written.
void ExchangeTest::hostileSheetIsRefusedBeforeTheQuestion()
{
    QFETCH(QList<CraftedPart>, parts);
    QFETCH(QString, message);
    TestFolder folder;
    addVehicles(folder);
    TData1 data(folder.dataLocation());
    const QString path = folder.file(QStringLiteral("bomb.xlsx"));
    QVERIFY(writeCraftedWorkbook(path, parts));
    // 8 << 20 is 8,388,608 bytes, 8 MiB; the shift binds more tightly than the comparison.
    QVERIFY2(QFileInfo(path).size() < 8 << 20, "the fixture stays small");
    const QStringList stored = storedRegister(folder);
    const QByteArray before = folder.dataBytes();

    TFimport window(data);
    window.show();
    ModalAnswerer answerer;
    answerer.handle(choose(path)).answer(QMessageBox::Ok);
    window.BitBtn1->click();
    QElapsedTimer clock;
    // Started after the file has been chosen, so only the import click is timed.
    clock.start();
    window.BitBtn2->click();
    const qint64 ms = clock.elapsed();
    qInfo("refused after %lld ms", ms);

    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.shown().size(), 1);
    const QString shown = answerer.shown().first().text;
    QVERIFY2(shown.contains(message), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("车辆档案未作任何改动")), qPrintable(shown));
    QCOMPARE(storedRegister(folder), stored);
    QCOMPARE(folder.dataBytes(), before);
    QVERIFY(!QDir(folder.file(QStringLiteral("备份"))).exists());
    // A guard against the minutes it once took, not a measure: the seconds are in hostile-files.md.
    QVERIFY2(ms < 30000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
}

// Sheet rows run from 2 to rows + 1. With 6 rows and a gap at 5, rows 2, 3 and 4 count, which
// makes 3; with 3 rows and a gap at 2, rows 2 to 4 all count.
void ExchangeTest::sheetCountIsWhatTheImportStores_data()
{
    QTest::addColumn<int>("rows");     // sheet rows after the heading
    QTest::addColumn<int>("gapAt");    // sheet row whose first cell is empty; 0: none
    QTest::addColumn<int>("expected");
    QTest::newRow("every row") << 4 << 0 << 4;
    QTest::newRow("row 5 empty ends the data") << 6 << 5 << 3;
    QTest::newRow("row 2 is always taken") << 3 << 2 << 3;
}

// The question quotes the count before anything is stored, so counting and importing must follow
// the same rules on where the data ends.
void ExchangeTest::sheetCountIsWhatTheImportStores()
{
    QFETCH(int, rows);
    QFETCH(int, gapAt);
    QFETCH(int, expected);
    TestFolder folder;
    TData1 data(folder.dataLocation());
    const QString path = folder.file(QStringLiteral("count.xlsx"));
    QList<QStringList> sheet{{QStringLiteral("车号"), QStringLiteral("自编号")}};
    // The loop variable is the sheet row itself, which lets it be compared with gapAt directly.
    // The second cell stays filled even where the first is empty.
    for (int row = 2; row < rows + 2; ++row)
        sheet << QStringList{row == gapAt ? QString() : QStringLiteral("鲁Z%1").arg(row), QString::number(row)};
    writeSheet(path, sheet);

    QCOMPARE(VehicleSheet::count(path, *data.ADODataSet1), expected);
    VehicleSheet::import(path, data.ADOConnection1, *data.ADODataSet1);
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from 车辆")).toInt(), expected);
}

void ExchangeTest::progressIsFinishedOnlyAtTheEnd_data()
{
    QTest::addColumn<int>("expected");
    QTest::newRow("the sheet declares fewer rows than it holds") << 2;
    QTest::newRow("the sheet declares none") << 0;
    QTest::newRow("the sheet declares its rows") << 5;
}

// Progress may reach its total only with the last report, whatever the sheet declares. A
// QProgressDialog by default resets itself on reaching its maximum, so an early full report would
// end it while work goes on. Both storing and counting are checked.
void ExchangeTest::progressIsFinishedOnlyAtTheEnd()
{
    QFETCH(int, expected);
    TestFolder folder;
    TData1 data(folder.dataLocation());
    int left = 5;
    // Hands out five vehicles for sheet rows 2 to 6. The sixth call still fills in its arguments
    // but returns false, which ends the rows.
    const VehicleRegister::RowSource next = [&](QVector<QVariant>& values, int& sheetRow) {
        values = {QStringLiteral("鲁Z%1").arg(left)};
        sheetRow = 7 - left;
        return left-- > 0;
    };
    QList<QPair<int, int>> reports;
    const Progress record = [&](int done, int total) {
        reports << qMakePair(done, total);
        return true;
    };
    // The last report must be 5 of 5. Earlier ones may have a total of 0, meaning not known, or
    // must stay below their total; with 2 rows declared, a report of 2 of 2 would fail.
    const auto finishedOnlyAtTheEnd = [&] {
        QCOMPARE(reports.last(), qMakePair(5, 5));
        for (qsizetype i = 0; i + 1 < reports.size(); ++i) {
            const auto [done, total] = reports[i];
            QVERIFY2(total == 0 || done < total, qPrintable(QStringLiteral("%1 / %2 before the end").arg(done).arg(total)));
        }
    };
    VehicleRegister::replaceAll(data.ADOConnection1, {QStringLiteral("车号")}, next, expected, record);
    finishedOnlyAtTheEnd();

    // The count before the question, on a sheet whose dimension declares `expected` vehicles.
    reports.clear();
    const QString path = folder.file(QStringLiteral("declared.xlsx"));
    // The heading takes a row too: for 2 declared vehicles the range is A1:A3. For 0 the element
    // is left out altogether.
    const QByteArray dimension = expected ? "<dimension ref=\"A1:A" + QByteArray::number(expected + 1) + "\"/>" : QByteArray();
    QVERIFY(writeCraftedWorkbook(
        path, {{QStringLiteral("xl/worksheets/sheet1.xml"),
                "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + dimension + "<sheetData><row/>",
                "<row><c t=\"inlineStr\"><is><t>鲁Z1</t></is></c></row>", 5, "</sheetData></worksheet>"}}));
    QCOMPARE(VehicleSheet::count(path, *data.ADODataSet1, record), 5);
    finishedOnlyAtTheEnd();
}

// Covers both ways of storing the rows, since running out of room can strike on either.
void ExchangeTest::fullDiskDuringImportSaysSoInChinese_data()
{
    // The register's indexes are dropped and built after the rows, unless another statement of
    // the connection is part way through its rows: the engine cannot drop them then.
    QTest::addColumn<bool>("reading");
    QTest::newRow("indexes built after the rows") << false;
    QTest::newRow("indexes kept, a statement reading") << true;
}

// The engine's own English must not be all the clerk reads when the disk fills during an import.
void ExchangeTest::fullDiskDuringImportSaysSoInChinese()
{
    SKIP_ON_SERVER();
    QFETCH(bool, reading);
    TestFolder folder;
    addVehicles(folder);
    const QStringList stored = storedRegister(folder);
    TData1 data(folder.dataLocation());
    QSqlQuery pages(data.ADOConnection1);
    QVERIFY(pages.exec(QStringLiteral("pragma page_count")) && pages.next());
    // Setting the largest page count to the present one stops the file from growing, so SQLite
    // reports a full disk. The limit belongs to the connection, so it must be set on the one the
    // import uses.
    QVERIFY(pages.exec(QStringLiteral("pragma max_page_count = %1").arg(pages.value(0).toInt())));
    pages.finish();
    QSqlQuery plates(data.ADOConnection1);
    // Fetches only the first of three plates and so leaves the statement part way. The query is
    // declared outside the condition because it must still be alive during the import.
    if (reading)
        QVERIFY(plates.exec(QStringLiteral("select 车号 from 车辆")) && plates.next());
    // 2000 rows of 500 characters at three UTF-8 bytes each come to about 3 MB, far more than the
    // deletion of three vehicles can free.
    const VehicleSheet::Rows rows(2000, QVector<QVariant>{QStringLiteral("鲁Z1"), QString(500, QChar(u'满'))});
    try {
        VehicleRegister::replaceAll(data.ADOConnection1, {QStringLiteral("车号"), QStringLiteral("备注")}, rows, 2);
        QFAIL("the import went on past a full disk");
    } catch (const DatabaseError& error) {
        // The message must begin by saying where it stopped, with 第, and name the full disk in
        // Chinese.
        QVERIFY2(error.text().startsWith(QStringLiteral("第 ")) && error.text().contains(QStringLiteral("磁盘已满")),
                 qPrintable(error.text()));
    }
    // Besides the message, the deletion and the rows stored before the failure must have been
    // undone.
    QCOMPARE(storedRegister(folder), stored);
}

void ExchangeTest::cellsNoFieldCanHoldAreRefused_data()
{
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<int>("type");
    const int number = int(Dataset::FieldType::Number), integer = int(Dataset::FieldType::Integer),
              date = int(Dataset::FieldType::Date);
    QTest::newRow("infinite number") << QVariant(qInf()) << number;
    QTest::newRow("NaN") << QVariant(qQNaN()) << number;
    QTest::newRow("inf as text") << QVariant(QStringLiteral("inf")) << number;
    QTest::newRow("infinite integer") << QVariant(-qInf()) << integer;
    // A signed 64-bit integer ends near 9.22e18, so 1e19 does not fit, although a double holds it
    // easily.
    QTest::newRow("integer beyond 64 bits") << QVariant(1e19) << integer;
    QTest::newRow("date serial beyond any calendar") << QVariant(1e300) << date;
    QTest::newRow("five-digit year") << QVariant(QDate(10000, 1, 1)) << date;
    // Spreadsheet serials count days from about 1900, and 9999-12-31 is 2958465. So 3000000 lies
    // some 113 years later, past the four-digit years.
    QTest::newRow("serial of a five-digit year") << QVariant(3000000.0) << date;
}

// Such cells must raise an error. Converting them silently would put a wrong number or date into
// the register.
void ExchangeTest::cellsNoFieldCanHoldAreRefused()
{
    QFETCH(QVariant, cell);
    QFETCH(int, type);
    QVERIFY_THROWS_EXCEPTION(AppError, CellConversion::toField(cell, Dataset::FieldType(type)));
}

void ExchangeTest::dateWithoutTextIsAnEmptyTextField()
{
    // Such a date shows as no text; the field is then empty, as for an empty cell.
    const QDate far = QDate::fromJulianDay(Q_INT64_C(1) << 40);
    QVERIFY(RegionalDate::toText(far).isEmpty());
    QCOMPARE(CellConversion::toField(far, Dataset::FieldType::Text), QVariant());
}

// The locales differ in the order of day, month and year, in padding, in the length of the year
// and in the digits themselves, which are the things a learned date form could get wrong.
void ExchangeTest::sheetConverterAgreesWithTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("Chinese, year first") << QLocale(QLocale::Chinese, QLocale::China);
    QTest::newRow("German, day first, padded") << QLocale(QLocale::German, QLocale::Germany);
    QTest::newRow("American, two-digit year") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("Arabic digits") << QLocale(QLocale::Arabic, QLocale::Egypt);
    QTest::newRow("no locale chosen") << QLocale::c();
}

// A sheet's converter learns the regional date form once; its texts and the dates it reads back
// are those of the conversion that asks the locale each time, including years it cannot write
// as plain digits and texts in other forms.
void ExchangeTest::sheetConverterAgreesWithTheLocale()
{
    QFETCH(QLocale, locale);
    // A default-constructed QLocale is a copy of the current default, kept so that it can be put
    // back at the end for the tests that follow.
    const QLocale before;
    QLocale::setDefault(locale);
    // Must be made after setDefault, because it takes in the date form when it is built and would
    // otherwise hold that of the earlier locale.
    const CellConversion::Converter converter;
    const auto date = Dataset::FieldType::Date;
    // The years 987 and 1 have fewer than four digits, and 1999 and 2005 fall in different
    // centuries when only two digits are written.
    for (const QDate& day : {QDate(2005, 3, 1), QDate(2033, 11, 22), QDate(1999, 12, 31), QDate(987, 6, 5), QDate(1, 1, 1)}) {
        const QString text = CellConversion::toText(day, date);
        QCOMPARE(converter.toText(day, date), text);
        QCOMPARE(converter.toField(text, date), CellConversion::toField(text, date));
    }
    // The texts mix padded and unpadded forms, orders that fit only some of the locales,
    // surrounding spaces, and days that do not exist, such as 30 and 31 February.
    for (const QString& text : {QStringLiteral("2005-03-01"), QStringLiteral("2005/3/1"), QStringLiteral(" 01.03.2005 "),
                                QStringLiteral("3/1/05"), QStringLiteral("1.3.2005"), QStringLiteral("2005/03/01"), QStringLiteral("2005/2/30"), QStringLiteral("31.02.2005")}) {
        // Both conversions run with their errors caught. A refusal leaves the value null and fills
        // the error text, so the two must agree on whether to refuse as well as on the result and
        // the wording.
        QVariant expected, got;
        QString expectedError, gotError;
        try {
            expected = CellConversion::toField(text, date);
        } catch (const AppError& e) {
            expectedError = e.text();
        }
        try {
            got = converter.toField(text, date);
        } catch (const AppError& e) {
            gotError = e.text();
        }
        QCOMPARE(got, expected);
        QCOMPARE(gotError, expectedError);
    }
    QLocale::setDefault(before);
}

// Supplies main with a QApplication, which the windows and dialogs need. The class is declared in
// this source file, so its generated meta-object code has to be included below.
QTEST_MAIN(ExchangeTest)
#include "tst_exchange.moc"
