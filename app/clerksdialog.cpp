// SPDX-License-Identifier: GPL-2.0-or-later
#include "clerksdialog.h"

#include "clerkaccounts.h"
#include "data1.h"
#include "errors.h"
#include "guardedapplication.h"
#include "messages.h"
#include "passworddigest.h"
#include "taxisettings.h"
#include "widgetstyle.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Manages the clerk accounts of a register in a modal dialog. showClerks() is the way in: it makes
// sure accounts are on, through turnOn() if need be, then fills the grid and runs the dialog. The
// button handlers take the clerk from the selected row, let TClerkForm collect and check the
// entries, and leave the change itself to ClerkAccounts on the shared connection. The code counts
// on Message::refuse() not returning, so what follows a refusal may assume that the condition
// holds; the handlers run inside runGuarded for that reason.
const QString kCaption = QStringLiteral("操作员");

// Auto-default is switched off because a dialog otherwise lets Enter press one of its push
// buttons, and here that could add or disable a clerk.
QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TClerks::TClerks(TData1& data, QWidget* parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("TClerks"));
    setWindowTitle(kCaption);
    WidgetStyle::closeBoxOnly(this);

    Grid = new QTableWidget(0, 4, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setAccessibleName(QStringLiteral("操作员列表"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("登录名"), QStringLiteral("姓名"), QStringLiteral("角色"), QStringLiteral("状态")});
    // The cells are copies of what the register held at the last reload(); typing into them would
    // change nothing there.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With whole rows and single selection the current row stands for one clerk, which is what
    // selectedLogin() reads.
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);

    AddButton = button(QStringLiteral("增加(&A)…"), "AddButton", this);
    DisableButton = button(QStringLiteral("停用/启用(&D)"), "DisableButton", this);
    ResetButton = button(QStringLiteral("重设密码(&R)…"), "ResetButton", this);
    CloseButton = button(QStringLiteral("关闭(&C)"), "CloseButton", this);
    connect(AddButton, &QPushButton::clicked, this, [this] { runGuarded([this] { AddClick(); }); });
    connect(DisableButton, &QPushButton::clicked, this, [this] { runGuarded([this] { DisableClick(); }); });
    connect(ResetButton, &QPushButton::clicked, this, [this] { runGuarded([this] { ResetClick(); }); });
    // Accept or reject makes no difference here, as showClerks() ignores the result of exec();
    // changes are already stored when their button is done.
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {AddButton, DisableButton, ResetButton})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttons);
    resize(560, 320);
}

void TClerks::showClerks()
{
    // turnOn() is asked only when accounts are off. If it returns false, the list is never shown.
    if (!ClerkAccounts::accountsOn(m_data.ADOConnection1) && !turnOn())
        return;
    reload();
    exec();
}

// The administrator proves the program's password once; a digest cannot become another one.
bool TClerks::turnOn()
{
    if (!Message::askYesNo(QStringLiteral("启用操作员以后，每台电脑登录时都要输入操作员和密码。\n"
                                          "第一个操作员是管理员“%1”，密码就是现在的程序密码。\n现在启用吗？")
                               .arg(ClerkAccounts::kFirstLogin),
                           kCaption))
        return false;
    bool typed = false;
    const QString password = QInputDialog::getText(this, kCaption, QStringLiteral("请输入现在的程序密码："), QLineEdit::Password,
                                                   QString(), &typed);
    // Tells a cancelled prompt from an empty entry, since getText() returns an empty string for a
    // cancel.
    if (!typed)
        return false;
    // Read from the settings now, not as they were at the start: 修改密码 may have changed it since.
    QString problem;
    const std::optional<QString> stored = TaxiSettingsStore::readPassword(&problem);
    // Unreadable settings must not count as an empty password, so this ends the attempt before
    // *stored is used.
    if (!stored)
        Message::refuse(QStringLiteral("无法读取设置，不能核对程序密码：%1").arg(problem), kCaption, Message::Icon::Error);
    if (!PasswordDigest::matches(*stored, password)) {
        Message::show(QStringLiteral("密码不正确！"), kCaption, Message::Icon::Error);
        return false;
    }
    // Comes after the match, so an empty entry gets this message only when the program's password
    // really is empty; any other empty entry has already been turned away as wrong. The first
    // administrator therefore never starts without a password.
    if (password.isEmpty()) {
        Message::show(QStringLiteral("程序密码是空的。请先用“修改密码”设一个密码，再启用操作员。"), kCaption, Message::Icon::Warning);
        return false;
    }
    ClerkAccounts::turnOn(m_data.ADOConnection1, password);
    // The account is read back from the register, which has it only after turnOn(), and goes out
    // with the signal so that the running session can take on this identity without a new login.
    emit accountsTurnedOn(ClerkAccounts::identify(m_data.ADOConnection1, ClerkAccounts::kFirstLogin));
    Message::show(QStringLiteral("操作员已启用。以后登录时请输入操作员“%1”和现在的程序密码。").arg(ClerkAccounts::kFirstLogin),
                  kCaption, Message::Icon::Information);
    return true;
}

