// SPDX-License-Identifier: GPL-2.0-or-later
#include "picturefiledialog.h"

#include "picturefile.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
constexpr int previewSide = 160;
}

PictureFileDialog::PictureFileDialog(QWidget* parent, const QString& caption)
    : QFileDialog(parent, caption), m_preview(new QLabel(this))
{
    setObjectName(QStringLiteral("PictureFileDialog"));
    // The preview needs Qt's own dialog: a native one has no room for it.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    setNameFilter(PictureFile::dialogFilter());

    m_preview->setObjectName(QStringLiteral("PicturePreview"));
    m_preview->setAccessibleName(QStringLiteral("预览"));
    m_preview->setFixedSize(previewSide, previewSide);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    // Qt's dialog lays itself out on a grid; the preview takes a column of its own on the right.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_preview, 1, grid->columnCount(), 1, 1, Qt::AlignTop);

    // The file name box follows the selection (a click, the arrow keys, selectFile) and what is
    // typed, so it names the file that Open would take; currentChanged alone misses selectFile.
    connect(this, &QFileDialog::currentChanged, this, &PictureFileDialog::showPreview);
    if (auto* fileName = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(fileName, &QLineEdit::textChanged, this, [this] { showPreview(selectedFiles().value(0)); });
}

void PictureFileDialog::showPreview(const QString& path)
{
    const QImage image = QFileInfo(path).isFile() ? PictureFile::load(path) : QImage();
    if (image.isNull()) {
        m_preview->clear();
        return;
    }
    // Small pictures keep their size; only larger ones shrink to fit.
    const QSize box = m_preview->contentsRect().size();
    const bool fits = image.width() <= box.width() && image.height() <= box.height();
    m_preview->setPixmap(
        QPixmap::fromImage(fits ? image : image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

QString PictureFileDialog::getPicture(QWidget* parent, const QString& caption, const QString& preset)
{
    PictureFileDialog dialog(parent, caption);
    if (!preset.trimmed().isEmpty())
        dialog.selectFile(preset);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}
