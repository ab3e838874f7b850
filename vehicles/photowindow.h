// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class TData1;

// The owner's photo of the current vehicle: the record keeps the picture file's full path.
class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(TData1& data, QWidget* parent = nullptr);
    void showModal();

    QString rememberedFile() const { return m_file; }
    // Shows the picture of `path` in the box; false (box cleared) when it cannot be loaded.
    bool showPicture(const QString& path);
    void ChooseClick();  // 照片文件
    void SaveClick();    // 保存
    void DeleteClick();  // 删除照片

protected:
    void showEvent(QShowEvent* event) override;

private:
    TData1& m_data;
    QLabel* m_picture;
    QString m_file;
};
