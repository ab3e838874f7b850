// SPDX-License-Identifier: GPL-2.0-or-later
// A date typed whole into a date box right after a click is taken, in the forms a clerk types;
// one that is no date leaves the box's date, says why and (on Enter or Tab) keeps the focus and
// what was typed.
#include "datetyping.h"
#include "windowmanners.h"

#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

const QDate kShown(2027, 1, 4);

// A window as the program's: a date box, a box after it, and a default button that reads the date.
struct DateWindow {
    explicit DateWindow(const QString& format)
    {
        auto* layout = new QVBoxLayout(&window);
        box = new QDateEdit(kShown, &window);
        box->setDisplayFormat(format);
        box->setCalendarPopup(true);
        box->setToolTip(QStringLiteral("起始日期"));
        next = new QLineEdit(&window);
        auto* query = new QPushButton(QStringLiteral("查询"), &window);
        query->setDefault(true);
        QObject::connect(query, &QPushButton::clicked, &window, [this] { queried << box->date(); });
        layout->addWidget(box);
        layout->addWidget(next);
        layout->addWidget(query);
        WindowManners::leaveDatesOnTab(&window);
        WindowManners::takeTypedDates(&window);
        window.show();
    }
    QLineEdit* text() const { return box->findChild<QLineEdit*>(); }
    // Where a clerk clicks: inside the year, so no section is selected.
    void clickIn() const { QTest::mouseClick(text(), Qt::LeftButton, {}, QPoint(8, text()->height() / 2)); }

    QDialog window;
    QDateEdit* box;
    QLineEdit* next;
    QList<QDate> queried;
};

} // namespace

class DateTypingTest : public QObject {
    Q_OBJECT
private slots:
    void forms_data();
    void forms();
    void typedAfterClick_data();
    void typedAfterClick();
    void refusedKeepsDateTextAndFocus_data();
    void refusedKeepsDateTextAndFocus();
    void escapeAndFocusLeaving();
};

void DateTypingTest::forms_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("withDay");
    QTest::addColumn<QDate>("date");  // invalid: refused
    QTest::addColumn<QString>("why");
    const QDate october(2026, 10, 1);
    QTest::newRow("digits") << "20261001" << true << october << "";
    QTest::newRow("dashes, one-digit day") << "2026-10-1" << true << october << "";
    QTest::newRow("dots") << "2026.10.1" << true << october << "";
    QTest::newRow("slashes, spaces around") << " 2026/10/01 " << true << october << "";
    QTest::newRow("Chinese") << "2026年10月1日" << true << october << "";
    QTest::newRow("leap day") << "2028.2.29" << true << QDate(2028, 2, 29) << "";
    QTest::newRow("no such day") << "2026.2.30" << true << QDate() << "没有这一天：2026年2月30日";
    QTest::newRow("month 13") << "20261301" << true << QDate() << "没有这一天：2026年13月1日";
    QTest::newRow("too few digits") << "2026101" << true << QDate() << "看不懂“2026101”";
    QTest::newRow("year and month only") << "2026-10" << true << QDate() << "看不懂";
    QTest::newRow("two-digit year") << "26.10.1" << true << QDate() << "看不懂";
    QTest::newRow("day of three digits") << "2026.10.100" << true << QDate() << "看不懂";
    QTest::newRow("month box, digits") << "202610" << false << october << "";
    QTest::newRow("month box, dash") << "2026-10" << false << october << "";
    QTest::newRow("month box, whole date") << "2026.10.15" << false << QDate(2026, 10, 15) << "";
    QTest::newRow("month box, no such month") << "2026.0" << false << QDate() << "没有这个月：2026年0月";
}

void DateTypingTest::forms()
{
    QFETCH(QString, typed);
    QFETCH(bool, withDay);
    QFETCH(QDate, date);
    QFETCH(QString, why);
    QString said;
    const std::optional<QDate> parsed = DateTyping::parse(typed, withDay, &said);
    QCOMPARE(parsed.value_or(QDate()), date);
    QVERIFY2(said.contains(why), qPrintable(said));
    QCOMPARE(said.isEmpty(), date.isValid());
}

