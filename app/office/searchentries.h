// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "vehiclesearch.h"

class TData1;

// What the search box finds each taxi by, read from the register: the vehicles held in memory and
// one statement over all drivers.
namespace SearchEntries {

QHash<QString, VehicleSearchBox::Entry> read(const TData1& data);

} // namespace SearchEntries
