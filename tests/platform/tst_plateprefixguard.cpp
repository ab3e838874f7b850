// SPDX-License-Identifier: GPL-2.0-or-later
// The plate prefix stays at the start of a guarded box whatever the user does.
#include "modalanswerer.h"
#include "plateprefixguard.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

class TestPlatePrefixGuard : public QObject {
    Q_OBJECT
private:
    // Two characters long, so caret positions 0 and 1 touch the prefix and 2 is the first one
    // behind it. The guard reads this member through the lambda in guardedBox(); a test that
    // changes it has to put it back.
    QString m_prefix = QStringLiteral("鲁A");

    std::unique_ptr<QLineEdit> guardedBox(const QString& text)
    {
        auto edit = std::make_unique<QLineEdit>();
        new PlatePrefixGuard(edit.get(), [this] { return m_prefix; });
        // The text is set with the guard already in place, so each test also relies on text set by
        // the program being let through. Showing and focusing the box lets it take keys as it
        // would in a form.
        edit->setText(text);
        edit->show();
        edit->setFocus();
        return edit;
    }

private slots:
    void keysAroundThePrefix_data()
    {
        // Each row starts from the bare prefix. A key of 0 means that the typed column is entered
        // instead. A character typed at position 0 or 1 is dropped, not moved behind the prefix.
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("backspace right after the prefix") << 2 << int(Qt::Key_Backspace) << QString() << "鲁A";
        QTest::newRow("delete at position 0") << 0 << int(Qt::Key_Delete) << QString() << "鲁A";
        QTest::newRow("typing at position 0") << 0 << 0 << "8" << "鲁A";
        QTest::newRow("typing inside the prefix") << 1 << 0 << "8" << "鲁A";
        QTest::newRow("typing after the prefix") << 2 << 0 << "12345" << "鲁A12345";
    }
    void keysAroundThePrefix()
    {
        QFETCH(int, caret);
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        auto edit = guardedBox(m_prefix);
        edit->setCursorPosition(caret);
        if (key)
            QTest::keyClick(edit.get(), Qt::Key(key));
        else
            typeText(edit.get(), typed);
        QCOMPARE(edit->text(), expected);
    }

    void caretMovesOutOfThePrefixAfterAKey()
    {
        auto edit = guardedBox(QStringLiteral("鲁A123"));
        // The program may put the caret inside the prefix; it is the next key that brings it out.
        // Home then stops at 2, the first place behind the prefix, while End still reaches 5, the
        // end of the text.
        edit->setCursorPosition(0);
        QTest::keyClick(edit.get(), Qt::Key_Home);
        QCOMPARE(edit->cursorPosition(), 2);
        QTest::keyClick(edit.get(), Qt::Key_End);
        QCOMPARE(edit->cursorPosition(), 5);
    }

    void pasteOverThePrefixIsUndone()
    {
        auto edit = guardedBox(QStringLiteral("鲁A123"));
        QApplication::clipboard()->setText(QStringLiteral("京B999"));
        // selectAll() called from code takes the prefix too, unlike Ctrl+A, which the guard
        // limits. The paste would therefore leave 京B999, which does not begin with 鲁A, and the old
        // text returns.
        edit->selectAll();
        edit->paste();
        QCOMPARE(edit->text(), QStringLiteral("鲁A123"));
        edit->setCursorPosition(5);
        QApplication::clipboard()->setText(QStringLiteral("45"));
        // Pasting as such is allowed: this one goes in behind the prefix and leaves it intact.
        edit->paste();
        QCOMPARE(edit->text(), QStringLiteral("鲁A12345"));
        edit->selectAll();
        // Cutting everything would leave an empty box, which lacks the prefix as well, so the text
        // comes back.
        edit->cut();
        QCOMPARE(edit->text(), QStringLiteral("鲁A12345"));
    }

    void aStoredPlateWithoutThePrefixStaysButCannotBeRetyped()
    {
        auto edit = guardedBox(QStringLiteral("京B12345"));
        QCOMPARE(edit->text(), QStringLiteral("京B12345")); // the program's text is never undone
        edit->setCursorPosition(7);
        // Either edit, 京B1234 or 京B123459, gives a text that does not start with 鲁A, so both are
        // undone and the stored plate stays as it was.
        QTest::keyClick(edit.get(), Qt::Key_Backspace);
        typeText(edit.get(), QStringLiteral("9"));
        QCOMPARE(edit->text(), QStringLiteral("京B12345"));
    }

