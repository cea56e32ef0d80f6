#pragma once
// What a pick left in PickedRow, checked by the picker's names for its
// elements: a name that no longer stands where its column does fails.

#include <gtest/gtest.h>

#include <QString>

#include <utility>
#include <vector>

#include "core/shared_values.h"

// Each named element holds its text as read, every other element is empty.
// The texts must differ from each other for a swap of two names to show.
template <class Pick>
void ExpectPickedRow(const std::vector<std::pair<Pick, QString>> &named)
{
    const auto &row = shared().PickedRow;
    std::vector<QString> wanted(row.size());
    for (const auto &[element, text] : named)
        wanted[size_t(element)] = text;
    for (size_t e = 0; e < row.size(); ++e)
        EXPECT_EQ(row[e].toString(), wanted[e]) << "element " << e;
}
