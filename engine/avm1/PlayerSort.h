#pragma once

#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

namespace vdn::avm1 {

// The order in which Array.sort and sortOn visit and leave the elements.
// Which pairs a comparator is asked about, and so where equal elements and
// a script's inconsistent answers leave things, follow Flash Player's
// quicksort:
//   - a range of two compares its ends once and swaps them when the first
//     is greater;
//   - a longer range takes its first element as the pivot p and scans with
//     i from the second element up while p is greater than a[i], and with
//     j from the end down while p is not greater than a[j], skipping the
//     element the up scan stopped on; an up scan that runs off the end puts
//     the pivot last; otherwise the two stopped elements are swapped and
//     both scans go on from where they stand, asking again about the
//     elements just swapped, until they meet; the pivot then swaps with
//     a[j], and the part before it is sorted before the part after it.
// `greater(x, y)` answers for items x and y; any answers give a permutation
// of the items (only swaps move them, every index stays inside its range),
// and consistent answers the sorted order. The ranges wait on a list of our
// own, not the native stack, as a sorted input makes them one deep per item.
// `greater` may throw; nothing is left half done outside the returned list.
template <typename Greater>
[[nodiscard]] std::vector<std::size_t> playerSortedOrder(std::size_t count, Greater&& greater)
{
    std::vector<std::size_t> a(count);
    std::iota(a.begin(), a.end(), std::size_t{0});
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    if (count > 1)
        ranges.emplace_back(0, count - 1);
    while (!ranges.empty()) {
        const auto [low, high] = ranges.back();
        ranges.pop_back();
        if (high - low == 1) {
            if (greater(a[low], a[high]))
                std::swap(a[low], a[high]);
            continue;
        }
        const std::size_t pivot = a[low];
        std::size_t i = low + 1;
        std::size_t j = high;
        for (;;) {
            while (i <= high && greater(pivot, a[i]))
                ++i;
            if (i > high) {
                j = high;
                break;
            }
            if (j == i)
                --j;
            while (j > low && !greater(pivot, a[j]))
                --j;
            if (i >= j)
                break;
            std::swap(a[i], a[j]);
        }
        std::swap(a[low], a[j]);
        // The part after the pivot waits under the part before it; a part
        // of one element is in place.
        if (j + 1 < high)
            ranges.emplace_back(j + 1, high);
        if (j > low + 1)
            ranges.emplace_back(low, j - 1);
    }
    return a;
}

} // namespace vdn::avm1
