// SPDX-License-Identifier: GPL-2.0-or-later
#include "changepassworddialog.h"

#include "clerkaccounts.h"
#include "data1.h"
#include "errors.h"
#include "guardedapplication.h"
#include "messages.h"
#include "serverconnection.h"
#include "taxisettings.h"
#include "widgetstyle.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Asks for a new password twice and stores it in one of two places, chosen by accountsOn(): the
// clerk's account in the register, or the program's settings. The constructor runs before
// setData() can give the dialog its register, so the choice is made at each show and again at the
// click. Without a register the dialog behaves as it does without accounts. BitBtn1Click()
// compares the two entries first, and only then hands over to changeOwnPassword() or writes the
// settings itself.
TchangPW::TchangPW(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TchangPW"));
    setWindowTitle(QStringLiteral("修改密码"));
    WidgetStyle::closeBoxOnly(this);

    auto* form = new QFormLayout(this);
    Edit0 = new QLineEdit;
    Edit0->setObjectName(QStringLiteral("Edit0"));
    WidgetStyle::maskInput(Edit0, QLatin1Char('#'));
    m_currentLabel = new QLabel(QStringLiteral("请输入原密码 "));
    m_currentLabel->setBuddy(Edit0);
    form->addRow(m_currentLabel, Edit0);
    int row = 1;
    // Each pair holds the address of a member pointer, so assigning through edit fills Edit1 or
    // Edit2 itself. The row counter starts at 1, which makes the object names match the members.
    for (auto [edit, caption] : {std::pair{&Edit1, "请输入新密码 "}, std::pair{&Edit2, "请再输入一次 "}}) {
        *edit = new QLineEdit;
        (*edit)->setObjectName(QStringLiteral("Edit%1").arg(row++));
        WidgetStyle::maskInput(*edit, QLatin1Char('#'));
        auto* label = new QLabel(QString::fromUtf8(caption));
        label->setBuddy(*edit);
        form->addRow(label, *edit);
    }

    BitBtn1 = new QPushButton(QStringLiteral("确  定"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取 消"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { runGuarded([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    form->addRow(buttons);
    // Hidden until showEvent() decides, because m_data is still null here.
    m_currentLabel->hide();
    Edit0->hide();
}

bool TchangPW::accountsOn() const
{
    return m_data && m_data->clerk().accountsOn;
}

void TchangPW::showEvent(QShowEvent* event)
{
    // Looked up at every show, since accounts may have been turned on after this dialog was built.
    m_currentLabel->setVisible(accountsOn());
    Edit0->setVisible(accountsOn());
    if (accountsOn())
        Edit0->setFocus();
    QDialog::showEvent(event);
}

void TchangPW::BitBtn1Click()
{
    // Compared before the branch, so neither kind of password is stored from two differing
    // entries.
    if (Edit1->text() != Edit2->text()) {
        Message::show(QStringLiteral("两次输入不一致！"), QStringLiteral("修改密码"), Message::Icon::Error);
        return;
    }
    if (accountsOn()) {
        changeOwnPassword();
        return;
    }
    if (TaxiSettingsStore::writePassword(Edit1->text()))
        Message::show(QStringLiteral("密码修改成功！"), QString(), Message::Icon::Information);
    else
        Message::show(QStringLiteral("修改密码时出错！"), QString(), Message::Icon::Error);
    accept();
}

// The clerk's own password: the current one first, then the new one in force at once.
void TchangPW::changeOwnPassword()
{
    const QString login = m_data->clerk().login;
    if (Edit1->text().isEmpty()) {
        Message::show(QStringLiteral("密码不能为空。"), QStringLiteral("修改密码"), Message::Icon::Error);
        return;
    }
    // The current password is checked before anything is written. Every result but Ok, a disabled
    // account included, gives the same message and leaves the dialog open.
    if (ClerkAccounts::checkLogin(m_data->location(), m_data->ADOConnection1, login, Edit0->text())
        != ClerkAccounts::Check::Ok) {
        Message::show(QStringLiteral("原密码不正确！"), QStringLiteral("修改密码"), Message::Icon::Error);
        return;
    }
    try {
        // An AppError is caught here so that the dialog stays open with its entries for another
        // try; the boxes are cleared only after success.
        ClerkAccounts::changeOwnPassword(m_data->ADOConnection1, login, Edit1->text());
    } catch (const AppError& e) {
        Message::show(QStringLiteral("修改密码时出错！\n%1").arg(e.text()), QString(), Message::Icon::Error);
        return;
    }
    // The program's next connections to the server log in with the new one.
    if (!Sql::signedInLogin().isEmpty())
        Sql::signInAs(login, Edit1->text());
    // The dialog object can be shown again, and would then still hold the passwords.
    for (QLineEdit* edit : {Edit0, Edit1, Edit2})
        edit->clear();
    Message::show(QStringLiteral("密码修改成功！"), QString(), Message::Icon::Information);
    accept();
}
