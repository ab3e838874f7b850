#include "logindialog.h"

#include "messages.h"
#include "passworddigest.h"
#include "widgetstyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPasswordDlg::TPasswordDlg(const QString& storedPassword, QWidget* parent)
    : QDialog(parent), m_storedPassword(storedPassword)
{
    setObjectName(QStringLiteral("TPasswordDlg"));
    setWindowTitle(QStringLiteral("密码"));
    WidgetStyle::noTitleButtons(this);

    auto* label = new QLabel(QStringLiteral("请输入密码："));
    Password = new QLineEdit;
    Password->setObjectName(QStringLiteral("Password"));
    WidgetStyle::maskInput(Password, QLatin1Char('*'));
    label->setBuddy(Password);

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
    layout->addWidget(label);
    layout->addWidget(Password);
    layout->addLayout(buttons);
    setFixedWidth(300);
    Password->setFocus();
}

void TPasswordDlg::OKBtnClick()
{
    if (PasswordDigest::matches(m_storedPassword, Password->text())) {
        accept();
        return;
    }
    Message::show(QStringLiteral("密码不正确！"), QString(), Message::Icon::Error);
    reject();
}
