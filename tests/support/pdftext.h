// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

// What a reader gets back from a PDF, through poppler's pdftotext and pdfinfo.
QString pdfText(const QString& path, int page = 0); // page 0: every page
// The text in the order it was drawn, without blanks or line breaks: a text turned across the page
// (a stamp) comes out whole, after what was drawn before it.
QString pdfDrawnText(const QString& path, int page = 0);
int pdfPageCount(const QString& path);
