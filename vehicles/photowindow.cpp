// SPDX-License-Identifier: GPL-2.0-or-later
#include "photowindow.h"

#include "data1.h"
#include "errors.h"
#include "guardedapplication.h"
#include "picturefile.h"
#include "picturefiledialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Shows, chooses, stores and removes the photo of the current vehicle. On each show the path is
// read from the record into m_file and the picture loaded from it. ChooseClick() changes only the
// picture and m_file; the record follows when SaveClick() posts it, so closing without saving
// drops the choice. DeleteClick() writes to the record at once.
const QString kPhotoField = QStringLiteral("车主照片");
}

TForm5::TForm5(TData1& data, QWidget* parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("车辆照片"));
    auto* layout = new QHBoxLayout(this);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setAccessibleName(QStringLiteral("车主照片"));
    m_picture->setFixedSize(169, 169);
    m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop); // natural size from the top-left, clipped
    m_picture->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(m_picture);

    auto* buttons = new QVBoxLayout;
    auto* choose = new QPushButton(QStringLiteral("照片文件"), this);
    choose->setObjectName(QStringLiteral("ChooseButton"));
    auto* save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("SaveButton"));
    auto* remove = new QPushButton(QStringLiteral("删除照片"), this);
    remove->setObjectName(QStringLiteral("DeleteButton"));
    // With auto-default off on the other two, Enter means 保存 whichever button has the focus.
    choose->setAutoDefault(false);
    remove->setAutoDefault(false);
    save->setDefault(true);
    connectGuarded(choose, &QPushButton::clicked, this, [this] { ChooseClick(); });
    connectGuarded(save, &QPushButton::clicked, this, [this] { SaveClick(); });
    connectGuarded(remove, &QPushButton::clicked, this, [this] { DeleteClick(); });
    buttons->addWidget(choose);
    buttons->addWidget(save);
    buttons->addWidget(remove);
    buttons->addStretch();
    layout->addLayout(buttons);
}

void TForm5::showModal()
{
    exec();
}

bool TForm5::showPicture(const QString& path)
{
    // A blank path is not loaded at all and takes the same way out as a failed load. This covers
    // the single blank that DeleteClick() stores.
    const QImage image = path.trimmed().isEmpty() ? QImage() : PictureFile::load(path);
    if (image.isNull()) {
        m_picture->clear();
        return false;
    }
    m_picture->setPixmap(QPixmap::fromImage(image));
    return true;
}

void TForm5::showEvent(QShowEvent* event)
{
    const Dataset& vehicles = *m_data.ADODataSet1;
    // Without a current row the path is empty, which also removes the picture of the vehicle shown
    // before.
    m_file = vehicles.currentRow() >= 0 ? vehicles.fieldValue(kPhotoField).toString() : QString();
    showPicture(m_file); // a file that moved away just leaves the box empty
    QDialog::showEvent(event);
}

void TForm5::ChooseClick()
{
    const QString chosen = PictureFileDialog::getPicture(this, QStringLiteral("照片文件"), m_file);
    if (chosen.isEmpty())
        return;
    QString error;
    const QImage image = PictureFile::load(chosen, &error);
    // Picture and m_file change only after a successful load, so an unreadable file leaves the
    // former photo and path in place.
    if (image.isNull())
        throw AppError(error);
    m_picture->setPixmap(QPixmap::fromImage(image));
    m_file = chosen;
}

void TForm5::SaveClick()
{
    Dataset& vehicles = *m_data.ADODataSet1;
    // The record may already be in editing, so edit() is called only when needed. post() ends the
    // editing of the whole row, including changes pending in other fields.
    if (!vehicles.isEditing())
        vehicles.edit();
    // If nothing was chosen, this is the path read when the window was shown, so the same value is
    // written back.
    vehicles.setFieldValue(kPhotoField, m_file);
    vehicles.post();
}

void TForm5::DeleteClick()
{
    Dataset& vehicles = *m_data.ADODataSet1;
    if (!vehicles.isEditing())
        vehicles.edit();
    vehicles.setFieldValue(kPhotoField, QStringLiteral(" ")); // one blank marks a removed photo
    vehicles.post();
    // Cleared only after the post, so if that throws, the photo stays on show. m_file must go as
    // well, or a later 保存 would write the old path back.
    m_picture->clear();
    m_file.clear();
}
