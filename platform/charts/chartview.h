// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "chartcontent.h"

#include <QWidget>
#include <memory>

class ChartDrawing;
class QAction;
class QMenu;

// A chart in a window: shows a content, and offers on its context menu (the mouse, the menu key
// or Shift+F10, and a screen reader's "show menu") 显示数据表 (Ctrl+T: the figures as a table),
// 另存图表… (PNG or PDF) and 打印图表. A tooltip gives the exact figure under the mouse; a click on
// a bar reports which one. Its accessible description says what it shows.
class ChartView : public QWidget {
    Q_OBJECT
public:
    // `name` is what screen readers call the chart, and its saved file's name.
    explicit ChartView(const QString& name, QWidget* parent = nullptr);
    ~ChartView() override;

    void setContent(const ChartContent& content);
    const ChartContent& content() const { return m_content; }
    // Where the bar of a series over a category is drawn; empty when there is none.
    QRectF barRect(int series, int category) const;

    // Writes the chart as it is on screen (PNG) or on an A4 page (PDF), by the file's extension;
    // throws AppError.
    void saveTo(const QString& path) const;
    // Asks for a file as the program's other saves do, then writes it.
    void saveAs();
    // The chart alone on the current printer.
    void printChart();
    // The figures in a small window of their own, until it is closed.
    void showTable();
    // The context menu at `globalPos`; by the keyboard, without a position, over the chart.
    void openMenu(const QPoint& globalPos);
    void openMenu();
    QMenu* menu() const { return m_menu; }

    // What the tooltip over `point` says: the series, the category and the value with its unit;
    // empty away from every bar and point.
    QString figureAt(const QPointF& point) const;

    QSize sizeHint() const override;

signals:
    // A bar (a segment of a stacked bar) was clicked: its series and category in the content.
    void barClicked(int series, int category);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The content laid out at the view's size, made when first needed after either changes
    // (a hidden view is resized without a resize event).
    const ChartDrawing& drawing() const;

    ChartContent m_content;
    QMenu* m_menu;
    mutable std::unique_ptr<ChartDrawing> m_drawing;
    mutable QSize m_drawnSize;
};
