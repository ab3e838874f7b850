// SPDX-License-Identifier: GPL-2.0-or-later
#include "chinesefonts.h"
#include "dataset.h"
#include "dateformat.h"
#include "pdftext.h"
#include "printing.h"
#include "report.h"
#include "sql.h"
#include "testfolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// The templates shipped beside the program, filled as the windows fill them and printed to PDF.
// Run with TAXI_PRINT_TO_PDF set to a folder to keep the PDFs for a look.
class TestReportTemplates : public QObject {
    Q_OBJECT
private slots:
    // The data is written once and shared by all the tests, which just read it. There is no init()
    // to restore anything between them.
    void initTestCase();
    void cleanupTestCase();
    void receipt();
    void archiveOfCurrentVehicle();
    void lists_data();
    void lists();

private:
    // The returned dataset stays owned by m_datasets, so callers must not delete it.
    Dataset* open(const QString& name, const QString& statement);
    // Gives the text of the printed PDF, or an empty string when printing fails.
    QString printed(Report& report, const QString& documentName);
    static QString path(const QString& file) { return QStringLiteral(TEMPLATES "/") + file; }

    QTemporaryDir m_out;
    std::unique_ptr<TestFolder> m_folder;
    QSqlDatabase m_db;
    // Holds pointers, so a dataset already handed to a report stays where it is when the vector
    // grows.
    std::vector<std::unique_ptr<Dataset>> m_datasets;
};

void TestReportTemplates::initTestCase()
{
    ChineseFonts::install();
    // A folder chosen by the user is kept. Otherwise the PDFs go to the temporary folder, which is
    // deleted at the end.
    if (qEnvironmentVariableIsEmpty("TAXI_PRINT_TO_PDF"))
        qputenv("TAXI_PRINT_TO_PDF", m_out.path().toLocal8Bit());
    m_folder = std::make_unique<TestFolder>();
    // The one vehicle with its details filled in. The archive test looks for these values in
    // print.
    m_folder->addVehicle(QStringLiteral("粤A12345"), QStringLiteral("018"),
                         {{QStringLiteral("车主姓名"), QStringLiteral("张伟")},
                          {QStringLiteral("品牌"), QStringLiteral("桑塔纳")},
                          {QStringLiteral("入户日期"), QStringLiteral("2003-06-01")},
                          {QStringLiteral("下次年审"), QStringLiteral("2005-06-01")},
                          {QStringLiteral("安全情况"), QStringLiteral("2004年无事故。")},
                          {QStringLiteral("报停"), 1}});
    // 40 more vehicles, 粤B00001 to 粤B00040, bring the list to 41 rows, enough to need a second
    // page.
    for (int i = 1; i <= 40; ++i)
        m_folder->addVehicle(QStringLiteral("粤B%1").arg(i, 5, 10, QLatin1Char('0')), QString::number(100 + i),
                             {{QStringLiteral("车主姓名"), QStringLiteral("车主%1").arg(i)}});
    m_folder->exec(QStringLiteral("insert into 驾驶员 (车号, 驾驶员, 性别, 驾证初领日期, 身份证号) values "
                                  "('粤A12345', '李强', '男', '1998-04-02', '440101197001011234'), "
                                  "('粤A12345', '王芳', '女', '2001-09-15', '440101198002022345')"));
    // The two amounts add up to 350 + 1250.5 = 1600.5, the total that the fee list is given as
    // text.
    m_folder->exec(QStringLiteral("insert into 买费 (车号, 起计日, 止计日, 金额, 费别, 缴费日期) values "
                                  "('粤A12345', '2005-03-01', '2005-03-31', 350, '规费', '2005-03-15'), "
                                  "('粤B00001', '2005-03-01', '2005-05-31', 1250.5, '保险费', '2005-03-15')"));
    // The connection needs a database file that already exists, so it comes after the folder.
    m_db = Sql::openExisting(m_folder->dataFile(), QStringLiteral("templates"));
}

// Undoes the setup from the inside out: datasets, connection, then the folder with the file.
void TestReportTemplates::cleanupTestCase()
{
    m_datasets.clear();
    m_db.close();
    // removeDatabase() warns when a handle to the connection still exists, and this member is one,
    // so it is emptied first.
    m_db = {};
    QSqlDatabase::removeDatabase(QStringLiteral("templates"));
    m_folder.reset();
}

