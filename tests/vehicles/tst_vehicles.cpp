// SPDX-License-Identifier: GPL-2.0-or-later
// The vehicle window, its side records and the change of owner, driven as a user would.
#include "boundwidgets.h"
#include "data1.h"
#include "datagrid.h"
#include "modalanswerer.h"
#include "navigator.h"
#include "programfolder.h"
#include "rtf.h"
#include "vehiclewindow.h"
#include "ownerchangewindow.h"
#include "ticketbookswindow.h"
#include "testfolder.h"
#include "safetynoteswindow.h"
#include "photowindow.h"
#include "ownerhistorywindow.h"
#include "errors.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

// Drives the vehicle window and the windows around it against a temporary program folder, then
// checks both what the widgets show and what the database holds. init stores the files and
// vehicles first and builds the shared data layer and the main window on them. Side windows are
// created inside the tests on that same data layer, so they follow its current record. Message
// boxes and modal windows block their caller, so a test queues the answer on a ModalAnswerer
// before it triggers them.
class TestVehicles : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TData1> m_data;
    std::unique_ptr<Tcar> m_car;

    // Widgets are found by object name and type. A missing one ends the whole run through qFatal,
    // so callers can use the result without a null check.
    template <typename T>
    T* child(QWidget* window, const QString& name)
    {
        T* found = window->findChild<T*>(name);
        if (!found)
            qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
        return found;
    }
    QLineEdit* field(const QString& name) { return child<QLineEdit>(m_car.get(), name); }
    // The plate of the data layer's current record, not the text in the box, which may differ
    // while a row is being edited.
    QString plate() const { return m_data->ADODataSet1->fieldValue(QStringLiteral("车号")).toString(); }
    void press(Navigator::Button b) { child<Navigator>(m_car.get(), "DBNavigator1")->button(b)->click(); }
    // Key presses and focus changes need an active window, so tests that type or tab call this
    // first. It is also used to show the window again after it was closed.
    void openCar()
    {
        m_car->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_car.get()));
        m_car->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_car.get()));
    }
    // These columns hold RTF, so the text is read through a document before it is compared. The
    // column is inserted into the statement because a placeholder can stand only for a value; the
    // plate is bound.
    QString storedText(const QString& column, const QString& plateText)
    {
        QTextDocument doc;
        Rtf::loadField(m_folder->scalar(QStringLiteral("select %1 from 车辆 where 车号 = ?").arg(column), {plateText}).toString(), doc);
        return doc.toPlainText();
    }

