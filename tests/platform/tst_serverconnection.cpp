// Opening the register on a database server by URL: the forms of libpq's URLs, and the Chinese
// message for every way it fails, with the server's own text below it; values given with a
// statement reach the server as given.
#include "errors.h"
#include "serverconnection.h"
#include "serverdatabase.h"
#include "sql.h"

#include <QDate>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

class TestServerConnection : public QObject {
    Q_OBJECT
private:
    static QString serverParameter(const QString& key)
    {
        const QRegularExpression pattern(QStringLiteral("[?&]%1=([^&]*)").arg(key));
        return QUrl::fromPercentEncoding(pattern.match(ServerDatabase::serverUrl()).captured(1).toUtf8());
    }
    // `form` with the test server's socket folder, its percent-encoded form, port and `database`.
    static QString url(QString form, const QString& database = {})
    {
        const QString socket = serverParameter(QStringLiteral("host"));
        return form.replace(QLatin1String("{socket}"), socket)
            .replace(QLatin1String("{encoded}"), QString::fromUtf8(QUrl::toPercentEncoding(socket)))
            .replace(QLatin1String("{port}"), serverParameter(QStringLiteral("port")))
            .replace(QLatin1String("{database}"), database);
    }

private slots:
    void opensEveryUrlForm_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("socket as parameter") << "postgresql://taxi@/{database}?host={socket}&port={port}";
        QTest::newRow("socket in place of the host") << "postgresql://taxi@{encoded}:{port}/{database}";
        QTest::newRow("short scheme, user as parameter") << "postgres:///{database}?user=taxi&host={socket}&port={port}";
        QTest::newRow("two hosts, the first gone") << "postgresql://taxi@{encoded}gone:{port},{encoded}:{port}/{database}";
    }
    void opensEveryUrlForm()
    {
        SKIP_WITHOUT_SERVER();
        QFETCH(QString, form);
        ServerDatabase database(false);
        {
            QSqlDatabase db = Sql::openServer(url(form, database.name()), QStringLiteral("form"));
            QVERIFY(Sql::isServer(db));
            QCOMPARE(Sql::scalar(db, QStringLiteral("select current_database()")).toString(), database.name());
            QCOMPARE(Sql::scalar(db, QStringLiteral("select current_user")).toString(), QStringLiteral("taxi"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("form"));
    }

    // Values reach the server as given, whatever they hold: quotes, backslashes, question marks,
    // a negative number after a minus, no value at all.
    void valuesReachTheServerAsGiven_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("result");
        QTest::newRow("quote") << "select ?::text" << QVariantList{QStringLiteral("it's")} << "it's";
        QTest::newRow("backslashes") << "select ?::text" << QVariantList{QStringLiteral("a\\b\\")} << "a\\b\\";
        QTest::newRow("statement in a value") << "select ?::text" << QVariantList{QStringLiteral("鲁A'; drop table x; --")}
                                              << "鲁A'; drop table x; --";
        QTest::newRow("question mark in a value") << "select ? || ?" << QVariantList{QStringLiteral("what?"), QStringLiteral("x")}
                                                  << "what?x";
        QTest::newRow("question mark in the statement's text") << "select '?' || ? || \"?column?\" from (select 'y' as \"?column?\") t"
                                                                << QVariantList{QStringLiteral("x")} << "?xy";
        QTest::newRow("negative after a minus") << "select 10 -?" << QVariantList{-5} << "15";
        QTest::newRow("fraction") << "select ? * 3" << QVariantList{0.1} << "0.3";
        QTest::newRow("no value") << "select ? is null" << QVariantList{QVariant()} << "true";
        QTest::newRow("date") << "select ?::date + 1" << QVariantList{QDate(2024, 2, 28)} << "2024-02-29";
        QTest::newRow("yes/no") << "select not ?" << QVariantList{true} << "false";
    }
    void valuesReachTheServerAsGiven()
    {
        SKIP_WITHOUT_SERVER();
        QFETCH(QString, statement);
        QFETCH(QVariantList, values);
        QFETCH(QString, result);
        ServerDatabase database(false);
        QSqlDatabase db = database.db();
        const QVariant value = Sql::scalar(db, statement, values);
        QCOMPARE(value.typeId() == QMetaType::Bool ? QString(value.toBool() ? "true" : "false") : value.toString(), result);
    }

    void refusesWithAChineseMessage_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("serverText");
        QTest::newRow("password in the user part") << "postgresql://taxi:geheim@/postgres?host={socket}&port={port}"
                                                   << "地址中不能写密码" << "";
        QTest::newRow("password as parameter") << "postgresql://taxi@/postgres?host={socket}&port={port}&password=geheim"
                                               << "地址中不能写密码" << "";
        QTest::newRow("not a server URL") << "mysql://taxi@/postgres" << "写法不对" << "";
        QTest::newRow("semicolon in a parameter") << "postgresql://taxi@/postgres?host={socket}&port={port}&options=a;b"
                                                  << "不能有分号" << "";
        QTest::newRow("database missing") << "postgresql://taxi@/nosuchbase?host={socket}&port={port}"
                                          << "上没有数据库“nosuchbase”" << "does not exist";
        QTest::newRow("unknown user") << "postgresql://stranger@/postgres?host={socket}&port={port}"
                                      << "拒绝了用户“stranger”的登录" << "stranger";
        QTest::newRow("no server there") << "postgresql://taxi@/postgres?host=/nonexistent&port={port}"
                                         << "无法连接数据库服务器“本机:" << "/nonexistent";
    }
    void refusesWithAChineseMessage()
    {
        SKIP_WITHOUT_SERVER();
        QFETCH(QString, form);
        QFETCH(QString, message);
        QFETCH(QString, serverText);
        try {
            Sql::openServer(url(form), QStringLiteral("refused"));
            QFAIL("opened");
        } catch (const DatabaseError& e) {
            const QStringList lines = e.text().split(QLatin1Char('\n'));
            QVERIFY2(lines.first().contains(message), qPrintable(e.text()));
            QVERIFY2(!e.text().contains(QLatin1String("geheim")), qPrintable(e.text()));
            if (!serverText.isEmpty())
                QVERIFY2(lines.mid(1).join(QLatin1Char('\n')).contains(serverText), qPrintable(e.text()));
        }
        // The name is free again for the next try.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("refused")));
    }
};

QTEST_GUILESS_MAIN(TestServerConnection)
#include "tst_serverconnection.moc"
