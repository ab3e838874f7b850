// SPDX-License-Identifier: GPL-2.0-or-later
#include "chinesefonts.h"
#include "guardedapplication.h"
#include "pdftext.h"
#include "printouts.h"
#include "programfixture.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Prints vehicle archives, a drivers list and the register overview into PDF files and checks the
// text found in them. init stores three vehicles, a test adds what else it needs, and open() then
// loads the data and builds the printouts on it. Previews are modal, so their export is planned on
// a ModalAnswerer before the print call. Afterwards pending() must be 0, which shows that the
// planned dialogs really came.
class TestPrintouts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void archiveOfTheCurrentVehicle();
    void allArchivesOneAfterAnother_data();
    void allArchivesOneAfterAnother();
    void driversListTitledWithThePlate();
    void overviewListsTheRegister();

private:
    // Call it after the test's rows are stored and before m_printouts is used; until then that
    // pointer is null.
    TData1& open();
    QString pdf(const QString& name) const { return m_out.filePath(name + QStringLiteral(".pdf")); }
    QString currentPlate() const { return m_fixture->data->ADODataSet1->fieldValue(QStringLiteral("车号")).toString(); }

    std::unique_ptr<ProgramFixture> m_fixture;
    std::unique_ptr<VehiclePrintouts> m_printouts;
    QTemporaryDir m_out;
};

void TestPrintouts::initTestCase()
{
    // Done once, before anything is printed, because the checks read Chinese text back out of the
    // PDFs.
    ChineseFonts::install();
}

void TestPrintouts::init()
{
    // A preview more than planned would be closed with this warning.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("nothing planned")));
    m_fixture = std::make_unique<ProgramFixture>();
    // Stored out of order: the register lists them by plate.
    m_fixture->folder.addVehicle(QStringLiteral("粤A30003"), QStringLiteral("003"), {{u"车主姓名"_qs, u"王五"_qs}});
    m_fixture->folder.addVehicle(QStringLiteral("粤A10001"), QStringLiteral("001"), {{u"车主姓名"_qs, u"张三"_qs}});
    m_fixture->folder.addVehicle(QStringLiteral("粤A20002"), QStringLiteral("002"), {{u"车主姓名"_qs, u"李四"_qs}});
}

void TestPrintouts::cleanup()
{
    // The printouts were built on the fixture's data, so they go first.
    m_printouts.reset();
    m_fixture.reset();
}

TData1& TestPrintouts::open()
{
    TData1& data = m_fixture->openData();
    m_printouts = std::make_unique<VehiclePrintouts>(data);
    return data;
}

void TestPrintouts::archiveOfTheCurrentVehicle()
{
    TData1& data = open();
    // The archive printed is that of the current record. The middle plate is chosen so that
    // neither the first nor the last record could pass by accident.
    QVERIFY(data.ADODataSet1->locate(QStringLiteral("车号"), QStringLiteral("粤A20002")));
    ModalAnswerer answerer;
    exportNextPreview(answerer, pdf(u"archive"_qs));
    runGuarded([&] { m_printouts->printArchive(); });
    QCOMPARE(answerer.pending(), 0);
    const QString text = pdfText(pdf(u"archive"_qs));
    QVERIFY2(text.contains(u"粤A20002"_qs) && text.contains(u"李四"_qs), qPrintable(text));
    QVERIFY(!text.contains(u"粤A10001"_qs) && !text.contains(u"粤A30003"_qs));
}

void TestPrintouts::allArchivesOneAfterAnother_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("previewed");
    // The plates stand in the register's order, not in the order init stored them. With "no" the
    // empty list plans no export, so a preview that came anyway would raise the warning init turns
    // into a failure.
    QTest::newRow("yes") << int(QMessageBox::Yes) << QStringList{u"粤A10001"_qs, u"粤A20002"_qs, u"粤A30003"_qs};
    QTest::newRow("no") << int(QMessageBox::No) << QStringList{};
}

void TestPrintouts::allArchivesOneAfterAnother()
{
    QFETCH(int, answer);
    QFETCH(QStringList, previewed);
    open();
    ModalAnswerer answerer;
    // The question comes before the first preview, so its answer is queued first.
    answerer.answer(QMessageBox::StandardButton(answer));
    for (int i = 0; i < previewed.size(); ++i)
        exportNextPreview(answerer, pdf(QString::number(i)));
    runGuarded([&] { m_printouts->printAllArchives(); });
    QCOMPARE(answerer.pending(), 0);

    QCOMPARE(answerer.texts(), QStringList{u"连续打印要花很长时间。\n建议您在“车辆明细”中逐个打印!\n真的要打印吗？"_qs});
    QCOMPARE(answerer.shown().first().caption, QStringLiteral("打印"));
    QCOMPARE(answerer.shown().first().icon, QMessageBox::Warning);
    // Files are numbered in preview order: 0.pdf must hold 粤A10001 and 2.pdf 粤A30003, so a wrong
    // order fails too.
    for (int i = 0; i < previewed.size(); ++i)
        QVERIFY(pdfText(pdf(QString::number(i))).contains(previewed[i]));
    // Printing moves through the register and leaves the last vehicle as the current one.
    if (!previewed.isEmpty())
        QCOMPARE(currentPlate(), previewed.last());
}

void TestPrintouts::driversListTitledWithThePlate()
{
    // Two drivers belong to the vehicle that will be current and one to another, whose absence
    // shows that the list is limited to the plate. They are stored before open() loads the data.
    const QString insertDriver = QStringLiteral("insert into 驾驶员 (车号, 驾驶员) values (?, ?)");
    m_fixture->folder.exec(insertDriver, {u"粤A20002"_qs, u"赵师傅"_qs});
    m_fixture->folder.exec(insertDriver, {u"粤A20002"_qs, u"钱师傅"_qs});
    m_fixture->folder.exec(insertDriver, {u"粤A10001"_qs, u"孙师傅"_qs});
    TData1& data = open();
    QVERIFY(data.ADODataSet1->locate(QStringLiteral("车号"), QStringLiteral("粤A20002")));
    ModalAnswerer answerer;
    exportNextPreview(answerer, pdf(u"drivers"_qs));
    runGuarded([&] { m_printouts->printDriversList(); });
    QCOMPARE(answerer.pending(), 0);
    const QString text = pdfText(pdf(u"drivers"_qs));
    QCOMPARE(text.split(u'\n').first().trimmed(), QStringLiteral("粤A20002的驾驶员"));
    QVERIFY(text.contains(u"赵师傅"_qs) && text.contains(u"钱师傅"_qs));
    QVERIFY(!text.contains(u"孙师傅"_qs) && !text.contains(u"驾驶员表"_qs));
}

void TestPrintouts::overviewListsTheRegister()
{
    open();
    ModalAnswerer answerer;
    exportNextPreview(answerer, pdf(u"overview"_qs));
    runGuarded([&] { m_printouts->printOverview(); });
    QCOMPARE(answerer.pending(), 0);
    const QString text = pdfText(pdf(u"overview"_qs));
    QVERIFY(text.indexOf(u"粤A10001"_qs) < text.indexOf(u"粤A20002"_qs));
    QVERIFY(text.indexOf(u"粤A20002"_qs) < text.indexOf(u"粤A30003"_qs));
    // indexOf gives -1 for a missing text, which would satisfy the first comparison above. With
    // this check and the two orderings, all three plates are proven present.
    QVERIFY(text.indexOf(u"粤A10001"_qs) >= 0);
}

QTEST_MAIN(TestPrintouts)
#include "tst_printouts.moc"
