/*
 * Shows the manual in a read-only text box that fills a maximised dialog. The constructor only
 * builds the box; each showing finds the file, reads it whole and replaces the text, so an edited
 * manual appears without a restart.
 */
#include "helpwindow.h"

#include "errors.h"
#include "gbktext.h"
#include "programfolder.h"
#include "rtf.h"

#include <QFile>
#include <QTextEdit>
#include <QVBoxLayout>

Thelp::Thelp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Thelp"));
    setWindowTitle(QStringLiteral("软件帮助"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowState(Qt::WindowMaximized);

    RichEdit1 = new QTextEdit;
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setAccessibleName(QStringLiteral("使用说明"));
    RichEdit1->setReadOnly(true);
    // Text can be selected and copied by mouse or keyboard, but links are not followed.
    RichEdit1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont songti(QStringLiteral("宋体"));
    songti.setPixelSize(14);
    RichEdit1->setFont(songti);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RichEdit1);
    resize(800, 600);
}

void Thelp::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    loadManual();
}

void Thelp::loadManual()
{
    // The working folder's own manual first (an office's), then the one installed with the program.
    const QString name = QStringLiteral("Readme.txt");
    // The bare name is looked up in the current working directory, so the choice can change if
    // that directory does.
    QFile file(QFile::exists(name) ? name : ProgramFolder::file(name));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法打开文件 Readme.txt：%1").arg(file.errorString()));
    const QByteArray bytes = file.readAll();
    // The content decides the format and not the .txt ending: RTF is read with its formatting, and
    // other content is taken as plain GBK text.
    if (Rtf::isRtf(bytes))
        Rtf::read(bytes, *RichEdit1->document());
    else
        RichEdit1->setPlainText(Gbk::decode(bytes));
}
