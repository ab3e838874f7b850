/*
 * Builds the whole about dialog in its constructor as three nested layers: the dialog holds a
 * raised panel, the panel holds an SVG picture, and the picture holds the title label. Each layer
 * gets its own layout, and the widgets are made without a parent because adding them to a layout
 * makes the layout's widget their owner.
 */
#include "aboutbox.h"

#include "widgetstyle.h"

#include <QFrame>
#include <QLabel>
#include <QSvgWidget>
#include <QVBoxLayout>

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

    // A layout set on the picture itself makes the label its child, so the text is painted over
    // the drawing; the stretch below keeps it at the top.
    auto* overPicture = new QVBoxLayout(picture);
    overPicture->addWidget(ProductName);
    overPicture->addStretch();
    auto* inPanel = new QVBoxLayout(panel);
    inPanel->setContentsMargins(2, 2, 2, 2);
    inPanel->addWidget(picture);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(panel);
    // With the 4-pixel margins the panel gets 412 by 292 of this.
    setFixedSize(420, 300);
}
