// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

class Dataset;

// Keeps a grid's hands off the payments of closed days (关账): such a row cannot be edited or
// deleted, a row cannot get its 缴费日期 moved into a closed day, and a new row dated on one cannot
// be stored. Each is refused with ClosedDays::refusal before anything changes, so the clerk reads
// why instead of the engine's error from the register's own triggers, which refuse it as well.
namespace ClosedFeeGuard {

// Adds the checks to the handlers `fees` (a dataset of 买费) already has; they run first.
void install(Dataset& fees);

} // namespace ClosedFeeGuard
