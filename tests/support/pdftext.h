#pragma once

#include <QString>

// What a reader gets back from a PDF, through poppler's pdftotext and pdfinfo.
QString pdfText(const QString& path, int page = 0); // page 0: every page
int pdfPageCount(const QString& path);