private slots:
    // The order matters: folder and list files, then rows, then the data layer, then the window
    // that takes a reference to it. Plates are stored out of order, and 鲁A10002 alone is laid up.
    void init()
    {
        m_folder = std::make_unique<TestFolder>();
        ProgramFolder::setPath(m_folder->path());
        m_folder->writeListFile(QStringLiteral("model.txt"), {QStringLiteral("桑塔纳"), QStringLiteral("捷达")});
        m_folder->writeListFile(QStringLiteral("ticket.txt"), {"1", "2", "5", "10"});
        m_folder->addVehicle(QStringLiteral("鲁A10001"), QStringLiteral("3"),
                             {{"车主姓名", "张三"}, {"身份证号", "370102197001010011"}, {"住址", "济南市历山路1号"},
                              {"电话", "0531-1"}, {"手机", "139"}, {"车主性别", "男"}});
        m_folder->addVehicle(QStringLiteral("鲁A10002"), QStringLiteral("1"), {{"报停", true}});
        m_folder->addVehicle(QStringLiteral("京B20003"), QStringLiteral("2"));
        // Two plates get a previous owner each, so a list that ignored the plate would show two
        // rows where one is expected.
        m_folder->exec("insert into 历任车主 (车号, 车主姓名) values ('鲁A10001', '前车主'), ('鲁A10002', '别人')");
        m_data = std::make_unique<TData1>(m_folder->dataLocation());
        // Gives the prefix that a new plate and the search box start with. It is set before the
        // window is built.
        m_data->province = [] { return QStringLiteral("鲁A"); };
        m_car = std::make_unique<Tcar>(*m_data);
    }
    void cleanup()
    {
        // Taken down in the reverse of the order in init, since the window uses the data layer and
        // that uses the folder's data.
        m_car.reset();
        m_data.reset();
        m_folder.reset();
        ProgramFolder::setPath({});
    }

    // The prefix 鲁A counts as three bytes, two for the Chinese character and one for the letter.
    // With "1234" that makes 7, which is refused; with "12345" it makes 8, which passes.
    void plateCheckAtSevenAndEightBytes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("7 bytes") << QStringLiteral("1234") << true;
        QTest::newRow("8 bytes") << QStringLiteral("12345") << false;
    }
    void plateCheckAtSevenAndEightBytes()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        openCar();
        press(Navigator::Insert);
        QLineEdit* plateBox = field(QStringLiteral("车号"));
        QCOMPARE(plateBox->text(), QStringLiteral("鲁A"));
        plateBox->setFocus();
        // Puts the cursor behind the prefix without selecting it, so the typed digits are added to
        // it and do not replace it.
        plateBox->end(false);
        typeText(plateBox, typed);
        ModalAnswerer answers;
        if (refused)
            answers.answer(QMessageBox::Ok);
        // Leaving the box triggers the check. The wait that follows also gives an unwanted message
        // time to appear in the case that should pass.
        QTest::keyClick(plateBox, Qt::Key_Tab);
        QTest::qWait(100);
        QCOMPARE(answers.shown().size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(answers.shown()[0].text, QStringLiteral("车号错误!"));
            QCOMPARE(answers.shown()[0].caption, QString());
            QCOMPARE(answers.shown()[0].icon, QMessageBox::Critical);
            QTRY_COMPARE(m_car->focusWidget(), static_cast<QWidget*>(plateBox)); // focus on return to the window
        }
        // The new row is given up here, because closing the window would store it.
        press(Navigator::Cancel);
    }

    void findByPlateAndByOwnNumber()
    {
        openCar();
        auto* search = child<QLineEdit>(m_car.get(), "Edit1");
        QCOMPARE(search->text(), QStringLiteral("鲁A"));
        // The small letter shows that the search finds the plate whatever the case.
        search->setText(QStringLiteral("鲁a10002"));
        m_car->BitBtn1Click();
        QCOMPARE(plate(), QStringLiteral("鲁A10002"));

        ModalAnswerer answers;
        answers.answer(QMessageBox::Ok);
        search->setText(QStringLiteral("鲁A1000")); // no partial match
        m_car->BitBtn1Click();
        QCOMPARE(answers.shown().size(), 1);
        QCOMPARE(answers.shown()[0].text, QStringLiteral("没找到此车辆！"));
        QCOMPARE(answers.shown()[0].caption, QStringLiteral("车辆管理"));
        QCOMPARE(answers.shown()[0].icon, QMessageBox::Information);
        // A search without a result leaves the current vehicle where it was.
        QCOMPARE(plate(), QStringLiteral("鲁A10002"));

        // The box switches the search from plates to the vehicles' own numbers. The plate prefix
        // would be wrong there, so the field is emptied, and it comes back when the box is
        // cleared.
        child<QCheckBox>(m_car.get(), "CheckBox1")->click();
        QCOMPARE(child<QLabel>(m_car.get(), "Label1")->text(), QStringLiteral(" 输入自编号"));
        QCOMPARE(search->text(), QString());
        // "2" is the own number init gave to 京B20003, while the plate 鲁A10002 ends in the same
        // digit; the result shows which of the two is searched.
        typeText(search, QStringLiteral("2"));
        child<QPushButton>(m_car.get(), "BitBtn1")->click();
        QCOMPARE(plate(), QStringLiteral("京B20003"));
        child<QCheckBox>(m_car.get(), "CheckBox1")->click();
        QCOMPARE(search->text(), QStringLiteral("鲁A"));
    }

    void laidUpLabelFollowsTheVehicle()
    {
        openCar();
        auto* label = child<QLabel>(m_car.get(), "LaidUpLabel");
        QStringList shown;
        // The label has to follow each step of the data layer, with no action in the window.
        // Moving past the end leaves the last vehicle, 鲁A10002, current, and the button below acts
        // on it.
        for (m_data->ADODataSet1->first(); !m_data->ADODataSet1->eof(); m_data->ADODataSet1->next())
            shown << plate() + (label->isVisible() ? "+" : "-");
        QCOMPARE(shown, (QStringList{"京B20003-", "鲁A10001-", "鲁A10002+"}));

        auto* layUp = child<QPushButton>(m_car.get(), "LayUpButton");
        // A click writes the change at once, as the query on the database shows, and does not
        // leave the row in editing. The second click turns it back.
        layUp->click();
        QVERIFY(!label->isVisible());
        QCOMPARE(m_folder->scalar("select 报停 from 车辆 where 车号 = '鲁A10002'").toInt(), 0);
        layUp->click();
        QVERIFY(label->isVisible());
        QCOMPARE(m_folder->scalar("select 报停 from 车辆 where 车号 = '鲁A10002'").toInt(), 1);
        QCOMPARE(m_data->ADODataSet1->state(), Dataset::State::Browse);
    }

    // Beside 年审日期 the date it next falls due, from the row on show and from a date being typed.
    void dueDateShowsBesideItsDate()
    {
        // Adding a year to a date 360 days ago gives a due date five or six days ahead, depending
        // on a leap day.
        const QDate lastInspection = QDate::currentDate().addDays(-360);
        m_folder->exec("update 车辆 set 年审日期 = ? where 车号 = '鲁A10001'", {lastInspection});
        // The row was changed directly in the database, so the open record set must be read again
        // to see it.
        m_data->ADODataSet1->close();
        m_data->ADODataSet1->open();
        openCar();
        QVERIFY(m_data->ADODataSet1->locate(QStringLiteral("车号"), QStringLiteral("鲁A10001")));
        auto* due = child<QLabel>(m_car.get(), QStringLiteral("年审日期到期"));
        // Month and day carry no leading zero: 4 March 2021 appears as 2021-3-4.
        const auto shown = [](const QDate& d) { return QStringLiteral("到期 ") + d.toString(QStringLiteral("yyyy-M-d")); };
        QCOMPARE(due->text(), shown(lastInspection.addYears(1)));
        QVERIFY(due->accessibleName().startsWith(QStringLiteral("下次年审")));

        press(Navigator::Edit);
        QLineEdit* date = field(QStringLiteral("年审日期"));
        date->setFocus();
        date->selectAll();
        typeText(date, QStringLiteral("2020-3-4"));
        // The label takes up the typed date when the field is left, before the row is stored:
        // 2020-3-4 gives 2021-3-4.
        QTest::keyClick(date, Qt::Key_Tab);
        QCOMPARE(due->text(), shown(QDate(2021, 3, 4)));

        // Drops the typed date, so moving to another vehicle does not store it.
        m_data->ADODataSet1->cancel();
        QVERIFY(m_data->ADODataSet1->locate(QStringLiteral("车号"), QStringLiteral("京B20003")));
        QCOMPARE(due->text(), QString()); // no date kept, none due
    }

    // Closing during an edit has two outcomes. A changed row is stored, while an edit without a
    // change is abandoned; either way the window closes without a question.
    void closingStoresAChangeAndAbandonsAnUntouchedEdit()
    {
        QSignalSpy closed(m_car.get(), &Tcar::closed);
        openCar();
        m_data->ADODataSet1->locate(QStringLiteral("车号"), QStringLiteral("鲁A10001"));
        press(Navigator::Edit);
        QLineEdit* colour = field(QStringLiteral("颜色"));
        // The fields accept typing only while the row is being edited, so the button has to be
        // pressed first. The end of the test checks that they are locked again.
        QVERIFY(!colour->isReadOnly());
        colour->setFocus();
        typeText(colour, QStringLiteral("红"));
        m_car->close();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(m_folder->scalar("select 颜色 from 车辆 where 车号 = '鲁A10001'").toString(), QStringLiteral("红"));

        openCar();
        press(Navigator::Edit);
        m_car->close();
        QCOMPARE(m_data->ADODataSet1->state(), Dataset::State::Browse);
        QVERIFY(field(QStringLiteral("颜色"))->isReadOnly());
    }

    // The prefix filled in by the insert is enough for the row to count as changed, so closing
    // stores it although nothing was typed.
    void insertThenCloseStoresThePrefixPlate()
    {
        openCar();
        press(Navigator::Insert);
        m_car->close();
        QCOMPARE(m_folder->scalar("select count(*) from 车辆 where 车号 = '鲁A'").toInt(), 1);
    }

    void safetyPagesEditTheirFields()
    {
        TForm1 safety(*m_data);
        m_data->ADODataSet1->locate(QStringLiteral("车号"), QStringLiteral("鲁A10001"));
        // Hands the window the safety notes and no other side window, so in this test only the
        // buttons that open those may be clicked.
        m_car->setSideWindows(&safety, nullptr, nullptr, nullptr);
        // The picture buttons open the right page.
        for (const auto& [button, page] : {std::pair{"SafetyButton", 0}, std::pair{"ViolationsButton", 1}}) {
            ModalAnswerer answers;
            int seen = -1;
            // The handler runs while the window is open, because the click below does not return
            // before it closes. It notes the page and rejects the dialog to let the click finish;
            // seen stays -1 if no page was read.
            answers.handle([&](QWidget* w) {
                seen = w->findChild<QTabWidget*>("PageControl1")->currentIndex();
                static_cast<QDialog*>(w)->reject();
            });
            child<QToolButton>(m_car.get(), button)->click();
            QCOMPARE(seen, page);
        }

        safety.show();
        // Pages count from 0 but the buttons from 1, so page 2 uses ModifyButton3. Two pages are
        // stored with their button and the third by closing the window.
        const struct {
            int page;
            const char* field;
            bool saved;
        } cases[] = {{0, "安全情况", true}, {1, "备注", true}, {2, "违章记录", false}};
        for (const auto& c : cases) {
            safety.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(c.page);
            child<QPushButton>(&safety, QStringLiteral("ModifyButton%1").arg(c.page + 1))->click();
            DbRichEdit* editor = safety.editorOfPage(c.page);
            QVERIFY(!editor->isReadOnly());
            typeText(editor, QStringLiteral("第%1页：闯红灯一次").arg(c.page + 1));
            if (c.saved) {
                child<QPushButton>(&safety, QStringLiteral("SaveButton%1").arg(c.page + 1))->click();
                QVERIFY(editor->isReadOnly());
            } else {
                safety.close(); // closing without "保存" keeps the text
            }
            const QString stored = m_folder->scalar(QStringLiteral("select %1 from 车辆 where 车号 = '鲁A10001'").arg(c.field)).toString();
            // Checks the stored form first, since plain text in the column could pass the
            // comparison of wording that follows.
            QVERIFY2(Rtf::isRtf(stored.toLatin1()), qPrintable(stored));
            QCOMPARE(storedText(c.field, "鲁A10001"), QStringLiteral("第%1页：闯红灯一次").arg(c.page + 1));
        }

        // "保存" while the vehicle is not being edited is refused with the data layer's error.
        safety.show();
        // The last case ended the edit by closing the window, so the row is back to browsing and
        // saving has nothing to act on. The error must reach the user as a message.
        ModalAnswerer answers;
        answers.answer(QMessageBox::Ok);
        child<QPushButton>(&safety, "SaveButton1")->click();
        QCOMPARE(answers.shown().size(), 1);
        QVERIFY(answers.shown()[0].text.contains(QStringLiteral("不在编辑或插入状态")));
        safety.close();
    }

    void photoKeepsThePathOfTheFile()
    {
        TForm5 photo(*m_data);
        m_data->ADODataSet1->locate(QStringLiteral("车号"), QStringLiteral("鲁A10001"));
        photo.show(); // no photo yet
        // Saving with no picture loaded must leave the column empty.
        photo.SaveClick();
        QCOMPARE(m_folder->scalar("select 车主照片 from 车辆 where 车号 = '鲁A10001'").toString(), QString());
        photo.close();

        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = m_folder->file(QStringLiteral("张三.bmp"));
        QVERIFY(image.save(path));
        m_data->ADODataSet1->edit();
        m_data->ADODataSet1->setFieldValue(QStringLiteral("车主照片"), path);
        m_data->ADODataSet1->post();
        photo.show();
        auto* box = child<QLabel>(&photo, "Image1");
        // The size is unusual enough to show that this very file was loaded, and that it is not
        // scaled.
        QCOMPARE(box->pixmap().size(), QSize(20, 10));
        photo.close();

        // Moves the picture away so that the stored path leads nowhere. The window then shows no
        // picture but keeps the path, so a missing file does not erase the record.
        QVERIFY(QFile::rename(path, m_folder->file(QStringLiteral("moved.bmp"))));
        photo.show();
        QVERIFY(box->pixmap().isNull());
        QCOMPARE(photo.rememberedFile(), path); // the stored path is kept as it was
        photo.DeleteClick();
        // Deleting stores a single space, not an empty text or NULL. Code that reads the column
        // must treat it as no photo, as rememberedFile() does below.
        QCOMPARE(m_folder->scalar("select 车主照片 from 车辆 where 车号 = '鲁A10001'").toString(), QStringLiteral(" "));
        QVERIFY(photo.rememberedFile().isEmpty());
        photo.close();
    }

    void ticketFaceValuesComeFromTheListFile()
    {
        Tcp tickets(*m_data);
        ModalAnswerer answers;
        // showModal() returns only when the window is closed, so the handler accepts it at once.
        // The columns can still be examined afterwards.
        answers.handle([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
        tickets.showModal();
        // The values are the lines of ticket.txt from init, in the file's order; the list belongs
        // to the grid's second column.
        QCOMPARE(tickets.grid()->tableModel()->columns()[1].pickList, (QStringList{"1", "2", "5", "10"}));
    }

    void previousOwnersOfAPlate()
    {
        TForm8 owners(*m_data);
        m_data->ADODataSet1->locate(QStringLiteral("车号"), QStringLiteral("鲁A10001"));
        owners.selectPlate(QStringLiteral("鲁A10001"));
        QCOMPARE(owners.windowTitle(), QStringLiteral("鲁A10001 历任车主"));
        // Selecting a plate narrows the shared record set as well as setting the title; the
        // previous owner of 鲁A10002 is left out.
        QCOMPARE(m_data->carowner->recordCount(), 1);
        QCOMPARE(m_data->carowner->fieldValue("车主姓名").toString(), QStringLiteral("前车主"));
    }

    void changeOfOwner()
    {
        TChangOwner change(*m_data);
        change.show();
        auto* plateBox = child<QLineEdit>(&change, "PlateEdit");
        QCOMPARE(plateBox->text(), QStringLiteral("鲁A"));
        ModalAnswerer answers;
        answers.answer(QMessageBox::Ok);
        // The box holds just the prefix, which matches no vehicle, so leaving it must bring the
        // message.
        change.PlateExit();
        QCOMPARE(answers.texts(), (QStringList{"没有此车号！"}));
        QCOMPARE(answers.shown()[0].caption, QStringLiteral("更换车主"));

        plateBox->setText(QStringLiteral("鲁A10001"));
        change.PlateExit();
        QCOMPARE(child<QLineEdit>(&change, "Old1")->text(), QStringLiteral("张三"));
        QCOMPARE(child<QLineEdit>(&change, "OldAddress")->text(), QStringLiteral("济南市历山路1号"));
        child<QLineEdit>(&change, "New1")->setText(QStringLiteral("李四"));
        child<QLineEdit>(&change, "NewAddress")->setText(QStringLiteral("青岛市"));
        // The answerer keeps the messages it has seen, so the earlier one is cleared before the
        // next list is compared.
        answers.clear();
        answers.answer(QMessageBox::Ok);
        change.ConfirmClick();
        QCOMPARE(answers.texts(), (QStringList{"更换车主成功！"}));
        QCOMPARE(answers.shown()[0].icon, QMessageBox::Information);

        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // The outgoing owner is entered in the history with today as both start and end. In SQL,
        // || with a NULL gives NULL, so the comparison also shows that each joined column has a
        // value.
        QCOMPARE(m_folder->scalar("select 车主姓名 || '|' || 起日 || '|' || 止日 || '|' || 身份证号 || '|' || 住址 "
                                  "from 历任车主 where 车号 = '鲁A10001' and 车主姓名 = '张三'").toString(),
                 QStringLiteral("张三|%1|%1|370102197001010011|济南市历山路1号").arg(today));
        // No new telephone was entered, so the old owner's number must be gone and an empty text
        // stored. A NULL there would turn the whole joined result into NULL and fail the
        // comparison.
        QCOMPARE(m_folder->scalar("select 车主姓名 || '|' || 住址 || '|' || 电话 from 车辆 where 车号 = '鲁A10001'").toString(),
                 QStringLiteral("李四|青岛市|"));
        // The change must also be visible through the shared data layer, which the test does not
        // reopen.
        QVERIFY(m_data->ADODataSet1->locate(QStringLiteral("车号"), QStringLiteral("鲁A10001")));
        QCOMPARE(m_data->ADODataSet1->fieldValue("车主姓名").toString(), QStringLiteral("李四"));
    }

    void aFailedChangeOfOwnerWritesNothing()
    {
        // Makes the update of 车辆 fail, while writing to 历任车主 is still allowed.
        m_folder->refuse(QStringLiteral("update"), QStringLiteral("车辆"), QStringLiteral("不许修改"));
        TChangOwner change(*m_data);
        change.show();
        child<QLineEdit>(&change, "PlateEdit")->setText(QStringLiteral("鲁A10001"));
        change.PlateExit();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, change.ConfirmClick());
        // The one row is the previous owner stored by init. A second would mean the history was
        // written although the vehicle kept its owner, so both changes have to stand or fall
        // together.
        QCOMPARE(m_folder->scalar("select count(*) from 历任车主 where 车号 = '鲁A10001'").toInt(), 1);
    }
};

QTEST_MAIN(TestVehicles)
#include "tst_vehicles.moc"
