// SPDX-License-Identifier: GPL-2.0-or-later
// The ticket-number lookup: numbers compare as texts, the face value as a number.
#include "data1.h"
#include "dateformat.h"
#include "datagrid.h"
#include "modalanswerer.h"
#include "programfolder.h"
#include "ticketnumberquery.h"
#include "testfolder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

// Runs the ticket-number window against three ticket books in a temporary data file and checks the
// rows found, the grid, the four labels and the messages. init() builds folder, data module and
// window anew for each test and cleanup() takes them down, so rows and window state don't carry
// over. lookUp() fills both inputs and calls the button's handler directly, and labels() reads
// back the plate, date, first and last number. A ModalAnswerer stands in for the user wherever a
// message box may appear, and has to exist before the step that raises it.
class TestTcpfind : public QObject {
    Q_OBJECT
private:
    // Declared in order of dependence: the window is built on the data module, which is opened on
    // a file in the folder. Members are destroyed in reverse, the same order that cleanup() uses.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TData1> m_data;
    std::unique_ptr<Tcpfind> m_window;

    void lookUp(const QString& number, const QString& faceValue)
    {
        m_window->Edit1->setText(number);
        m_window->ComboBox1->setEditText(faceValue);
        m_window->Button1Click();
    }
    QStringList labels() const
    {
        return {m_window->Label5->text(), m_window->Label6->text(), m_window->Label7->text(), m_window->Label8->text()};
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<TestFolder>();
        TestFolder& f = *m_folder;
        // These two entries are the count of 2 that the combo box is checked for after a second
        // showing.
        f.writeListFile(QStringLiteral("ticket.txt"), {QStringLiteral("5"), QStringLiteral("10")});
        ProgramFolder::setPath(f.path());
        const char* book = "insert into 车票 (车号, 购买日期, 面额, 始号, 末号) values (?, ?, ?, ?, ?)";
        // The first and third books share a face value and overlap, so 0005 lies in both while
        // 0009 lies in the first alone. The second has another face value and numbers without
        // leading zeros, which is what tells text order from number order.
        f.exec(book, {"鲁A10001", QDate(2005, 1, 5), 10, "0001", "0010"});
        f.exec(book, {"鲁A10002", QDate(2005, 2, 6), 5, "100", "300"});
        f.exec(book, {"鲁A10003", QDate(2005, 3, 7), 10, "0005", "0008"});
        m_data = std::make_unique<TData1>(f.dataLocation());
        m_window = std::make_unique<Tcpfind>(*m_data);
        m_window->FormShow();
    }

    void cleanup()
    {
        // The window goes before the data module it refers to, and the folder goes last, when
        // nothing built on its files is left. The program path is then cleared so that it doesn't
        // name a removed folder.
        m_window.reset();
        m_data.reset();
        m_folder.reset();
        ProgramFolder::setPath({});
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("faceValue");
        QTest::addColumn<QString>("firstPlate");
        QTest::addColumn<int>("books");
        QTest::newRow("in two books") << QStringLiteral("0005") << QStringLiteral("10") << QStringLiteral("鲁A10001") << 2;
        // As text "25" sorts after "100" because '2' > '1', and before "300" because '2' < '3'.
        // Compared as numbers, 25 would lie outside the book.
        QTest::newRow("text order: 25 in 100-300") << QStringLiteral("25") << QStringLiteral("5") << QStringLiteral("鲁A10002") << 1;
        // As text "5" sorts after "0010" because '5' > '0', so it falls past the end of the book,
        // although 5 lies between 1 and 10.
        QTest::newRow("text order: 5 not in 0001-0010") << QStringLiteral("5") << QStringLiteral("10") << QString() << 0;
        QTest::newRow("other face value") << QStringLiteral("0005") << QStringLiteral("5") << QString() << 0;
        // "10.0" equals 10 only when compared as a number. 0009 is past the third book's end of
        // 0008, hence one book.
        QTest::newRow("face value written 10.0") << QStringLiteral("0009") << QStringLiteral("10.0") << QStringLiteral("鲁A10001") << 1;
        // An empty number finds nothing and raises no message, unlike an empty face value, which
        // is an error.
        QTest::newRow("empty number") << QString() << QStringLiteral("10") << QString() << 0;
    }

