#include "shellfixture.h"

#include "aboutbox.h"
#include "mainwindow.h"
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
    for (QWidget* w : widgets) {
        const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
                             || qobject_cast<QTextEdit*>(w)
                             || (qobject_cast<QAbstractItemView*>(w) && !w->parentWidget()->inherits("QComboBox"));
        if (!control || w->inherits("QHeaderView"))
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        QVERIFY(face);
        QVERIFY2(!face->text(QAccessible::Name).isEmpty(),
                 qPrintable(QStringLiteral("%1 in %2").arg(w->objectName(), w->window()->objectName())));
    }
}

int main(int argc, char** argv)
{
    AccessibilityTest tests;
    return runShellTests(tests, argc, argv);
}

#include "tst_accessibility.moc"
