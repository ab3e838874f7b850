#pragma once

#include <QHash>
#include <QLineEdit>
#include <functional>
#include <vector>

class QListWidget;

// Find as you type above the vehicle list: each keystroke hides the plates whose plate, own
// number or owner name does not contain the text (letter case ignored; the plate prefix need not
// be typed). Enter opens the single match, Esc clears.
class VehicleSearchBox : public QLineEdit {
    Q_OBJECT
public:
    // `searchTexts` gives, per plate, the texts a search looks in; read again after each rebuild.
    VehicleSearchBox(QListWidget* list, std::function<QHash<QString, QString>()> searchTexts, QWidget* parent = nullptr);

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

    QListWidget* m_list;
    std::function<QHash<QString, QString>()> m_searchTexts;
    std::vector<QString> m_rowTexts;  // per list row, lower case
    bool m_stale = true;
};
