// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "pinyin.h"

#include <QHash>
#include <QLineEdit>
#include <functional>
#include <vector>

class VehicleListView;

// Find as you type above the vehicle list: each keystroke hides the plates whose plate, own
// number, owner or further clues (drivers, ID card numbers, phones, 营运证号) do not contain the
// text (letter case ignored; the plate prefix need not be typed; a Chinese name also by its
// pinyin or initials, "zw" for 张伟), and shows the own number, owner and what else matched beside
// each plate left. The first plate left is the list's current one: ↓ goes on into the list,
// Enter opens the single match, Esc clears.
class VehicleSearchBox : public QLineEdit {
    Q_OBJECT
public:
    // What a search looks in besides the plate.
    struct Entry {
        // A further text that finds the taxi, and what a result says when it is the one that
        // matched ("司机 张伟", "身份证 370102…"); a name is found by its pinyin too.
        struct Clue {
            QString said;
            QString text;
            bool name = false;
        };
        QString ownNumber;
        QString owner;
        QList<Clue> clues;
    };
    // `entries` gives them per plate; read again after each rebuild.
    VehicleSearchBox(VehicleListView* list, std::function<QHash<QString, Entry>()> entries, QWidget* parent = nullptr);

    // The list was rebuilt: the texts are read again when the box takes the focus or at the next
    // search, and the filter applies anew.
    void listRebuilt();
    // The plates left on show, in list order.
    QStringList shownPlates() const;

signals:
    void openRequested(const QString& plate);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // Whether the list's current plate becomes the first one found, or stays where it is on show
    // (the list rebuilt under the same search).
    enum class Current { FirstFound, KeptOnShow };
    void filter(Current current);
    void readTexts();
    // The words a name is found by: itself and its pinyin, lower case, one a line.
    QString searchable(const QString& text, bool name);
    // What stands beside `plate` in a result for `wanted`: own number, owner, and the clue that
    // matched when neither the plate, own number nor owner did.
    QStringList details(const QString& plate, const QString& wanted);

    VehicleListView* m_list;
    std::function<QHash<QString, Entry>()> m_readEntries;
    QHash<QString, Entry> m_entries;
    std::vector<QString> m_rowTexts;  // per list row, lower case
    PinyinSpellings m_spellings;      // kept across reads: names seldom change
    bool m_stale = true;
};
