// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A test's own installation of the program: data.vhx, the report templates and the list files
// in one temporary folder, where the program looks for its side files, and the data module
// opened on it. Tests that include this define TEMPLATES, the folder of the shipped templates.

#include "data1.h"
#include "modalanswerer.h"
#include "programfolder.h"
#include "testfolder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <memory>

class ProgramFixture {
public:
    ProgramFixture()
    {
        const QDir templates(QStringLiteral(TEMPLATES));
        for (const QString& name : templates.entryList({QStringLiteral("*.frf")}, QDir::Files))
            QFile::copy(templates.filePath(name), folder.file(name));
        ProgramFolder::setPath(folder.path());
    }
    ~ProgramFixture()
    {
        data.reset();
        ProgramFolder::setPath({});
    }

    // Opens the data module on the fixture rows added so far, with the office's settings.
    TData1& openData()
    {
        data = std::make_unique<TData1>(folder.dataLocation());
        data->province = [] { return QStringLiteral("粤A"); };
        data->company = [] { return QStringLiteral("顺达出租汽车公司"); };
        return *data;
    }

    TestFolder folder;
    std::unique_ptr<TData1> data;
};

// Plans for the next report preview: the pages it shows go to `pdfPath`, then it is closed.
inline void exportNextPreview(ModalAnswerer& answerer, const QString& pdfPath)
{
    answerer.handle([pdfPath](QWidget* preview) {
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(pdfPath);
        // The preview paints its pages on whatever printer asks for them.
        emit preview->findChild<QPrintPreviewWidget*>()->paintRequested(&pdf);
        preview->findChild<QAction*>(QStringLiteral("close"))->trigger();
    });
}
