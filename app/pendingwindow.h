#pragma once

#include <QDialog>

// A window whose work is not built yet: it exists with its name and caption so that start-up
// creates every window in order; the menu items that would open it stay disabled.
class PendingWindow : public QDialog {
    Q_OBJECT
public:
    PendingWindow(const QString& name, const QString& caption, QWidget* parent)
        : QDialog(parent)
    {
        setObjectName(name);
        setWindowTitle(caption);
    }
};

inline bool isBuilt(const QWidget* window)
{
    return !qobject_cast<const PendingWindow*>(window);
}
