// SPDX-License-Identifier: GPL-2.0-or-later
#include "passworddigest.h"
#include "settingsstore.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Checks how settings are kept in an INI file and how a password is compared with its stored form.
// The store is opened in two ways: iniFile() makes what is missing, while existingIniFile()
// refuses and leaves the disk alone. Reads and writes report failure through their results rather
// than by throwing. Tests that touch the disk each make their own temporary directory, so they can
// run in any order.
class SettingsStoreTest : public QObject {
    Q_OBJECT
private slots:
    void missingFileIsCreatedAndReadsEmpty();
    void valuesLiveAtTopLevel();
    void unopenableStoreReportsFailure();
    void namedFileIsNeverCreated();
    void digestIsSaltedAndVerifies();
    void plainTextIsComparedExactly_data();
    void plainTextIsComparedExactly();
};

void SettingsStoreTest::missingFileIsCreatedAndReadsEmpty()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/a.ini");
    const auto values = SettingsStore::iniFile(path).read({"a", "b"});
    QVERIFY(values);
    QCOMPARE(values->value("a"), QString());
    // value() would hand back the same default for a key that is absent, so only contains() shows
    // that every requested key gets an entry.
    QVERIFY(values->contains("b"));
    QVERIFY(QFile::exists(path));
}

void SettingsStoreTest::valuesLiveAtTopLevel()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    QVERIFY(SettingsStore::iniFile(path).write({{"company", QStringLiteral("平安出租")}, {"sort", "1"}}));
    // childKeys() at the root leaves out keys inside a group, so a store that wrote under a
    // section would fail here.
    QCOMPARE(QSettings(path, QSettings::IniFormat).childKeys(), (QStringList{"company", "sort"}));
    QCOMPARE(SettingsStore::iniFile(path).read({"company"})->value("company"), QStringLiteral("平安出租"));
}

void SettingsStoreTest::unopenableStoreReportsFailure()
{
    QTemporaryDir dir;
    // A plain file stands where the path needs a directory, so neither opening nor creating the
    // store can succeed, whatever the user's rights.
    QFile blocker(dir.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    const SettingsStore store = SettingsStore::iniFile(dir.filePath("file/a.ini"));
    QVERIFY(!store.read({"a"}));
    QVERIFY(!store.write({{"a", "1"}}));
}

void SettingsStoreTest::namedFileIsNeverCreated()
{
    QTemporaryDir dir;
    const SettingsStore store = SettingsStore::existingIniFile(dir.filePath("sub/a.ini"));
    QString problem;
    QVERIFY(!store.read({"password"}, &problem));
    QCOMPARE(problem, QStringLiteral("找不到它"));
    QVERIFY(!store.write({{"password", "x"}}));
    // Looks for the parent folder rather than the file: neither the refused read nor the refused
    // write may create even that.
    QVERIFY(!QFile::exists(dir.filePath("sub")));

    QVERIFY(SettingsStore::iniFile(dir.filePath("a.ini")).write({{"company", "x"}}));
    QCOMPARE(SettingsStore::existingIniFile(dir.filePath("a.ini")).read({"company"})->value("company"), QStringLiteral("x"));
}

void SettingsStoreTest::digestIsSaltedAndVerifies()
{
    const QString one = PasswordDigest::make(QStringLiteral("密码"));
    const QString two = PasswordDigest::make(QStringLiteral("密码"));
    QVERIFY(PasswordDigest::isDigest(one));
    // The same password digested twice must differ, yet both digests verify below.
    QVERIFY(one != two);
    QVERIFY(!one.contains(QStringLiteral("密码")));
    QVERIFY(PasswordDigest::matches(one, QStringLiteral("密码")));
    QVERIFY(PasswordDigest::matches(two, QStringLiteral("密码")));
    QVERIFY(!PasswordDigest::matches(one, QStringLiteral("密码 ")));
    QVERIFY(!PasswordDigest::matches(one, QString()));
}

void SettingsStoreTest::plainTextIsComparedExactly_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same") << "abc" << "abc" << true;
    QTest::newRow("letter case") << "abc" << "ABC" << false;
    QTest::newRow("prefix") << "abc" << "ab" << false;
    QTest::newRow("both empty") << "" << "" << true;
    QTest::newRow("empty stored") << "" << "a" << false;
}

void SettingsStoreTest::plainTextIsComparedExactly()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    // Makes sure the row exercises the plain text comparison and not the digest one.
    QVERIFY(!PasswordDigest::isDigest(stored));
    QCOMPARE(PasswordDigest::matches(stored, typed), matches);
}

QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "tst_settingsstore.moc"
