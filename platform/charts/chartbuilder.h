#pragma once

#include "chartcontent.h"

class QChart;

// Builds the chart that shows a ChartContent, in the shared look. Bar series come first (their sets
// in the order given), then the lines, all over one category axis and one value axis that starts
// at 0, or below it for a negative value, in plain steps.
namespace ChartBuilder {

// The caller owns the chart (a chart view takes it over).
QChart* build(const ChartContent& content);

// Shows `content` in a chart built before, keeping its series, axes and look, when it has the same
// bars, lines and kind of category axis as the chart; false, with nothing changed, when not.
bool update(QChart* chart, const ChartContent& content);

} // namespace ChartBuilder
