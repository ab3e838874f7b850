#include "shellfixture.h"

#include "aboutbox.h"
#include "mainwindow.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include "programwindows.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

// Every control carries a name for screen readers and for driving the program from outside.
class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void controlsHaveNames();
};

void AccessibilityTest::controlsHaveNames()
{
    Shell shell;
    shell.start();
    QList<QWidget*> widgets = shell.mainform()->findChildren<QWidget*>();
    widgets += shell.windows->AboutBox->findChildren<QWidget*>();
    QStringList unnamed;
    for (QWidget* w : widgets) {
        // A spin box or combo box carries the name for the editor inside it.
        const bool inner = w->parentWidget()->inherits("QComboBox") || w->parentWidget()->inherits("QAbstractSpinBox")
                           || w->inherits("QComboBoxListView");
        const bool control = !inner && (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
                             || qobject_cast<QTextEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w)
                             || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w));
        if (!control || w->inherits("QHeaderView"))
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        QVERIFY(face);
        if (face->text(QAccessible::Name).isEmpty())
            unnamed << QStringLiteral("%1 %2 in %3").arg(w->metaObject()->className(), w->objectName(),
                                                         w->window()->objectName());
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
}

int main(int argc, char** argv)
{
    AccessibilityTest tests;
    return runShellTests(tests, argc, argv);
}

#include "tst_accessibility.moc"
