/*
 * Copies the six range ends unchanged, empty ones included, into a bind list or into the shared
 * print values.
 */
#include "core/list_ranges.h"

#include "core/shared_values.h"

QVariantList ListRanges::values() const { return {dateFrom, dateTo, partyFrom, partyTo, numberFrom, numberTo}; }

void ListRanges::writePrintValues() const
{
    SharedValues &s = shared();
    s.PrintDateFrom = dateFrom;
    s.PrintDateTo = dateTo;
    s.PrintFrom = partyFrom;
    s.PrintTo = partyTo;
    s.PrintFrom2 = numberFrom;
    s.PrintTo2 = numberTo;
}
