// SPDX-License-Identifier: GPL-2.0-or-later
#include "aboutbox.h"

#include "widgetstyle.h"

#include <QFrame>
#include <QLabel>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace {

// What the GPL asks an interactive program to tell its users: the copyright, that it comes
// without warranty, that they may pass it on and on which terms, and where the licence is; and
// where an office gets the source.
const QString kLicence = QStringLiteral(
    "版权所有 © 2026 出租车管理的开发者。"
    "本程序是自由软件，按 GNU 通用公共许可证第 2 版或（由您选择）任何更新的版本发布，不提供任何担保。"
    "可以自由使用、复制和修改；转给他人时须一并提供源代码。\n"
    "许可证及所用程序库的许可证见 /usr/share/doc/taxi-office/copyright；"
    "源代码（git 仓库 taxi）向提供本软件包的单位索取。");

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("出租车管理"));
    WidgetStyle::closeBoxOnly(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::WinPanel | QFrame::Raised);  // raised inside, sunk outside

    auto* picture = new QSvgWidget(QStringLiteral(":/images/aboutcar.svg"));
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setFixedSize(404, 284);
    picture->setAccessibleName(QStringLiteral("出租车图片"));

    ProductName = new QLabel(QStringLiteral(" 出租车管理 V2.0"));
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont titleFont(QStringLiteral("宋体"));
    titleFont.setPixelSize(19);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    ProductName->setFont(titleFont);
    ProductName->setStyleSheet(QStringLiteral("color: blue; background: transparent;"));

    auto* overPicture = new QVBoxLayout(picture);
    overPicture->addWidget(ProductName);
    overPicture->addStretch();
    auto* inPanel = new QVBoxLayout(panel);
    inPanel->setContentsMargins(2, 2, 2, 2);
    inPanel->addWidget(picture);

    Licence = new QLabel(kLicence);
    Licence->setObjectName(QStringLiteral("Licence"));
    Licence->setWordWrap(true);
    Licence->setTextInteractionFlags(Qt::TextSelectableByMouse);  // the path can be copied
    // As wide as the panel; the box takes the height of its wrapped lines.
    Licence->setFixedWidth(picture->width() + 2 * (inPanel->contentsMargins().left() + panel->frameWidth()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(panel);
    layout->addWidget(Licence);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
