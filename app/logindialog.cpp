// SPDX-License-Identifier: GPL-2.0-or-later
#include "logindialog.h"

#include "guardedapplication.h"
#include "messages.h"
#include "passworddigest.h"
#include "widgetstyle.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

// Asks for a password in one of two forms, chosen by the constructor that is used. Both
// constructors share build(), and OKBtnClick tells the forms apart by whether m_check is set. With
// a stored password, one comparison either accepts or rejects the dialog. With a check function,
// clerkLogin acts on its verdict, and a wrong one starts a countdown that tick() runs down while
// the OK button is disabled.
TPasswordDlg::TPasswordDlg(const QString& storedPassword, QWidget* parent)
    : QDialog(parent), m_storedPassword(storedPassword)
{
    build(false);
}

// `check` must hold a callable: OKBtnClick takes an empty m_check for the single-password form,
// although the account fields have been built.
TPasswordDlg::TPasswordDlg(Check check, QWidget* parent) : QDialog(parent), m_check(std::move(check))
{
    build(true);
}

void TPasswordDlg::build(bool accounts)
{
    setObjectName(QStringLiteral("TPasswordDlg"));
    setWindowTitle(QStringLiteral("密码"));
    WidgetStyle::noTitleButtons(this);

    Password = new QLineEdit;
    Password->setObjectName(QStringLiteral("Password"));
    WidgetStyle::maskInput(Password, QLatin1Char('*'));

    OKBtn = new QPushButton(QStringLiteral("确定"));
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("取消"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &TPasswordDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);  // Esc does the same

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    if (accounts) {
        setWindowTitle(QStringLiteral("登录"));
        // Clerk stays null in the other form; login() and the choice of focus at the end of
        // build() rely on that.
        Clerk = new QLineEdit;
        Clerk->setObjectName(QStringLiteral("Clerk"));
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("操作员："), Clerk);
        form->addRow(QStringLiteral("密码："), Password);
        layout->addLayout(form);
        WaitLabel = new QLabel;
        WaitLabel->setObjectName(QStringLiteral("WaitLabel"));
        layout->addWidget(WaitLabel);
        m_wait = new QTimer(this);
        m_wait->setInterval(1000);
        connect(m_wait, &QTimer::timeout, this, &TPasswordDlg::tick);
    } else {
        auto* label = new QLabel(QStringLiteral("请输入密码："));
        label->setBuddy(Password);
        layout->addWidget(label);
        layout->addWidget(Password);
    }
    layout->addLayout(buttons);
    setFixedWidth(300);
    (Clerk ? Clerk : Password)->setFocus();
}

int TPasswordDlg::waitAfterMisses(int misses)
{
    // The wait doubles with each miss: 1 miss gives 1 << 0 = 1, 3 give 4, 5 give 16, and 6 give
    // 32, cut to 30. Capping the shift at 5 keeps a long row of misses from shifting beyond the
    // width of an int.
    if (misses <= 0)
        return 0;
    return std::min(30, 1 << std::min(misses - 1, 5));
}

QString TPasswordDlg::login() const
{
    return Clerk ? Clerk->text().trimmed() : QString();
}

void TPasswordDlg::OKBtnClick()
{
    if (m_check) {
        clerkLogin();
        return;
    }
    if (PasswordDigest::matches(m_storedPassword, Password->text())) {
        accept();
        return;
    }
    Message::show(QStringLiteral("密码不正确！"), QString(), Message::Icon::Error);
    reject();
}

// A miss keeps the dialog open; the next try waits, longer after each miss in a row.
void TPasswordDlg::clerkLogin()
{
    // Keeps the wait in force even if this is reached while the OK button is disabled.
    if (m_secondsLeft > 0)
        return;
    Verdict verdict = Verdict::Wrong;
    // A check that fails with an error is not counted as a miss and starts no wait, so the clerk
    // can try again at once.
    if (!runGuarded([&] { verdict = m_check(login(), Password->text()); }))
        return;  // not a matter of the password: the error box has said what
    switch (verdict) {
    case Verdict::Ok:
        accept();
        return;
    // A disabled account adds no miss and no wait either; the dialog stays open for another login.
    case Verdict::Disabled:
        Message::show(QStringLiteral("操作员“%1”已停用，不能登录。请与管理员联系。").arg(login()), QStringLiteral("登录"),
                      Message::Icon::Error);
        return;
    case Verdict::Wrong:
        break;
    }
    // The count is not set back while the dialog exists, so the waits keep growing until a login
    // is accepted or the dialog is closed.
    ++m_misses;
    Message::show(QStringLiteral("操作员或密码不正确！"), QStringLiteral("登录"), Message::Icon::Error);
    Password->clear();
    m_secondsLeft = waitAfterMisses(m_misses);
    OKBtn->setEnabled(false);
    WaitLabel->setText(QStringLiteral("请等 %1 秒后再试。").arg(m_secondsLeft));
    m_wait->start();
}

void TPasswordDlg::tick()
{
    // With a wait of 2, the first tick shows 1 and returns; the second reaches 0, stops the timer
    // and enables the button again.
    if (--m_secondsLeft > 0) {
        WaitLabel->setText(QStringLiteral("请等 %1 秒后再试。").arg(m_secondsLeft));
        return;
    }
    m_wait->stop();
    WaitLabel->clear();
    OKBtn->setEnabled(true);
    Password->setFocus();
}
