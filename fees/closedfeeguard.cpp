// SPDX-License-Identifier: GPL-2.0-or-later
#include "closedfeeguard.h"

#include "closeddays.h"
#include "dataset.h"
#include "dateformat.h"
#include "errors.h"

namespace ClosedFeeGuard {

namespace {

const QString kPaidOn = QStringLiteral("缴费日期");

void refuseIfClosed(const Dataset& fees, const QVariant& paidOn)
{
    const QDate day = StoredDate::of(paidOn);
    if (day.isValid() && ClosedDays::isClosed(fees.connection(), day))
        throw AppError(ClosedDays::refusal(day));
}

} // namespace

void install(Dataset& fees)
{
    fees.beforeEdit = [next = std::move(fees.beforeEdit)](Dataset& d) {
        refuseIfClosed(d, d.fieldValue(kPaidOn));
        if (next)
            next(d);
    };
    // The day the row was read with, in case it was closed on another PC since the edit began,
    // and the day it is to be stored with.
    fees.beforePost = [next = std::move(fees.beforePost)](Dataset& d) {
        if (d.state() == Dataset::State::Edit)
            refuseIfClosed(d, d.oldValue(kPaidOn));
        refuseIfClosed(d, d.fieldValue(kPaidOn));
        if (next)
            next(d);
    };
    // Before the question whether to delete: a closed day's row is not offered for deleting.
    fees.beforeDelete = [next = std::move(fees.beforeDelete)](Dataset& d) {
        refuseIfClosed(d, d.fieldValue(kPaidOn));
        if (next)
            next(d);
    };
}

} // namespace ClosedFeeGuard