void TClerks::reload()
{
    const QList<ClerkAccounts::Account> accounts = ClerkAccounts::list(m_data.ADOConnection1);
    // Rows beyond the new count are dropped, and setItem() below deletes the item it replaces, so
    // reload() can run any number of times without clearing the grid first.
    Grid->setRowCount(int(accounts.size()));
    for (int row = 0; row < accounts.size(); ++row) {
        const ClerkAccounts::Account& a = accounts[row];
        const QStringList cells{a.login, a.fullName, ClerkAccounts::roleName(a.role),
                                a.disabled ? QStringLiteral("停用") : QStringLiteral("正常")};
        for (int column = 0; column < cells.size(); ++column)
            Grid->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    // The first row is selected only when there is no current one. Otherwise the selection stays
    // where it was, by row number and not by login.
    if (!accounts.isEmpty() && Grid->currentRow() < 0)
        Grid->selectRow(0);
}

QString TClerks::selectedLogin() const
{
    // With no current row the index is -1 and item() returns null, which leads to the refusal
    // below.
    const QTableWidgetItem* item = Grid->item(Grid->currentRow(), 0);
    if (!item)
        Message::refuse(QStringLiteral("请先选中一个操作员。"), kCaption);
    return item->text();
}

void TClerks::AddClick()
{
    TClerkForm form(TClerkForm::Mode::New, QString(), this);
    if (form.exec() != QDialog::Accepted)
        return;
    // The form is still alive on the stack, so its boxes can be read after exec(). Should the
    // role's caption not translate back, the new clerk gets the role with the fewest rights; the
    // final false means not disabled.
    ClerkAccounts::add(m_data.ADOConnection1,
                       {form.LoginEdit->text(), form.NameEdit->text().trimmed(),
                        ClerkAccounts::roleFromName(form.RoleBox->currentText()).value_or(ClerkRole::Viewer), false},
                       form.PasswordEdit->text());
    reload();
}

void TClerks::DisableClick()
{
    const QString login = selectedLogin();
    // Case is ignored, so "Admin" and "admin" count as the same clerk. Without this check clerks
    // could lock themselves out.
    if (login.compare(m_data.clerk().login, Qt::CaseInsensitive) == 0)
        Message::refuse(QStringLiteral("不能停用自己。"), kCaption);
    // Read afresh and not taken from the grid, whose state column may be out of date; the new
    // state is the opposite of what the register says now. A clerk no longer found there is left
    // alone.
    const std::optional<ClerkAccounts::Account> account = ClerkAccounts::find(m_data.ADOConnection1, login);
    if (!account)
        return;
    ClerkAccounts::setDisabled(m_data.ADOConnection1, login, !account->disabled);
    reload();
}

void TClerks::ResetClick()
{
    const QString login = selectedLogin();
    TClerkForm form(TClerkForm::Mode::Reset, login, this);
    if (form.exec() != QDialog::Accepted)
        return;
    // The clerk's old password is not asked for. The grid shows nothing about passwords, so no
    // reload() follows.
    ClerkAccounts::setPassword(m_data.ADOConnection1, login, form.PasswordEdit->text());
    Message::show(QStringLiteral("操作员“%1”的密码已重设。").arg(login), kCaption, Message::Icon::Information);
}

// Builds one form for both uses. All the boxes exist in either mode, but a reset lays out only the
// login and the two password boxes.
TClerkForm::TClerkForm(Mode mode, const QString& login, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TClerkForm"));
    setWindowTitle(mode == Mode::New ? QStringLiteral("增加操作员") : QStringLiteral("重设密码"));
    WidgetStyle::closeBoxOnly(this);
    auto* form = new QFormLayout(this);
    LoginEdit = new QLineEdit(login);
    LoginEdit->setObjectName(QStringLiteral("LoginEdit"));
    NameEdit = new QLineEdit;
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    RoleBox = new QComboBox;
    RoleBox->setObjectName(QStringLiteral("RoleBox"));
    // The first entry is the one preselected, so a new clerk is not made an administrator unless
    // that is chosen.
    for (ClerkRole role : {ClerkRole::Clerk, ClerkRole::Viewer, ClerkRole::Admin})
        RoleBox->addItem(ClerkAccounts::roleName(role));
    PasswordEdit = new QLineEdit;
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    AgainEdit = new QLineEdit;
    AgainEdit->setObjectName(QStringLiteral("AgainEdit"));
    for (QLineEdit* edit : {PasswordEdit, AgainEdit})
        WidgetStyle::maskInput(edit, QLatin1Char('*'));
    form->addRow(QStringLiteral("登录名："), LoginEdit);
    if (mode == Mode::New) {
        form->addRow(QStringLiteral("姓名："), NameEdit);
        form->addRow(QStringLiteral("角色："), RoleBox);
    } else {
        // Shows whose password is being reset; ResetClick() uses the login it passed in, not this
        // text.
        LoginEdit->setReadOnly(true);
        NameEdit->hide();
        RoleBox->hide();
    }
    form->addRow(QStringLiteral("密码："), PasswordEdit);
    form->addRow(QStringLiteral("再输入一次："), AgainEdit);
    OKButton = new QPushButton(QStringLiteral("确定"));
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(OKButton, &QPushButton::clicked, this, [this] { runGuarded([this] { OKClick(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    (mode == Mode::New ? LoginEdit : PasswordEdit)->setFocus();
}

// Checks the entries and closes the form only if they all pass. A refusal leaves before accept(),
// so the form stays open with what was typed.
void TClerkForm::OKClick()
{
    const QString caption = windowTitle();
    // Called for its check alone; the result is not used, and AddClick() passes on the login as
    // typed.
    ClerkAccounts::checkedLogin(LoginEdit->text());
    if (PasswordEdit->text().isEmpty())
        Message::refuse(QStringLiteral("密码不能为空。"), caption);
    if (PasswordEdit->text() != AgainEdit->text())
        Message::refuse(QStringLiteral("两次输入不一致！"), caption);
    accept();
}
