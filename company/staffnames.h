// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QStringList>

class Dataset;

// 姓名 of every row of the staff dataset, first to last. A closed or unreadable dataset gives
// the names read so far: the lists that offer them must not fail for want of staff.
QStringList readStaffNames(const Dataset& staff);