// Every call adds a dataset that stays open until cleanupTestCase(), so a report can read it at
// any time during its test.
Dataset* TestReportTemplates::open(const QString& name, const QString& statement)
{
    m_datasets.push_back(std::make_unique<Dataset>(name));
    Dataset* dataset = m_datasets.back().get();
    dataset->setConnection(m_db);
    dataset->setCommandText(statement);
    dataset->open();
    return dataset;
}

QString TestReportTemplates::printed(Report& report, const QString& documentName)
{
    // The path is worked out from the same folder and document name that print() uses. If the two
    // rules differed, the text would be read from the wrong file.
    const QString pdf = Printing::pdfPathFor(qEnvironmentVariable("TAXI_PRINT_TO_PDF"), documentName);
    // The empty text makes the callers' searches for expected words fail, so a failed print does
    // not pass unseen.
    if (!report.print(documentName))
        return {};
    return pdfText(pdf);
}

// The receipt has no dataset: its labels stand in the template, and its values are added line by
// line to named objects.
void TestReportTemplates::receipt()
{
    Report report;
    report.load(path(QStringLiteral("dypj.frf")));
    const QStringList labels = {u"Memo1"_qs, u"Memo2"_qs, u"Memo4"_qs, u"Memo6"_qs, u"Memo8"_qs, u"Memo10"_qs,
                                u"Memo12"_qs};
    for (const QString& name : labels)
        QVERIFY2(!report.text(name).isEmpty(), qPrintable(name));
    const QStringList values = {u"Memo3"_qs, u"Memo5"_qs, u"Memo7"_qs, u"Memo9"_qs, u"Memo11"_qs, u"Memo13"_qs,
                                u"Memo14"_qs, u"Memo15"_qs, u"Memo16"_qs};
    // Values must start empty, because addLine() appends: a sample text left in the template would
    // be printed above the real one.
    for (const QString& name : values)
        QVERIFY2(report.text(name).isEmpty(), qPrintable(name));
    // prepare() succeeds with no dataset set. The size is that of the form itself, wide and low,
    // not of a standard sheet.
    QCOMPARE(report.prepare().first().size, QSizeF(241, 93));

    report.addLine(u"Memo9"_qs, u"2005年03月15日"_qs);
    report.addLine(u"Memo3"_qs, u"粤A12345"_qs);
    report.addLine(u"Memo5"_qs, u"￥350元"_qs);
    report.addLine(u"Memo7"_qs, u"规费 (2005年03月01日 至 2005年03月31日)"_qs);
    // The number is added alone, yet the text searched for below includes 收据号：, which the template
    // prints before it.
    report.addLine(u"Memo16"_qs, u"2005-000042"_qs);
    report.addLine(u"Memo11"_qs, u"叁佰伍拾零元整"_qs);
    report.addLine(u"Memo13"_qs, u"顺达出租汽车公司"_qs);
    report.addLine(u"Memo14"_qs, u"温馨提示：请注意按时年审、二级维护及车辆投保"_qs);
    const QString text = printed(report, u"收据 粤A12345"_qs);
    for (const QString& expected : {u"交款车号："_qs, u"收费事由："_qs, u"金额大写："_qs, u"开票日期："_qs,
                                    u"2005年03月15日"_qs, u"粤A12345"_qs, u"￥350元"_qs,
                                    u"规费 (2005年03月01日 至 2005年03月31日)"_qs, u"收据号： 2005-000042"_qs,
                                    u"叁佰伍拾零元整"_qs, u"收款单位(盖章):"_qs, u"顺达出租汽车公司"_qs,
                                    u"温馨提示：请注意按时年审、二级维护及车辆投保"_qs})
        QVERIFY2(text.contains(expected), qPrintable(expected + u"\n"_qs + text));
}

