#pragma once

#include "chartspec.h"

class QChart;

// Builds the chart that shows a spec, in the shared look. Bar series come first (their sets in
// the spec's order), then the lines, all over one category axis and one value axis from 0.
namespace ChartBuilder {

// The caller owns the chart (a chart view takes it over).
QChart* build(const ChartSpec& spec);

// Shows `spec` in a chart built before, keeping its series, axes and look, when the spec has the
// same bars, lines and kind of category axis; false, with nothing changed, when it has not.
bool update(QChart* chart, const ChartSpec& spec);

} // namespace ChartBuilder
