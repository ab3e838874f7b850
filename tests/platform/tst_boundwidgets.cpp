// SPDX-License-Identifier: GPL-2.0-or-later
// Bound edits honour automatic edit, the navigator names its buttons, the grid follows the row.
#include "boundwidgets.h"
#include "datagrid.h"
#include "errors.h"
#include "modalanswerer.h"
#include "navigator.h"
#include "sql.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

// Runs the bound widgets against a real SQLite table of two people and checks each side from the
// other: box text, dataset state and the stored row. init() builds the file, the connection and an
// open dataset before each test, and cleanup() takes them down again. Each test puts a local
// DataSource between m_set and its widgets; the widgets are declared after it, so they go first,
// and both are gone before cleanup() deletes the dataset. Functions ending in _data supply the
// rows that the test of the same name picks up with QFETCH.
class TestBoundWidgets : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object, so every test uses the same path and init() must clear
    // away the previous table.
    QTemporaryDir m_dir;
    QSqlDatabase m_db;
    // Owned here: made in init(), deleted in cleanup(). The data sources only borrow it.
    Dataset* m_set = nullptr;

private slots:
    // Qt Test calls this before every test function and again before every data row, so no test
    // sees another's changes.
    void init()
    {
        const QString path = m_dir.filePath(QStringLiteral("w.db"));
        QFile::remove(path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close(); // an empty file is an empty SQLite database
        m_db = Sql::openExisting(path, QStringLiteral("w"));
        Sql::exec(m_db, "create table person (name TEXT, born DATE, sex TEXT)");
        // 张三 gets rowid 1 and 李四 rowid 2; later checks look rows up by rowid. The missing date is
        // needed by the sorting test.
        Sql::exec(m_db, "insert into person values ('张三', '1970-01-02', '男'), ('李四', NULL, '女')");
        m_set = new Dataset(QStringLiteral("people"));
        m_set->setConnection(m_db);
        m_set->setCommandText(QStringLiteral("select * from person"));
        m_set->open();
    }
    void cleanup()
    {
        // The dataset was given the connection, so it goes before the connection is closed.
        delete m_set;
        m_db.close();
        // Drops this object's hold on the connection; removeDatabase() warns when a QSqlDatabase
        // still refers to the name.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("w"));
    }

    void editWithoutAutoEditWaitsForEditState()
    {
        // The second argument is automatic edit. When it is off, only an explicit edit() on the
        // dataset opens the boxes for typing.
        DataSource source(m_set, false);
        DbLineEdit edit;
        edit.bind(&source, QStringLiteral("name"));
        edit.show();
        QCOMPARE(edit.text(), QStringLiteral("张三"));
        QVERIFY(edit.isReadOnly());
        edit.setFocus();
        // Typed while browsing, this must change neither the dataset's state nor the text shown.
        typeText(&edit, QStringLiteral("王"));
        QCOMPARE(m_set->state(), Dataset::State::Browse);
        QCOMPARE(edit.text(), QStringLiteral("张三"));

        m_set->edit();
        QVERIFY(!edit.isReadOnly());
        edit.selectAll();
        typeText(&edit, QStringLiteral("王五"));
        QCOMPARE(m_set->fieldValue("name").toString(), QStringLiteral("王五"));
        m_set->post();
        // Asks the database, not the dataset, so it proves that post() wrote the row.
        QCOMPARE(Sql::scalar(m_db, "select count(*) from person where name = '王五'").toInt(), 1);

        m_set->next();
        QCOMPARE(edit.text(), QStringLiteral("李四"));
    }

    // A box that takes no typing looks it and says how to start, until the row is edited; a box
    // the clerk may not change says why.
    void readOnlyLooksReadOnlyAndSaysHowToEdit_data()
    {
        QTest::addColumn<bool>("mayChange");
        QTest::addColumn<QString>("hint");
        QTest::newRow("until 修改") << true << QStringLiteral("只读：按 修改(✎) 开始修改");
        // The part after 只读： is the reason the test hands to restrict(), so the two texts must
        // stay the same.
        QTest::newRow("no right to change") << false << QStringLiteral("只读：只有管理员可以修改");
    }
    void readOnlyLooksReadOnlyAndSaysHowToEdit()
    {
        QFETCH(bool, mayChange);
        QFETCH(QString, hint);
        if (!mayChange)
            m_set->restrict(Dataset::Rights::ReadOnly, QStringLiteral("只有管理员可以修改"));
        DataSource source(m_set, false);
        QWidget window;
        auto* name = new DbLineEdit(&window);
        // A tooltip of its own, set before binding, lets the test see the hint replace it and
        // editing bring it back. The combo box has none, so its tooltip must come back empty.
        name->setToolTip(QStringLiteral("姓名"));
        name->bind(&source, QStringLiteral("name"));
        auto* sex = new DbComboBox(&window);
        sex->bind(&source, QStringLiteral("sex"));
        // An unbound box in the same window gives the colours of a writable one, so no colour is
        // fixed in the test.
        auto* plain = new QLineEdit(&window);
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(sex), static_cast<QWidget*>(plain)})
            layout->addWidget(w);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QColor writable = plain->palette().color(QPalette::Base);
        // The combo box is checked through its inner line edit, which carries the read-only state
        // and the colours.
        for (QLineEdit* edit : {static_cast<QLineEdit*>(name), sex->lineEdit()}) {
            QVERIFY(edit->isReadOnly());
            QVERIFY(edit->palette().color(QPalette::Base) != writable);
            // Only the background may differ; the text stays as dark as in a writable box.
            QCOMPARE(edit->palette().color(QPalette::Text), plain->palette().color(QPalette::Text));
        }
        QCOMPARE(name->toolTip(), hint);
        QCOMPARE(sex->toolTip(), hint);

        // Typing is refused with the hint at the box, and nothing typed goes in.
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("w"));  // an input method stays off in a read-only box
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), hint);
        QCOMPARE(name->text(), QStringLiteral("张三"));
        QToolTip::hideText();
        // The tip may go only after the event loop has run, so this polls. It must be gone here,
        // or the later check that typing brings up no tip would fail on the old one.
        QTRY_VERIFY(!QToolTip::isVisible());
        if (!mayChange)
            return;

        m_set->edit();
        for (QLineEdit* edit : {static_cast<QLineEdit*>(name), sex->lineEdit()}) {
            QVERIFY(!edit->isReadOnly());
            QCOMPARE(edit->palette().color(QPalette::Base), writable);
        }
        QCOMPARE(name->toolTip(), QStringLiteral("姓名"));
        QCOMPARE(sex->toolTip(), QString());
        QTest::keyClicks(name, QStringLiteral("x"));
        QVERIFY(!QToolTip::isVisible());
        m_set->cancel();
        QVERIFY(name->isReadOnly());
        QCOMPARE(name->toolTip(), hint);
    }

    void autoEditStartsEditingAndDatesGoInOnLeaving()
    {
        DataSource source(m_set, true);
        DbLineEdit born;
        born.bind(&source, QStringLiteral("born"));
        born.show();
        // Stored as 1970-01-02, shown without leading zeros.
        QCOMPARE(born.text(), QStringLiteral("1970-1-2"));
        born.setFocus();
        born.selectAll();
        typeText(&born, QStringLiteral("1971-5-6"));
        QCOMPARE(m_set->state(), Dataset::State::Browse); // a half-typed date is not written yet
        // Sent by hand in place of Enter or a loss of focus. Only now is the text read as a date,
        // and writing it starts the edit.
        emit born.editingFinished();
        QCOMPARE(m_set->state(), Dataset::State::Edit);
        QCOMPARE(m_set->fieldValue("born"), QVariant(QDate(1971, 5, 6)));
        m_set->cancel();
        QCOMPARE(born.text(), QStringLiteral("1970-1-2"));
    }

    // Three ways to leave the row times two fields makes six rows. The date is typed as 1980-5-6
    // and must be stored as 1980-05-06.
    void typedTextHandedOverBeforeTheRowIsLeft_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("leave");
        QTest::addColumn<QString>("stored");
        for (const char* leave : {"next", "post", "checkBrowseMode"}) {
            QTest::addRow("text, %s", leave) << "name" << QStringLiteral("王五") << leave << QStringLiteral("王五");
            QTest::addRow("date, %s", leave) << "born" << "1980-5-6" << leave << "1980-05-06";
        }
    }
    // The box is bound while its dataset is closed (windows are built before the register opens)
    // and never loses the focus: what it holds is stored all the same.
    void typedTextHandedOverBeforeTheRowIsLeft()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, leave);
        QFETCH(QString, stored);
        m_set->close();
        DataSource source(m_set, false);
        DbLineEdit edit;
        edit.bind(&source, field);
        m_set->open();
        edit.show();
        m_set->edit();
        edit.selectAll();
        // No editingFinished is sent after this, so the call that leaves the row has to fetch the
        // text from the box itself.
        typeText(&edit, typed);
        if (leave == QLatin1String("next"))
            m_set->next();
        else if (leave == QLatin1String("post"))
            m_set->post();
        else
            m_set->checkBrowseMode();
        // Reads by rowid because next() has moved the dataset to the second row. A column name
        // cannot be a bound value, so it is put into the text.
        QCOMPARE(Sql::scalar(m_db, QStringLiteral("select %1 from person where rowid = 1").arg(field)).toString(), stored);
    }
    void dateThatIsNoDateKeepsTheRow()
    {
        DataSource source(m_set, false);
        DbLineEdit born;
        born.bind(&source, QStringLiteral("born"));
        born.show();
        m_set->edit();
        born.selectAll();
        typeText(&born, QStringLiteral("1980-13-45"));
        // Month 13 makes no date, so next() throws before moving: the dataset stays on row 0,
        // still editing, and the stored date is untouched.
        QVERIFY_THROWS_EXCEPTION(AppError, m_set->next());
        QCOMPARE(m_set->currentRow(), 0);
        QVERIFY(m_set->isEditing());
        QCOMPARE(Sql::scalar(m_db, "select born from person where rowid = 1").toString(), QStringLiteral("1970-01-02"));
    }
    // Typing into a cell starts editing under automatic edit; the open editor's text is stored by a
    // post, and a cancel closes the editor without it.
    void openCellEditorHandedOver_data()
    {
        QTest::addColumn<bool>("post");
        QTest::newRow("post") << true;
        QTest::newRow("cancel") << false;
    }
    void openCellEditorHandedOver()
    {
        QFETCH(bool, post);
        DataSource source(m_set, true);
        DataGrid grid;
        grid.setDataSource(&source);
        grid.show();
        // No column list was given, so the columns follow the table and column 0 is name.
        const QModelIndex cell = grid.tableModel()->index(0, 0);
        grid.setCurrentIndex(cell);
        grid.edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(cell));
        QVERIFY(editor);
        editor->selectAll();
        typeText(editor, QStringLiteral("赵六"));
        // Nothing called edit() on the dataset; typing in the cell did it.
        QVERIFY(m_set->isEditing());
        if (post)
            m_set->post();
        else
            m_set->cancel();
        // Both ways out must close the editor; they differ only in the name left in the database.
        QVERIFY(!grid.indexWidget(cell));
        QCOMPARE(Sql::scalar(m_db, "select name from person where rowid = 1").toString(),
                 post ? QStringLiteral("赵六") : QStringLiteral("张三"));
    }

    void navigatorButtonsCarryTheirHints()
    {
        DataSource source(m_set, false);
        Navigator nav;
        nav.setDataSource(&source);
        // The hints go by position, in the order of the buttons: the eighth, 保存, lands on Post.
        // Each serves as tooltip and as accessible name.
        nav.setHints({"首记录", "上一记录", "下一记录", "尾记录", "插入", "删除", "编辑", "保存", "取消", "刷新"});
        QCOMPARE(nav.button(Navigator::Post)->accessibleName(), QStringLiteral("保存"));
        QCOMPARE(nav.button(Navigator::Next)->toolTip(), QStringLiteral("下一记录"));
        QVERIFY(!nav.button(Navigator::Prior)->isEnabled());
        QVERIFY(!nav.button(Navigator::Post)->isEnabled());
        nav.button(Navigator::Next)->click();
        QCOMPARE(m_set->currentRow(), 1);
        // With two rows, one step from row 0 reaches the last, so there is no next.
        QVERIFY(!nav.button(Navigator::Next)->isEnabled());
        nav.button(Navigator::Edit)->click();
        QVERIFY(nav.button(Navigator::Post)->isEnabled());
        QVERIFY(!nav.button(Navigator::Edit)->isEnabled());
    }

    void gridFollowsTheCurrentRowAndOffersPickLists()
    {
        DataSource source(m_set, false);
        DataGrid grid;
        // The grid's columns follow this list, not the table: sex is column 0 and name column 1.
        // The list in braces holds the choices offered in the cell.
        grid.setDataSource(&source, {{"sex", "性别", 60, {"男", "女"}, false}, {"name", "姓名", 0, {}, false}});
        grid.show();
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("性别"));
        QCOMPARE(grid.columnWidth(0), 60);
        m_set->moveTo(1);
        QCOMPARE(grid.currentIndex().row(), 1);
        // The other direction: choosing a cell in the grid moves the dataset.
        grid.setCurrentIndex(grid.model()->index(0, 1));
        QCOMPARE(m_set->currentRow(), 0);

        const QModelIndex sex = grid.model()->index(0, 0);
        QVERIFY(!(grid.model()->flags(sex) & Qt::ItemIsEditable)); // automatic edit is off
        m_set->edit();
        QVERIFY(grid.model()->flags(sex) & Qt::ItemIsEditable);
        grid.setCurrentIndex(sex);
        grid.edit(sex);
        auto* box = grid.findChild<QComboBox*>();
        QVERIFY(box);
        QCOMPARE(box->count(), 2);
        box->setCurrentText(QStringLiteral("女"));
        // commitData is a protected slot of QAbstractItemView, so it is called by name. It hands
        // the choice over without the box losing the focus.
        QMetaObject::invokeMethod(&grid, "commitData", Q_ARG(QWidget*, box));
        QCOMPARE(m_set->fieldValue("sex").toString(), QStringLiteral("女"));
    }

    // A read-only grid sorts by a click on a title, the other way on a second click, and drops its
    // arrow when the rows are read again.
    void readOnlyGridSortsByAClickOnATitle()
    {
        Sql::exec(m_db, "insert into person values ('王五', '1980-05-06', '男')");
        m_set->close();
        // The row was inserted past the dataset, which sees it only when opened again.
        m_set->open();
        DataSource source(m_set, false);
        DataGrid grid;
        grid.setDataSource(&source, {{"name", "姓名", 0, {}, false}, {"born", "出生", 0, {}, false}});
        grid.setGridReadOnly(true);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Reads the names in the dataset's own row order, so the sort is checked there and not
        // just in what the grid paints.
        const auto names = [this] {
            QStringList list;
            for (int row = 0; row < m_set->recordCount(); ++row)
                list << m_set->value(row, m_set->fieldIndex("name")).toString();
            return list;
        };
        const auto clickTitle = [&grid](int section) {
            QHeaderView* header = grid.horizontalHeader();
            // The middle of the title in viewport coordinates: a section starting at 100 and 80
            // wide is clicked at x = 140, clear of the edges where a drag resizes it.
            const QPoint centre(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
        };
        clickTitle(1);
        QCOMPARE(names(), QStringList({"李四", "张三", "王五"})); // no date first
        clickTitle(1);
        QCOMPARE(names(), QStringList({"王五", "张三", "李四"}));
        QCOMPARE(grid.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        m_set->close();
        m_set->open();
        // Section -1 means no arrow; the rows are back in the order they were inserted.
        QCOMPARE(grid.horizontalHeader()->sortIndicatorSection(), -1);
        QCOMPARE(names(), QStringList({"张三", "李四", "王五"}));
    }

    // The row numbers at the left take the room a table's own header gives them, as the rows
    // grow from one digit to four and shrink again.
    void rowNumbersTakeTheirOwnRoom()
    {
        DataSource source(m_set, false);
        DataGrid grid;
        grid.setDataSource(&source, {{"name", "姓名", 0, {}, false}});
        // A plain table on the same model is the yardstick for the header's size, whatever the
        // font or style.
        QTableView plain;
        plain.setModel(grid.model());
        const auto rows = [this](int count) {
            Sql::exec(m_db, "delete from person");
            // One transaction for all the inserts; otherwise SQLite would commit each of up to
            // 1000 rows on its own.
            Sql::exec(m_db, "begin");
            for (int i = 0; i < count; ++i)
                Sql::exec(m_db, "insert into person (name) values (?)", {QString::number(i)});
            Sql::exec(m_db, "commit");
            m_set->close();
            m_set->open();
        };
        // The counts lie on both sides of a new digit, 9 and 10, 99 and 100; going from 1000 to 12
        // checks that the room shrinks again.
        for (int count : {9, 10, 99, 100, 1000, 12}) {
            rows(count);
            // Makes sure all rows were loaded, since the widths compared next depend on the
            // highest row number.
            QCOMPARE(grid.model()->rowCount(), count);
            QCOMPARE(grid.verticalHeader()->sizeHint(), plain.verticalHeader()->sizeHint());
        }
    }
};

// Creates the QApplication that widgets need and runs the private slots. The class is declared in
// a .cpp file, so its moc output is included after it.
QTEST_MAIN(TestBoundWidgets)
#include "tst_boundwidgets.moc"
