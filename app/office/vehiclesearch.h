#pragma once

#include <QHash>
#include <QLineEdit>
#include <functional>
#include <vector>

class VehicleListView;

// Find as you type above the vehicle list: each keystroke hides the plates whose plate, own
// number or owner name does not contain the text (letter case ignored; the plate prefix need not
// be typed), and shows the own number and owner beside each plate left. Enter opens the single
// match, Esc clears.
class VehicleSearchBox : public QLineEdit {
    Q_OBJECT
public:
    // What a search looks in besides the plate.
    struct Entry {
        QString ownNumber;
        QString owner;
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
    void filter();
    void readTexts();

    VehicleListView* m_list;
    std::function<QHash<QString, Entry>()> m_readEntries;
    QHash<QString, Entry> m_entries;
    std::vector<QString> m_rowTexts;  // per list row, lower case
    bool m_stale = true;
};
