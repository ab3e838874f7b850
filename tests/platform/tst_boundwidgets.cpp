// Bound edits honour automatic edit, the navigator names its buttons, the grid follows the row.
#include "boundwidgets.h"
#include "datagrid.h"
#include "modalanswerer.h"
#include "navigator.h"
#include "sql.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

class TestBoundWidgets : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QSqlDatabase m_db;
    Dataset* m_set = nullptr;

private slots:
    void init()
    {
        const QString path = m_dir.filePath(QStringLiteral("w.db"));
        QFile::remove(path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close(); // an empty file is an empty SQLite database
        m_db = Sql::openExisting(path, QStringLiteral("w"));
        Sql::exec(m_db, "create table person (name TEXT, born DATE, sex TEXT)");
        Sql::exec(m_db, "insert into person values ('张三', '1970-01-02', '男'), ('李四', NULL, '女')");
        m_set = new Dataset(QStringLiteral("people"));
        m_set->setConnection(m_db);
        m_set->setCommandText(QStringLiteral("select * from person"));
        m_set->open();
    }
    void cleanup()
    {
        delete m_set;
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("w"));
    }

    void editWithoutAutoEditWaitsForEditState()
    {
        DataSource source(m_set, false);
        DbLineEdit edit;
        edit.bind(&source, QStringLiteral("name"));
        edit.show();
        QCOMPARE(edit.text(), QStringLiteral("张三"));
        QVERIFY(edit.isReadOnly());
        edit.setFocus();
        typeText(&edit, QStringLiteral("王"));
        QCOMPARE(m_set->state(), Dataset::State::Browse);
        QCOMPARE(edit.text(), QStringLiteral("张三"));

        m_set->edit();
        QVERIFY(!edit.isReadOnly());
        edit.selectAll();
        typeText(&edit, QStringLiteral("王五"));
        QCOMPARE(m_set->fieldValue("name").toString(), QStringLiteral("王五"));
        m_set->post();
        QCOMPARE(Sql::scalar(m_db, "select count(*) from person where name = '王五'").toInt(), 1);

        m_set->next();
        QCOMPARE(edit.text(), QStringLiteral("李四"));
    }

    void autoEditStartsEditingAndDatesGoInOnLeaving()
    {
        DataSource source(m_set, true);
        DbLineEdit born;
        born.bind(&source, QStringLiteral("born"));
        born.show();
        QCOMPARE(born.text(), QStringLiteral("1970-1-2"));
        born.setFocus();
        born.selectAll();
        typeText(&born, QStringLiteral("1971-5-6"));
        QCOMPARE(m_set->state(), Dataset::State::Browse); // a half-typed date is not written yet
        emit born.editingFinished();
        QCOMPARE(m_set->state(), Dataset::State::Edit);
        QCOMPARE(m_set->fieldValue("born"), QVariant(QDate(1971, 5, 6)));
        m_set->cancel();
        QCOMPARE(born.text(), QStringLiteral("1970-1-2"));
    }

    void navigatorButtonsCarryTheirHints()
    {
        DataSource source(m_set, false);
        Navigator nav;
        nav.setDataSource(&source);
        nav.setHints({"首记录", "上一记录", "下一记录", "尾记录", "插入", "删除", "编辑", "保存", "取消", "刷新"});
        QCOMPARE(nav.button(Navigator::Post)->accessibleName(), QStringLiteral("保存"));
        QCOMPARE(nav.button(Navigator::Next)->toolTip(), QStringLiteral("下一记录"));
        QVERIFY(!nav.button(Navigator::Prior)->isEnabled());
        QVERIFY(!nav.button(Navigator::Post)->isEnabled());
        nav.button(Navigator::Next)->click();
        QCOMPARE(m_set->currentRow(), 1);
        QVERIFY(!nav.button(Navigator::Next)->isEnabled());
        nav.button(Navigator::Edit)->click();
        QVERIFY(nav.button(Navigator::Post)->isEnabled());
        QVERIFY(!nav.button(Navigator::Edit)->isEnabled());
    }

    void gridFollowsTheCurrentRowAndOffersPickLists()
    {
        DataSource source(m_set, false);
        DataGrid grid;
        grid.setDataSource(&source, {{"sex", "性别", 60, {"男", "女"}, false}, {"name", "姓名", 0, {}, false}});
        grid.show();
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("性别"));
        QCOMPARE(grid.columnWidth(0), 60);
        m_set->moveTo(1);
        QCOMPARE(grid.currentIndex().row(), 1);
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
        QMetaObject::invokeMethod(&grid, "commitData", Q_ARG(QWidget*, box));
        QCOMPARE(m_set->fieldValue("sex").toString(), QStringLiteral("女"));
    }
};

QTEST_MAIN(TestBoundWidgets)
#include "tst_boundwidgets.moc"
