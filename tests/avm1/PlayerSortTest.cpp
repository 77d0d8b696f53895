// Array.sort's order: which pairs it asks about and where equal items end up
// decide what a movie sees, so they are pinned down here, not only the result.
#include "engine/avm1/PlayerSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

namespace vdn::avm1::test {
namespace {

using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;

TEST(PlayerSort, AsksThePlayersPairsAndLeavesEqualItemsWhereThePlayerDoes)
{
    struct Row {
        const char* name;
        std::vector<int> keys;
        std::vector<std::size_t> order;
        Pairs asked;
    };
    const Row rows[] = {
        {"two items", {2, 1}, {1, 0}, {{0, 1}}},
        {"reversed three", {3, 2, 1}, {2, 1, 0}, {{0, 1}, {0, 2}, {2, 1}}},
        {"all equal", {1, 1, 1, 1}, {0, 1, 2, 3}, {{0, 1}, {0, 3}, {0, 2}, {0, 1}, {1, 2}, {1, 3}, {1, 2}, {2, 3}}},
        {"equal keys cross", {2, 1, 2, 1, 2}, {3, 1, 0, 2, 4},
         {{0, 1}, {0, 2}, {0, 4}, {0, 3}, {0, 3}, {0, 2}, {0, 3}, {3, 1}, {2, 4}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Pairs asked;
        const auto order = playerSortedOrder(row.keys.size(), [&](std::size_t x, std::size_t y) {
            asked.emplace_back(x, y);
            return row.keys[x] > row.keys[y];
        });
        EXPECT_EQ(order, row.order);
        EXPECT_EQ(asked, row.asked);
    }
}

TEST(PlayerSort, SortsWhatIsConsistentAndPermutesWhatIsNot)
{
    std::mt19937 random(7);
    for (std::size_t count : {0u, 1u, 2u, 3u, 5u, 16u, 61u, 500u}) {
        std::vector<std::vector<int>> inputs(4, std::vector<int>(count));
        std::iota(inputs[0].begin(), inputs[0].end(), 0);          // sorted
        std::iota(inputs[1].rbegin(), inputs[1].rend(), 0);        // reversed
        for (int& key : inputs[3])
            key = static_cast<int>(random() % 4);                 // many equal
        for (const auto& keys : inputs) {
            auto order = playerSortedOrder(count, [&](std::size_t x, std::size_t y) { return keys[x] > keys[y]; });
            EXPECT_TRUE(std::is_sorted(order.begin(), order.end(),
                                       [&](std::size_t x, std::size_t y) { return keys[x] < keys[y]; }));
            std::sort(order.begin(), order.end());
            EXPECT_EQ(order.size(), count);
            EXPECT_TRUE(std::adjacent_find(order.begin(), order.end()) == order.end());
        }
        // Random answers, as a shuffle's comparator gives: still each item once.
        auto order = playerSortedOrder(count, [&](std::size_t, std::size_t) { return random() % 2 == 0; });
        std::sort(order.begin(), order.end());
        std::vector<std::size_t> all(count);
        std::iota(all.begin(), all.end(), std::size_t{0});
        EXPECT_EQ(order, all);
    }
}

} // namespace
} // namespace vdn::avm1::test