    void aWholePlateDoesNotDoubleThePrefix_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("selectAll"); // Ctrl+A first
        QTest::addColumn<bool>("pasted");    // else typed, one character at a time
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pasted after the prefix") << "鲁A" << false << true << "鲁A46704" << "鲁A46704";
        // Typed text brings the repeated prefix one character at a time, and the result must still
        // be the same as for a paste.
        QTest::newRow("typed after the prefix") << "鲁A" << false << false << "鲁A46704" << "鲁A46704";
        QTest::newRow("pasted over the plate") << "鲁A123" << true << true << "鲁A46704" << "鲁A46704";
        QTest::newRow("digits alone") << "鲁A" << false << true << "46704" << "鲁A46704";
        // Only a repeat of the current prefix is taken out. Any other start is kept as entered,
        // even though the result is no real plate.
        QTest::newRow("another province's plate is not this one") << "鲁A" << false << true << "京B46704" << "鲁A京B46704";
    }
    void aWholePlateDoesNotDoubleThePrefix()
    {
        QFETCH(QString, before);
        QFETCH(bool, selectAll);
        QFETCH(bool, pasted);
        QFETCH(QString, entered);
        QFETCH(QString, expected);
        auto edit = guardedBox(before);
        // Moves the caret to the end without selecting, so what is entered lands behind the
        // existing text.
        edit->end(false);
        if (selectAll)
            QTest::keyClick(edit.get(), Qt::Key_A, Qt::ControlModifier);
        if (pasted) {
            QApplication::clipboard()->setText(entered);
            // Pasted by key and not by calling paste(), so the guard's handling of keys is covered
            // too.
            QTest::keyClick(edit.get(), Qt::Key_V, Qt::ControlModifier);
        } else {
            typeText(edit.get(), entered);
        }
        QCOMPARE(edit->text(), expected);
        // Taking out the doubled prefix must not leave the caret in the middle: for 鲁A46704 it has
        // to stand at 7.
        QCOMPARE(edit->cursorPosition(), int(expected.size()));
    }

    void selectingKeysTakeWhatFollowsThePrefix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("typed9"); // the text once 9 is typed over the selection
        // Key and modifiers are packed into one int so that they fit a single column; the test
        // takes them apart again with QKeyCombination.
        const int selectAll = int(Qt::ControlModifier | Qt::Key_A);
        const int toStart = int(Qt::ShiftModifier | Qt::Key_Home);
        QTest::newRow("Ctrl+A") << "鲁A123" << 5 << selectAll << "123" << "鲁A9";
        QTest::newRow("Ctrl+A, caret in the plate") << "鲁A123" << 3 << selectAll << "123" << "鲁A9";
        QTest::newRow("Shift+Home") << "鲁A123" << 5 << toStart << "123" << "鲁A9";
        // Caret 4 stands behind "12", so Shift+Home selects from 2 to 4. The 9 replaces those two
        // characters and the 3 remains: 鲁A93.
        QTest::newRow("Shift+Home, caret in the plate") << "鲁A123" << 4 << toStart << "12" << "鲁A93";
        // Nothing follows the prefix, so nothing is selected and the 9 is simply appended.
        QTest::newRow("Ctrl+A on the bare prefix") << "鲁A" << 2 << selectAll << "" << "鲁A9";
        QTest::newRow("Shift+Home on the bare prefix") << "鲁A" << 2 << toStart << "" << "鲁A9";
        // Without the prefix in the text there is nothing to spare, and the whole plate is
        // selected. Typing 9 over it would leave just "9", which is undone.
        QTest::newRow("Ctrl+A, a plate of elsewhere") << "京B12345" << 7 << selectAll << "京B12345" << "京B12345";
    }
    void selectingKeysTakeWhatFollowsThePrefix()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, key);
        QFETCH(QString, selected);
        QFETCH(QString, typed9);
        auto edit = guardedBox(text);
        edit->setCursorPosition(caret);
        const QKeyCombination combination = QKeyCombination::fromCombined(key);
        QTest::keyClick(edit.get(), combination.key(), combination.keyboardModifiers());
        QCOMPARE(edit->selectedText(), selected);
        typeText(edit.get(), QStringLiteral("9"));
        QCOMPARE(edit->text(), typed9);
    }

    void theCurrentPrefixIsReadAtEachChange()
    {
        auto edit = guardedBox(QStringLiteral("鲁A1"));
        // The box was filled under 鲁A. With 京 now in force, 鲁A12 no longer starts with the prefix
        // and is undone; a guard that had kept a copy of the old prefix would accept it.
        m_prefix = QStringLiteral("京");
        edit->setCursorPosition(3);
        typeText(edit.get(), QStringLiteral("2"));
        QCOMPARE(edit->text(), QStringLiteral("鲁A1"));
        m_prefix = QStringLiteral("鲁A");
    }
};

QTEST_MAIN(TestPlatePrefixGuard)
#include "tst_plateprefixguard.moc"
