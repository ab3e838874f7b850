#pragma once

#include <QString>

// A demo data file of the given size in `folder`, made once and reused by later runs.
QString benchDataFile(const QString& folder, int vehicles, int fees);
