// SPDX-License-Identifier: GPL-2.0-or-later
// Opening the register on a database server by URL: the forms of libpq's URLs, encrypted links
// checked against the office's CA, and the Chinese message for every way it fails, with the
// server's own text below it; values given with a statement reach the server as given.
#include "errors.h"
#include "serverconnection.h"
#include "serverdatabase.h"
#include "sql.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// Runs Sql's server functions on tables of URLs and statements. A row holds a form with
// placeholders in braces, which url() fills from the test server's own addresses just before use,
// so the tables contain no machine-specific paths or ports. The tests that connect begin with
// SKIP_WITHOUT_SERVER; those that work in a database of their own get it from ServerDatabase. The
// last two tests only take URLs apart as text and need no server.
class TestServerConnection : public QObject {
    Q_OBJECT
private:
    // A parameter of the test server's URL over its socket (the forms below take it apart).
    static QString serverParameter(const QString& key, const QString& url = qEnvironmentVariable("TAXI_TEST_SERVER"))
    {
        // Matches the key after ? or & and takes everything up to the next &. From
        // "?host=%2Ftmp%2Fpg&port=5433" the key host gives /tmp/pg after decoding and port gives
        // 5433; a missing key gives an empty string. The key goes into the pattern unescaped, so
        // it must be a plain word.
        const QRegularExpression pattern(QStringLiteral("[?&]%1=([^&]*)").arg(key));
        return QUrl::fromPercentEncoding(pattern.match(url).captured(1).toUtf8());
    }
    // `form` with the test server's socket folder, its percent-encoded form, port and `database`;
    // for the encrypted link its TCP port and the cluster's CA.
    static QString url(QString form, const QString& database = {})
    {
        const QString socket = serverParameter(QStringLiteral("host"));
        const QString tls = ServerDatabase::tlsServerUrl();
        // The form is passed by value, so replace() edits a copy. The encoded socket path has its
        // slashes as %2F, which lets it stand where a URL has its host. QUrl::port() returns -1
        // when there is no port, and the check turns that into an empty string instead of the text
        // "-1".
        return form.replace(QLatin1String("{socket}"), socket)
            .replace(QLatin1String("{encoded}"), QString::fromUtf8(QUrl::toPercentEncoding(socket)))
            .replace(QLatin1String("{port}"), serverParameter(QStringLiteral("port")))
            .replace(QLatin1String("{tlsport}"), QUrl(tls).port() > 0 ? QString::number(QUrl(tls).port()) : QString())
            .replace(QLatin1String("{officeca}"), serverParameter(QStringLiteral("sslrootcert"), tls))
            .replace(QLatin1String("{otherca}"), QStringLiteral(FIXTURES "/other-office-ca.crt"))
            .replace(QLatin1String("{database}"), database);
    }
    static void skipWithoutTls(const QString& form)
    {
        if (form.contains(QLatin1String("{tlsport}")) && ServerDatabase::tlsServerUrl().isEmpty())
            QSKIP("no encrypted link to the test server: TAXI_TEST_SERVER_TLS is not set (scripts/test.sh sets it)");
    }

private slots:
    void opensEveryUrlForm_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("caInHome");  // the office CA as ~/.postgresql/root.crt
        QTest::addColumn<bool>("encrypted");
        QTest::newRow("socket as parameter") << "postgresql://taxi@/{database}?host={socket}&port={port}" << false << false;
        // An unencoded slash would end the host part and begin the database name.
        QTest::newRow("socket in place of the host") << "postgresql://taxi@{encoded}:{port}/{database}" << false << false;
        QTest::newRow("short scheme, user as parameter")
            << "postgres:///{database}?user=taxi&host={socket}&port={port}" << false << false;
        // The first folder is the real one with "gone" added, so nothing listens there; libpq
        // tries the hosts in order and must reach the second.
        QTest::newRow("two hosts, the first gone")
            << "postgresql://taxi@{encoded}gone:{port},{encoded}:{port}/{database}" << false << false;
        QTest::newRow("verify-full, office CA in the URL")
            << "postgresql://taxi@localhost:{tlsport}/{database}?sslmode=verify-full&sslrootcert={officeca}" << false << true;
        // No sslrootcert is given, so libpq falls back to .postgresql/root.crt in the home folder,
        // where the test puts a copy of the CA.
        QTest::newRow("verify-full, office CA in the home folder")
            << "postgresql://taxi@localhost:{tlsport}/{database}?sslmode=verify-full" << true << true;
    }
    void opensEveryUrlForm()
    {
        SKIP_WITHOUT_SERVER();
        QFETCH(QString, form);
        QFETCH(bool, caInHome);
        QFETCH(bool, encrypted);
        skipWithoutTls(form);
        QTemporaryDir home;
        // Taken before anything changes, because the environment belongs to the whole process and
        // later rows need the real home folder.
        const QByteArray previousHome = qgetenv("HOME");
        if (caInHome) {
            QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".postgresql")));
            // A form that is nothing but a placeholder makes url() return the bare path of the CA
            // file.
            QVERIFY(QFile::copy(url(QStringLiteral("{officeca}")), home.filePath(QStringLiteral(".postgresql/root.crt"))));
            qputenv("HOME", home.path().toLocal8Bit());
        }
        // The destructor puts HOME back however the function is left, also when a check returns
        // early. It is declared after the temporary folder and so runs before that folder is
        // deleted, and HOME does not point to a missing place in between.
        const struct RestoreHome {
            QByteArray value;
            ~RestoreHome() { qputenv("HOME", value); }
        } restoreHome{previousHome};
        ServerDatabase database(false);
        {
            // The block ends the life of this handle before removeDatabase below; Qt warns that a
            // connection is still in use if a QSqlDatabase copy of it exists then.
            QSqlDatabase db = Sql::openServer(url(form, database.name()), QStringLiteral("form"));
            QVERIFY(Sql::isServer(db));
            QCOMPARE(Sql::scalar(db, QStringLiteral("select current_database()")).toString(), database.name());
            QCOMPARE(Sql::scalar(db, QStringLiteral("select current_user")).toString(), QStringLiteral("taxi"));
            // Asks the server about this very connection, so the row checks the link that was
            // really made, not what the URL asked for.
            QCOMPARE(Sql::scalar(db, QStringLiteral("select ssl from pg_stat_ssl where pid = pg_backend_pid()")).toBool(),
                     encrypted);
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
        // The trailing backslash would swallow the closing quote if the value were pasted into a
        // literal that treats backslashes as escapes.
        QTest::newRow("backslashes") << "select ?::text" << QVariantList{QStringLiteral("a\\b\\")} << "a\\b\\";
        QTest::newRow("statement in a value") << "select ?::text" << QVariantList{QStringLiteral("鲁A'; drop table x; --")}
                                              << "鲁A'; drop table x; --";
        // The question mark inside the first value must not be taken for the second placeholder,
        // which belongs to x.
        QTest::newRow("question mark in a value") << "select ? || ?" << QVariantList{QStringLiteral("what?"), QStringLiteral("x")}
                                                  << "what?x";
        // Only the bare question mark is a placeholder. Those in the string literal and in the
        // quoted column name stay, so the parts are ?, x and y.
        QTest::newRow("question mark in the statement's text") << "select '?' || ? || \"?column?\" from (select 'y' as \"?column?\") t"
                                                                << QVariantList{QStringLiteral("x")} << "?xy";
        // Pasting the value in as text would give "10 --5", where -- starts a comment and the
        // result would be 10. Kept as a value it is 10 - (-5) = 15.
        QTest::newRow("negative after a minus") << "select 10 -?" << QVariantList{-5} << "15";
        // In binary floating point 0.1 * 3 comes out as 0.30000000000000004, so the exact 0.3
        // shows that the server calculated in decimals.
        QTest::newRow("fraction") << "select ? * 3" << QVariantList{0.1} << "0.3";
        QTest::newRow("no value") << "select ? is null" << QVariantList{QVariant()} << "true";
        // 2024 is a leap year, so one day after 28 February is the 29th; adding a number of days
        // also shows that the value arrived as a date.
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
        // An empty server text means that no text from the server is demanded below the message.
        QTest::newRow("password in the user part") << "postgresql://taxi:geheim@/postgres?host={socket}&port={port}"
                                                   << "地址中不能写密码" << "";
        QTest::newRow("password as parameter") << "postgresql://taxi@/postgres?host={socket}&port={port}&password=geheim"
                                               << "地址中不能写密码" << "";
        QTest::newRow("not a server URL") << "mysql://taxi@/postgres" << "写法不对" << "";
        // Qt takes connection options as one list separated by semicolons, so a semicolon within a
        // value would start a new option there.
        QTest::newRow("semicolon in a parameter") << "postgresql://taxi@/postgres?host={socket}&port={port}&options=a;b"
                                                  << "不能有分号" << "";
        QTest::newRow("database missing") << "postgresql://taxi@/nosuchbase?host={socket}&port={port}"
                                          << "上没有数据库“nosuchbase”" << "does not exist";
        QTest::newRow("unknown user") << "postgresql://stranger@/postgres?host={socket}&port={port}"
                                      << "拒绝了用户“stranger”的登录" << "password";
        // A host that begins with a slash is a socket folder to libpq. The message names this
        // machine, 本机, and the folder appears in the server text.
        QTest::newRow("no server there") << "postgresql://taxi@/postgres?host=/nonexistent&port={port}"
                                         << "无法连接数据库服务器“本机:" << "/nonexistent";
        QTest::newRow("another office's CA")
            << "postgresql://taxi@localhost:{tlsport}/postgres?sslmode=verify-full&sslrootcert={otherca}"
            << "数据库服务器“localhost:{tlsport}”的证书没有通过核验" << "certificate verify failed";
        // The address leads to the same server as localhost and the CA is the right one, so only
        // the comparison of names can fail. This separates the row from the one above, where the
        // CA is wrong.
        QTest::newRow("host name not on the certificate")
            << "postgresql://taxi@127.0.0.1:{tlsport}/postgres?sslmode=verify-full&sslrootcert={officeca}"
            << "数据库服务器“127.0.0.1:{tlsport}”的证书没有通过核验" << "does not match host name";
        QTest::newRow("office CA missing")
            << "postgresql://taxi@localhost:{tlsport}/postgres?sslmode=verify-full&sslrootcert=/nonexistent/root.crt"
            << "找不到本单位的根证书" << "/nonexistent/root.crt";
    }
    void refusesWithAChineseMessage()
    {
        SKIP_WITHOUT_SERVER();
        QFETCH(QString, form);
        QFETCH(QString, message);
        QFETCH(QString, serverText);
        skipWithoutTls(form);
        // The expected message may hold placeholders too, such as {tlsport}, and needs the same
        // values as the URL.
        message = url(message);
        try {
            // Must throw; returning normally reaches QFAIL. A connection name of its own lets the
            // last check ask whether the failed attempt left anything behind.
            Sql::openServer(url(form), QStringLiteral("refused"));
            QFAIL("opened");
        } catch (const DatabaseError& e) {
            // The first line carries the Chinese message and the lines after it the server's own
            // text, so each part is searched only where it belongs.
            const QStringList lines = e.text().split(QLatin1Char('\n'));
            QVERIFY2(lines.first().contains(message), qPrintable(e.text()));
            // Looks through the whole text, not just the first line: a password from the URL must
            // not be repeated in any part of the message.
            QVERIFY2(!e.text().contains(QLatin1String("geheim")), qPrintable(e.text()));
            if (!serverText.isEmpty())
                QVERIFY2(lines.mid(1).join(QLatin1Char('\n')).contains(serverText), qPrintable(e.text()));
        }
        // The name is free again for the next try.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("refused")));
    }

    void warnsOfLinksInClearText_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("inClear");
        QTest::newRow("another machine") << "postgresql://taxi@server/taxi" << true;
        QTest::newRow("another machine by address, with a port") << "postgresql://taxi@192.168.1.10:5433/taxi" << true;
        QTest::newRow("another machine as parameter") << "postgresql:///taxi?host=server" << true;
        // One remote host in the list is enough for a warning, as the connection may end up there.
        QTest::newRow("two machines, one of them this one") << "postgresql://localhost,server/taxi" << true;
        QTest::newRow("another machine, encrypted") << "postgresql://taxi@server/taxi?sslmode=verify-full" << false;
        // Writing sslmode=disable counts as a decision already taken, so there is no warning
        // although the link is not encrypted.
        QTest::newRow("another machine, encryption refused on purpose") << "postgresql://server/taxi?sslmode=disable" << false;
        QTest::newRow("Unix socket") << "postgresql:///taxi?host=/var/run/postgresql" << false;
        // Decodes to a path with a leading slash, which makes it a socket folder and not the name
        // of a machine.
        QTest::newRow("Unix socket in place of the host") << "postgresql://%2Fvar%2Frun%2Fpostgresql/taxi" << false;
        // Without a host the expected answer is the same as for a local socket.
        QTest::newRow("no host at all") << "postgresql:///taxi" << false;
        QTest::newRow("this machine by name") << "postgresql://taxi@localhost:5432/taxi" << false;
        QTest::newRow("this machine by loopback address") << "postgresql://127.0.0.1/taxi" << false;
        QTest::newRow("IPv6 loopback") << "postgresql://[::1]:5432/taxi" << false;
        // A plain file name is no server address and must give false, not an error.
        QTest::newRow("not a URL") << "data.vhx" << false;
    }
    void warnsOfLinksInClearText()
    {
        QFETCH(QString, url);
        QFETCH(bool, inClear);
        QCOMPARE(Sql::sendsInClear(url), inClear);
    }

    void namesAnotherDatabaseOnTheSameServer_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("path") << "postgresql://taxi@server:5433/taxi?sslmode=verify-full"
                              << "postgresql://taxi@server:5433/其它?sslmode=verify-full";
        // There is no path to replace, so the slash has to be added together with the name.
        QTest::newRow("no database") << "postgresql://server" << "postgresql://server/其它";
        // The name is replaced where it stands: the path stays empty and the port parameter after
        // it is kept.
        QTest::newRow("dbname parameter") << "postgresql://server/?dbname=taxi&port=5" << "postgresql://server/?dbname=其它&port=5";
    }
    void namesAnotherDatabaseOnTheSameServer()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        const QString other = Sql::withServerDatabase(url, QStringLiteral("其它"));
        // Reads the name back through serverDatabase, so the two functions must agree on where the
        // name stands and how it is encoded.
        QCOMPARE(Sql::serverDatabase(other), QStringLiteral("其它"));
        // Compared after decoding, so the test does not depend on whether the Chinese name is
        // percent-encoded in the URL.
        QCOMPARE(QUrl::fromPercentEncoding(other.toUtf8()), expected);
    }
};

// Nothing here draws or uses fonts, so a core application object is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TestServerConnection)
#include "tst_serverconnection.moc"
