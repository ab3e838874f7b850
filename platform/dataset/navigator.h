#pragma once

#include "dataset.h"

#include <QMap>
#include <QToolButton>
#include <QWidget>

// The row of buttons that moves and edits a dataset. Each button carries its hint as tooltip and
// as accessible name, so screen readers announce it.
class Navigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

    explicit Navigator(QWidget* parent = nullptr);
    void setDataSource(DataSource* source);
    void setVisibleButtons(const QList<Button>& buttons);
    // Hints in button order (First … Refresh), as the navigators of the windows list them.
    void setHints(const QStringList& hints);
    QToolButton* button(Button b) const { return m_buttons.value(b); }

    // Runs a button's action (what a click does).
    void press(Button b);

signals:
    // After a button's action has run without being stopped.
    void clicked(Navigator::Button button);

private:
    void updateButtons();

    DataSource* m_source = nullptr;
    QMap<Button, QToolButton*> m_buttons;
};
