// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <optional>

class QDateTimeEdit;

// A date typed whole into a date box the clerk clicked into: "20261001", "2026-10-1",
// "2026.10.1", "2026/10/1" or "2026年10月1日" (year first, four digits). Qt's own box would take
// digits only into a section selected by Tab or an arrow key and silently drop them after a click.
namespace DateTyping {

// The date `typed` stands for, or empty with `why` said in Chinese. `withDay` is false for a box
// that shows only year and month, where "202610" and "2026-10" are whole (the first of the month).
std::optional<QDate> parse(const QString& typed, bool withDay, QString* why = nullptr);

// From the next digit typed with nothing selected, the box shows what is typed and takes it as
// its date on Enter, Tab or when the focus leaves; one it cannot take leaves its date as it was,
// says why in its tooltip, and (on Enter or Tab) keeps the typed text and the focus to mend it.
// Esc gives the date back. Installed once per box.
void install(QDateTimeEdit* box);

} // namespace DateTyping
