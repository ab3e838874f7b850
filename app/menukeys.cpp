// SPDX-License-Identifier: GPL-2.0-or-later
#include "menukeys.h"

#include <QMenu>
#include <QMenuBar>

namespace {

// A caption is compared whole, so it must repeat the action's text exactly, including whether it
// ends in three dots or the single "…".
struct Key {
    const char16_t* text;
    char letter;
};

struct MenuLetters {
    Key menu;
    // The list only refers to its entries; they last as long as the program because kMenus is
    // initialised in place at namespace scope.
    std::initializer_list<Key> items;
};

// Letters differ within each menu; they follow the English word where there is an obvious one.
const MenuLetters kMenus[] = {
    {{u"系统设置", 'S'},
     {{u"车型列表", 'M'}, {u"买费列表", 'F'}, {u"车票面值", 'T'}, {u"修改密码", 'W'}, {u"选项...", 'O'}, {u"操作员…", 'U'}, {u"操作记录…", 'L'},
      {u"注销 / 切换操作员", 'Q'}, {u"备份数据…", 'B'}, {u"恢复数据…", 'R'}, {u"退出", 'X'}}},
    {{u"车辆管理", 'V'},
     {{u"车辆缴费", 'F'}, {u"车辆明细", 'D'}, {u"当天交费车辆", 'T'}, {u"日结…", 'J'}, {u"报停车辆", 'L'}, {u"到期查询", 'E'},
      {u"到期提醒", 'R'}, {u"车票查询", 'K'}, {u"尾号查询", 'W'}, {u"更换车主", 'O'}, {u"导至Excel", 'X'},
      {u"从Excel导入", 'I'}}},
    {{u"打印", 'P'}, {{u"打印所有车辆档案", 'A'}, {u"打印一览表", 'L'}}},
    {{u"公司事务", 'C'},
     {{u"统计", 'T'}, {u"职工…", 'Z'}, {u"出勤…", 'Q'}, {u"财产…", 'C'}, {u"收入…", 'R'}, {u"支出…", 'P'}}},
    {{u"帮助", 'H'}, {{u"使用说明", 'H'}, {u"关于…", 'A'}}},
};

// "选项..." becomes "选项(&O)...": the letter goes before a closing ellipsis, as Windows shows it.
QString withLetter(const QString& text, char letter)
{
    const QString key = QStringLiteral("(&%1)").arg(QLatin1Char(letter));
    // Both spellings of the ellipsis occur in the table, so "日结…" becomes "日结(&J)…", while "退出"
    // has neither and becomes "退出(&X)".
    for (const QString& dots : {QStringLiteral("..."), QStringLiteral("…")})
        if (text.endsWith(dots))
            return text.chopped(dots.size()) + key + dots;
    return text + key;
}

// An action with its letter no longer equals the plain caption, so a second pass leaves it alone.
// A caption without a match is skipped silently, and duplicates all get the letter.
void giveLetter(const QList<QAction*>& actions, const Key& key)
{
    const QString text = QString::fromUtf16(key.text);
    for (QAction* action : actions)
        if (action->text() == text)
            action->setText(withLetter(text, key.letter));
}

} // namespace

namespace MenuKeys {

void assign(QMenuBar* bar)
{
    for (const MenuLetters& menu : kMenus) {
        for (QAction* top : bar->actions()) {
            // Top-level actions without a submenu are passed over, since the next step reads the
            // submenu's actions.
            if (!top->menu() || top->text() != QString::fromUtf16(menu.menu.text))
                continue;
            for (const Key& item : menu.items)
                giveLetter(top->menu()->actions(), item);
            top->setText(withLetter(top->text(), menu.menu.letter));
        }
    }
}

} // namespace MenuKeys