void TestReportTemplates::archiveOfCurrentVehicle()
{
    // The date format is shared by the whole program, so each test that looks for dates sets it
    // first.
    ShortDate::setFormat(u"YYYY-MM-DD"_qs);
    Dataset* vehicles = open(u"ADODataSet1"_qs, u"select * from 车辆"_qs);
    // The report prints the record the dataset stands on, so the vehicle has to be found before
    // preparing.
    QVERIFY(vehicles->locate(u"车号"_qs, u"粤A12345"_qs));
    Report report;
    report.load(path(u"car.frf"_qs));
    report.setDataset(u"ADODataSet1"_qs, vehicles);
    // One page although the dataset has 41 rows: the archive does not run through them. The last
    // check, that 粤B00001 is absent, confirms it.
    QCOMPARE(report.prepare().size(), 1);
    const QString text = printed(report, u"车辆档案 粤A12345"_qs);
    for (const QString& expected : {u"车 辆 档 案"_qs, u"车号：粤A12345"_qs, u"张伟"_qs, u"桑塔纳"_qs, u"2003-06-01"_qs,
                                    u"2005-06-01"_qs, u"2004年无事故。"_qs, u"018"_qs})
        QVERIFY2(text.contains(expected), qPrintable(expected + u"\n"_qs + text));
    QVERIFY(!text.contains(u"粤B00001"_qs));
}

// The dataset column must be the name used inside the template, as the report finds its data by
// that name.
void TestReportTemplates::lists_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariantMap>("objects"); // named objects set as their windows set them
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("pages");
    QTest::newRow("drivers") << u"drivers.frf"_qs << u"drivers"_qs
                             << u"select * from 驾驶员 where 车号 = '粤A12345'"_qs
                             << QVariantMap{{u"Memo19"_qs, u"粤A12345的驾驶员"_qs}}
                             << QStringList{u"粤A12345的驾驶员"_qs, u"李强"_qs, u"王芳"_qs, u"1998-04-02"_qs,
                                            u"共 2 人"_qs}
                             << 1;
    // 41 vehicles overflow two landscape pages.
    QTest::newRow("overview") << u"hzb.frf"_qs << u"ADODataSet1"_qs << u"select * from 车辆"_qs << QVariantMap{}
                              << QStringList{u"车辆一览表"_qs, u"粤A12345"_qs, u"车主40"_qs, u"共 41 辆"_qs, u"是"_qs}
                              << 2;
    // The totals are set as plain text and are not summed by the template. The 1250.5 and 保险费 come
    // from a row of the table.
    QTest::newRow("fees") << u"today.frf"_qs << u"ADOQuery1"_qs << u"select * from 买费"_qs
                          << QVariantMap{{u"Memo13"_qs, u"2005-03-15收费记录"_qs},
                                         {u"Memo14"_qs, u"总计:1600.5元"_qs},
                                         {u"Memo15"_qs, u"记录数:2"_qs},
                                         {u"Memo16"_qs, u"各项收费总计:1600.5元"_qs}}
                          << QStringList{u"2005-03-15收费记录"_qs, u"1250.5"_qs, u"保险费"_qs, u"总计:1600.5元"_qs,
                                         u"记录数:2"_qs, u"各项收费总计:1600.5元"_qs}
                          << 1;
}

void TestReportTemplates::lists()
{
    QFETCH(QString, file);
    QFETCH(QString, dataset);
    QFETCH(QString, statement);
    QFETCH(QVariantMap, objects);
    QFETCH(QStringList, expected);
    QFETCH(int, pages);
    ShortDate::setFormat(u"YYYY-MM-DD"_qs);
    Report report;
    report.load(path(file));
    // One name serves for both the dataset and its place in the report. The dataset is already
    // open when the report gets it.
    report.setDataset(dataset, open(dataset, statement));
    for (auto it = objects.begin(); it != objects.end(); ++it)
        report.setText(it.key(), it.value().toString());
    // Counts the pages before printing, so a wrong page break is told apart from missing text.
    QCOMPARE(report.prepare().size(), pages);
    // hzb.frf is printed as "hzb", so each template gets a PDF of its own in the folder.
    const QString text = printed(report, QFileInfo(file).baseName());
    for (const QString& e : expected)
        QVERIFY2(text.contains(e), qPrintable(e + u"\n"_qs + text));
}

// The application object this creates must exist before fonts are installed and pages are painted.
QTEST_MAIN(TestReportTemplates)
#include "tst_reporttemplates.moc"
