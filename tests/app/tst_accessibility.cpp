#include "shellfixture.h"
#include "windowtour.h"

#include "aboutbox.h"
#include "mainwindow.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include "programwindows.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTest>
#include <QTextEdit>

namespace {

QString describe(const QWidget* w)
{
    return QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
}

// What a screen reader would announce badly in `window`, walking its accessibility tree as a
// reader does: a control that takes the focus with no name, a combo box named by the value it
// holds (or its edit unnamed), and two controls of the window with one name.
QStringList badlyNamed(QWidget* window)
{
    QStringList found;
    QMultiHash<QString, QString> named;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* face) {
        for (int i = 0; i < face->childCount(); ++i) {
            QAccessibleInterface* child = face->child(i);
            auto* w = child ? qobject_cast<QWidget*>(child->object()) : nullptr;
            if (!w || w->isWindow() || !w->isVisible())
                continue;
            // A control that hands its focus on (a tab widget to its tab bar) is read as that one;
            // a combo box's own edit is read with the box.
            const bool ownEdit = qobject_cast<QComboBox*>(w->parentWidget());
            if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
                const QString name = child->text(QAccessible::Name);
                auto* box = qobject_cast<QComboBox*>(w);
                if (name.isEmpty() || (box && w->accessibleName().isEmpty()))
                    found << QStringLiteral("无名：%1").arg(describe(w));
                else if (!ownEdit)
                    named.insert(name, describe(w));
                if (box && box->lineEdit() && box->lineEdit()->accessibleName().isEmpty())
                    found << QStringLiteral("无名：%1 的编辑框").arg(describe(w));
            }
            walk(child);
        }
    };
    walk(QAccessible::queryAccessibleInterface(window));
    for (const QString& name : named.uniqueKeys())
        if (named.count(name) > 1)
            found << QStringLiteral("同名“%1”：%2").arg(name, QStringList(named.values(name)).join(u'、'));
    return found;
}

} // namespace

// Every control carries a name for screen readers and for driving the program from outside.
class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void controlsHaveNames();
    void windowReadsWell_data();
    void windowReadsWell();
    void badNamesAreSeen_data();
    void badNamesAreSeen();

private:
    std::unique_ptr<Shell> m_shell;
    QList<WindowStop> m_windows;
};

void AccessibilityTest::initTestCase()
{
    QAccessible::setActive(true);
}

void AccessibilityTest::cleanupTestCase()
{
    m_shell.reset();
}

void AccessibilityTest::windowReadsWell_data()
{
    m_shell = std::make_unique<Shell>();
    furnish(*m_shell);
    m_shell->start();
    m_windows = programWindows(*m_shell);
    QTest::addColumn<int>("stop");
    for (int i = 0; i < m_windows.size(); ++i)
        QTest::newRow(qPrintable(m_windows[i].name)) << i;
}

void AccessibilityTest::windowReadsWell()
{
    QFETCH(int, stop);
    QStringList found;
    visit(m_windows[stop], [&] { found = badlyNamed(m_windows[stop].window); });
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

// The walk itself: a combo box beside a label that does not name it, and two buttons that read
// alike, are reported.
void AccessibilityTest::badNamesAreSeen_data()
{
    QTest::addColumn<bool>("labelNamesBox");
    QTest::addColumn<QString>("secondButton");
    QTest::newRow("未命名的下拉框") << false << QStringLiteral("取消");
    QTest::newRow("同名按钮") << true << QStringLiteral("OK");
}

void AccessibilityTest::badNamesAreSeen()
{
    QFETCH(bool, labelNamesBox);
    QFETCH(QString, secondButton);
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("费别"), &window);
    auto* box = new QComboBox(&window);
    box->addItem(QStringLiteral("管理费"));
    if (labelNamesBox) {
        label->setBuddy(box);
        box->setAccessibleName(QStringLiteral("费别"));
    }
    layout->addWidget(label);
    layout->addWidget(box);
    layout->addWidget(new QPushButton(QStringLiteral("OK"), &window));
    layout->addWidget(new QPushButton(secondButton, &window));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!badlyNamed(&window).isEmpty());
}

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
