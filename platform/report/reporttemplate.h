// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <functional>

class QPainter;

// A report template as read from its file (format in docs/report-templates.md). Every length is
// in millimetres; positions inside a band are relative to the band's top-left corner, which lies
// on the page's left margin.

struct ReportFrame {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double width = 0.2;

    bool any() const { return left || top || right || bottom; }
};

// A text object: fixed text, a value set by name, or text with [field] expressions.
struct ReportText {
    QString name;
    QRectF rect;
    QString text;
    QString fontFamily = QStringLiteral("宋体");
    double pointSize = 10.5;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = true;
    QColor color = Qt::black;
    ReportFrame frame;

    QFont font() const;
};

struct ReportLine {
    QLineF line;
    double width = 0.2;
};

// Draws a picture into `target`, in the painter's own units; the box is `millimetres` large on paper.
using ReportDraw = std::function<void(QPainter& painter, const QRectF& target, const QSizeF& millimetres)>;

// A picture object: the program gives it a drawing by name (a chart); without one it stays empty.
struct ReportPicture {
    QString name;
    QRectF rect;
    ReportDraw draw;
};

enum class BandKind { Title, PageHeader, Data, Summary, PageFooter };

struct ReportBand {
    BandKind kind = BandKind::Title;
    double height = 0;
    QString dataset; // the data band's dataset name
    QVector<ReportText> texts;
    QVector<ReportLine> lines;
    QVector<ReportPicture> pictures;
};

struct ReportPage {
    QSizeF size{210, 297};
    QMarginsF margins{10, 10, 10, 10};
    QVector<ReportBand> bands;

    const ReportBand* band(BandKind kind) const;
};

struct ReportTemplate {
    QString title;
    QVector<ReportPage> pages;

    ReportText* findText(const QString& name);
    const ReportText* findText(const QString& name) const;
    ReportPicture* findPicture(const QString& name);
    const ReportPicture* findPicture(const QString& name) const;

    // Both throw AppError naming the file and the line of the first fault.
    static ReportTemplate fromFile(const QString& path);
    static ReportTemplate fromXml(const QByteArray& xml, const QString& origin);
};
