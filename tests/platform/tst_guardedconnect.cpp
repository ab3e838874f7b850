// SPDX-License-Identifier: GPL-2.0-or-later
// A slot connected guarded: what it throws is shown once in the error box and stops there, under a
// plain application that would otherwise let it cross Qt's frames; a silent stop shows nothing;
// member slots, signal arguments and timers reach the slot as connected.
#include "errors.h"
#include "guardedapplication.h"
#include "modalanswerer.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestGuardedConnect : public QObject {
    Q_OBJECT
public:
    int clicks = 0;
    void memberSlot() { ++clicks; }

private slots:
    void anErrorIsShownAndGoesNoFurther()
    {
        QPushButton button;
        bool after = false;
        connectGuarded(&button, &QPushButton::clicked, &button, [&after] {
            throw AppError(QStringLiteral("数据库连接已断开"));
            after = true;
        });
        ModalAnswerer answerer;
        answerer.answer(QMessageBox::Ok);
        QTest::mouseClick(&button, Qt::LeftButton);
        QTRY_COMPARE(answerer.pending(), 0);
        QCOMPARE(answerer.texts(), QStringList{QStringLiteral("数据库连接已断开")});
        QVERIFY(!after);
    }

    void aSilentStopShowsNothing()
    {
        QPushButton button;
        connectGuarded(&button, &QPushButton::clicked, &button, [] { throw SilentStop(); });
        ModalAnswerer answerer;
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::qWait(100);
        QVERIFY(answerer.shown().isEmpty());
    }

    void slotsGetWhatTheyAskFor()
    {
        QPushButton button;
        connectGuarded(&button, &QPushButton::clicked, this, &TestGuardedConnect::memberSlot);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 1);

        QComboBox box;
        box.addItems({QStringLiteral("规费"), QStringLiteral("管理费")});
        int chosen = -1;
        connectGuarded(&box, &QComboBox::currentIndexChanged, &box, [&chosen](int index) { chosen = index; });
        box.setCurrentIndex(1);
        QCOMPARE(chosen, 1);

        QTimer timer;
        timer.setSingleShot(true);
        bool fired = false;
        connectGuarded(&timer, &QTimer::timeout, &timer, [&fired] { fired = true; });
        timer.start(0);
        QTRY_VERIFY(fired);
    }
};

QTEST_MAIN(TestGuardedConnect)
#include "tst_guardedconnect.moc"