    void lookup()
    {
        QFETCH(QString, number);
        QFETCH(QString, faceValue);
        QFETCH(QString, firstPlate);
        QFETCH(int, books);
        // Has no plan: an unexpected message box is recorded and closed instead of blocking the
        // run, and the check on shown() then fails.
        ModalAnswerer answerer;
        lookUp(number, faceValue);
        QVERIFY(answerer.shown().isEmpty());
        QCOMPARE(m_window->rcp->recordCount(), books);
        QCOMPARE(m_window->DBGrid1->model()->rowCount(), books);
        QCOMPARE(m_window->Label5->text(), firstPlate);
        if (books == 0)
            QCOMPARE(labels(), QStringList(4));
    }

    void labelsShowTheFirstBookWithARegionalDate()
    {
        lookUp(QStringLiteral("0005"), QStringLiteral("10"));
        // 0005 is in the January and the March book; the labels must show the January one.
        QCOMPARE(labels(), (QStringList{"鲁A10001", RegionalDate::toText(QDate(2005, 1, 5)), "0001", "0010"}));
        QStringList titles;
        for (int c = 0; c < m_window->DBGrid1->model()->columnCount(); ++c)
            titles << m_window->DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"车号", "日期", "起始号", "讫止号"}));
    }

    void faceValueThatIsNoNumberIsAnError_data()
    {
        QTest::addColumn<QString>("faceValue");
        QTest::newRow("text") << QStringLiteral("十元");
        QTest::newRow("empty") << QString();
    }

    void faceValueThatIsNoNumberIsAnError()
    {
        QFETCH(QString, faceValue);
        ModalAnswerer answerer;
        answerer.answer(QMessageBox::Ok);
        lookUp(QStringLiteral("0005"), faceValue);
        QCOMPARE(answerer.shown().size(), 1);
        QCOMPARE(answerer.shown()[0].text, QStringLiteral("查找时出错!您的输入可能有误！"));
        QCOMPARE(answerer.shown()[0].caption, QStringLiteral("车票查询"));
        QCOMPARE(answerer.shown()[0].icon, QMessageBox::NoIcon);
    }

    void secondShowingClearsNumberAndLabelsButKeepsFaceValue()
    {
        lookUp(QStringLiteral("0005"), QStringLiteral("10"));
        m_window->FormClose();
        QVERIFY(!m_window->rcp->isOpen());
        m_window->FormShow();
        QCOMPARE(m_window->Edit1->text(), QString());
        QCOMPARE(labels(), QStringList(4));
        QCOMPARE(m_window->ComboBox1->currentText(), QStringLiteral("10"));
        // Two and not four: a second showing must not append the list's entries to those already
        // there.
        QCOMPARE(m_window->ComboBox1->count(), 2);
    }

    void missingFaceValueListIsReportedAndSkipsTheRest()
    {
        lookUp(QStringLiteral("0005"), QStringLiteral("10"));
        // The list was already read when init() showed the window, so removing it now affects only
        // the next showing.
        QFile::remove(m_folder->file(QStringLiteral("ticket.txt")));
        ModalAnswerer answerer;
        answerer.answer(QMessageBox::Ok);
        m_window->show();
        // Keeps the event loop running until the message has been recorded, so the message need
        // not appear before show() returns.
        QTRY_COMPARE(answerer.shown().size(), 1);
        QVERIFY(answerer.shown()[0].text.contains(QStringLiteral("ticket.txt")));
        // A normal showing clears the number, so the old text still being there proves that the
        // failure ended the showing before that step.
        QCOMPARE(m_window->Edit1->text(), QStringLiteral("0005"));
        m_window->hide();
    }
};

QTEST_MAIN(TestTcpfind)
#include "tst_ticketnumberquery.moc"
