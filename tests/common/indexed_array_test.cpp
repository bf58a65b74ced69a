/*
 * Checks that IndexedArray accepts only indices from its low bound to its high bound, stores them
 * in order in items and throws std::out_of_range outside them, and that IndexedArray2 lays out its
 * grid with the first index varying slowest.
 */
#include "common/indexed_array.h"

#include <gtest/gtest.h>

using common::IndexedArray;
using common::IndexedArray2;

TEST(IndexedArray, KeepsItsIndexRangeAndRefusesOthers)
{
    IndexedArray<short, 1, 6> a;
    for (long i = 1; i <= 6; ++i)
        EXPECT_EQ(a[i], 0);
    a[1] = 11;
    a[6] = 66;
    EXPECT_EQ(a.items.front(), 11);
    EXPECT_EQ(a.items.back(), 66);
    EXPECT_THROW(a[0], std::out_of_range);
    EXPECT_THROW(a[7], std::out_of_range);
}

TEST(IndexedArray2, FirstIndexVariesSlowest)
{
    // Columns 0..2 give three items per row, so (1, 2) is item 2 and (2, 0) is item 3.
    IndexedArray2<int, 1, 2, 0, 2> a;
    a(1, 0) = 1;
    a(1, 2) = 3;
    a(2, 0) = 4;
    EXPECT_EQ(a.items[0], 1);
    EXPECT_EQ(a.items[2], 3);
    EXPECT_EQ(a.items[3], 4);
    EXPECT_THROW(a(0, 0), std::out_of_range);
    EXPECT_THROW(a(1, 3), std::out_of_range);
}
