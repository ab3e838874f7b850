// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QFileDialog>

class QLabel;

// A file-open dialog for pictures (the extensions of PictureFile) that previews the file under
// the cursor beside the list, scaled down to fit. Object names: the dialog "PictureFileDialog",
// the preview "PicturePreview".
class PictureFileDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit PictureFileDialog(QWidget* parent = nullptr, const QString& caption = {});

    // Asks for a picture, starting at `preset` (a file name, possibly empty); the chosen file's
    // full path, or empty text when cancelled.
    static QString getPicture(QWidget* parent, const QString& caption, const QString& preset);

private:
    void showPreview(const QString& path);

    QLabel* m_preview;
};
