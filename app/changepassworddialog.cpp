#include "changepassworddialog.h"

#include "messages.h"
#include "taxisettings.h"
#include "widgetstyle.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TchangPW::TchangPW(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TchangPW"));
    setWindowTitle(QStringLiteral("修改密码"));
    WidgetStyle::closeBoxOnly(this);

    auto* form = new QFormLayout(this);
    int row = 1;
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
    connect(BitBtn1, &QPushButton::clicked, this, &TchangPW::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    form->addRow(buttons);
}

void TchangPW::BitBtn1Click()
{
    if (Edit1->text() != Edit2->text()) {
        Message::show(QStringLiteral("两次输入不一致！"), QStringLiteral("修改密码"), Message::Icon::Error);
        return;
    }
    if (TaxiSettingsStore::writePassword(Edit1->text()))
        Message::show(QStringLiteral("密码修改成功！"), QString(), Message::Icon::Information);
    else
        Message::show(QStringLiteral("修改密码时出错！"), QString(), Message::Icon::Error);
    accept();
}