void DateTypingTest::typedAfterClick_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QDate>("date");
    QTest::newRow("Enter, the default button reads the date typed") << "yyyy-MM-dd" << "20261001" << int(Qt::Key_Return) << QDate(2026, 10, 1);
    QTest::newRow("Tab goes on at once") << "yyyy-MM-dd" << "2026-10-1" << int(Qt::Key_Tab) << QDate(2026, 10, 1);
    QTest::newRow("Chinese long format") << "yyyy年M月d日dddd" << "2026.10.1" << int(Qt::Key_Return) << QDate(2026, 10, 1);
    QTest::newRow("month box") << "yyyy-MM" << "202610" << int(Qt::Key_Tab) << QDate(2026, 10, 1);
    QTest::newRow("backspace mends") << "yyyy-MM-dd" << "2026.10.19\b\b2" << int(Qt::Key_Return) << QDate(2026, 10, 2);
}

void DateTypingTest::typedAfterClick()
{
    QFETCH(QString, format);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QDate, date);
    DateWindow w(format);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.clickIn();
    QVERIFY(w.box->hasFocus());
    QVERIFY(!w.text()->hasSelectedText());
    for (const QChar c : typed) {
        if (c == u'\b')
            QTest::keyClick(w.box, Qt::Key_Backspace);
        else
            QTest::keyClicks(w.box, QString(c));
    }
    QCOMPARE(w.box->date(), kShown);  // taken when the clerk is done
    QTest::keyClick(w.box, Qt::Key(key));
    QCOMPARE(w.box->date(), date);
    QCOMPARE(w.text()->text(), QLocale().toString(date, format));
    QCOMPARE(w.box->toolTip(), QStringLiteral("起始日期"));
    if (key == Qt::Key_Tab)
        QVERIFY(w.next->hasFocus());
    else
        QCOMPARE(w.queried, QList<QDate>{date});
    // The box steps from the date taken as from any other.
    w.box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.box, Qt::Key_Up);
    QVERIFY(w.box->date() > date);
}

void DateTypingTest::refusedKeepsDateTextAndFocus_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Tab") << int(Qt::Key_Tab);
}

void DateTypingTest::refusedKeepsDateTextAndFocus()
{
    QFETCH(int, key);
    DateWindow w(QStringLiteral("yyyy-MM-dd"));
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.clickIn();
    QTest::keyClicks(w.box, QStringLiteral("2026.2.30"));
    QTest::keyClicks(w.box, QStringLiteral("x"));  // a letter is no part of a date
    QTest::keyClick(w.box, Qt::Key(key));
    QCOMPARE(w.box->date(), kShown);
    QVERIFY(w.box->hasFocus());
    QVERIFY(w.queried.isEmpty());  // the default button did not go on with the old date
    QCOMPARE(w.text()->text(), QStringLiteral("2026.2.30"));
    QVERIFY2(w.box->toolTip().contains(QStringLiteral("没有这一天")), qPrintable(w.box->toolTip()));
    // Mended, the same key takes it.
    QTest::keyClick(w.box, Qt::Key_Backspace);
    QTest::keyClick(w.box, Qt::Key_Backspace);
    QTest::keyClicks(w.box, QStringLiteral("28"));
    QTest::keyClick(w.box, Qt::Key(key));
    QCOMPARE(w.box->date(), QDate(2026, 2, 28));
    QCOMPARE(w.box->toolTip(), QStringLiteral("起始日期"));
}

void DateTypingTest::escapeAndFocusLeaving()
{
    DateWindow w(QStringLiteral("yyyy-MM-dd"));
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.clickIn();
    QTest::keyClicks(w.box, QStringLiteral("2026"));
    QTest::keyClick(w.box, Qt::Key_Escape);
    QCOMPARE(w.box->date(), kShown);
    QCOMPARE(w.text()->text(), QStringLiteral("2027-01-04"));
    QVERIFY(w.window.isVisible());  // Esc gave the date back and did not close the window

    // A click elsewhere takes a good date, and gives a bad one back with the reason.
    w.clickIn();
    QTest::keyClicks(w.box, QStringLiteral("2026.10.1"));
    QTest::mouseClick(w.next, Qt::LeftButton);
    QCOMPARE(w.box->date(), QDate(2026, 10, 1));
    w.clickIn();
    QTest::keyClicks(w.box, QStringLiteral("2026.1"));
    QTest::mouseClick(w.next, Qt::LeftButton);
    QCOMPARE(w.box->date(), QDate(2026, 10, 1));
    QCOMPARE(w.text()->text(), QStringLiteral("2026-10-01"));
    QVERIFY2(w.box->toolTip().contains(QStringLiteral("看不懂")), qPrintable(w.box->toolTip()));
}

QTEST_MAIN(DateTypingTest)
#include "tst_datetyping.moc"
