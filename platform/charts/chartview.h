#pragma once

#include "chartcontent.h"

#include <QWidget>
#include <memory>

class ChartDrawing;

// A chart in a window: shows a content, and offers on its context menu (mouse or the menu key)
// 另存图表… (PNG or PDF) and 打印图表. A click on a bar reports which one.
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

    QSize sizeHint() const override;

signals:
    // A bar (a segment of a stacked bar) was clicked: its series and category in the content.
    void barClicked(int series, int category);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The content laid out at the view's size, made when first needed after either changes
    // (a hidden view is resized without a resize event).
    const ChartDrawing& drawing() const;

    ChartContent m_content;
    mutable std::unique_ptr<ChartDrawing> m_drawing;
    mutable QSize m_drawnSize;
};
