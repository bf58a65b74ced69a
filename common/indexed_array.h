// Fixed-size arrays that keep the index ranges of the unit's data (1 to 6, 0 to 459, ...).
// Every access is checked: a bad index throws instead of touching memory it does not own.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace common {

// Builds the message from the failing index and the inclusive bounds: index 7 on 1..6 gives
// "Subscript out of range: 7 not in 1..6".
[[noreturn]] inline void throwIndexError(long index, long lo, long hi)
{
    throw std::out_of_range("Subscript out of range: " + std::to_string(index) + " not in " +
                            std::to_string(lo) + ".." + std::to_string(hi));
}

// Lo and Hi are both inclusive, and element i lives at items[i - Lo]. An array over 1..6 holds 6
// items, with index 1 at items[0].
template <class T, long Lo, long Hi>
struct IndexedArray {
    static_assert(Hi >= Lo);
    static constexpr long lo = Lo;
    static constexpr long hi = Hi;
    // Hi - Lo + 1, so 0..459 gives 460 elements.
    static constexpr std::size_t count = static_cast<std::size_t>(Hi - Lo + 1);

    // Value-initialised, so numeric elements start at zero.
    std::array<T, count> items{};

    static constexpr bool contains(long i) { return i >= Lo && i <= Hi; }
    // Checks the range before computing the offset, so a bad index throws std::out_of_range and
    // never reaches the storage.
    T& operator[](long i)
    {
        if (!contains(i))
            throwIndexError(i, Lo, Hi);
        return items[static_cast<std::size_t>(i - Lo)];
    }
    const T& operator[](long i) const
    {
        if (!contains(i))
            throwIndexError(i, Lo, Hi);
        return items[static_cast<std::size_t>(i - Lo)];
    }
    // The pointer starts at element Lo; access through it has no range check.
    T* data() { return items.data(); }
    const T* data() const { return items.data(); }
    static constexpr std::size_t size() { return count; }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
    void fill(const T& v) { items.fill(v); }
    bool operator==(const IndexedArray&) const = default;
};

// Two index ranges; the first index varies slowest (as in the files).
template <class T, long Lo1, long Hi1, long Lo2, long Hi2>
struct IndexedArray2 {
    static_assert(Hi1 >= Lo1 && Hi2 >= Lo2);
    static constexpr long lo1 = Lo1, hi1 = Hi1, lo2 = Lo2, hi2 = Hi2;
    static constexpr std::size_t rows = static_cast<std::size_t>(Hi1 - Lo1 + 1);
    static constexpr std::size_t cols = static_cast<std::size_t>(Hi2 - Lo2 + 1);

    std::array<T, rows * cols> items{};

    // Lets callers test a pair without the exception that operator() throws.
    static constexpr bool contains(long i, long j) { return i >= Lo1 && i <= Hi1 && j >= Lo2 && j <= Hi2; }
    T& operator()(long i, long j) { return items[offset(i, j)]; }
    const T& operator()(long i, long j) const { return items[offset(i, j)]; }
    T* data() { return items.data(); }
    const T* data() const { return items.data(); }
    static constexpr std::size_t size() { return rows * cols; }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
    void fill(const T& v) { items.fill(v); }
    bool operator==(const IndexedArray2&) const = default;

private:
    // Each index is checked on its own, so the message names the one that failed. Elements are
    // stored row by row: rows 1..3 with columns 0..4 give 5 columns, and (2, 3) lands at 1 * 5 + 3
    // = 8.
    static std::size_t offset(long i, long j)
    {
        if (i < Lo1 || i > Hi1)
            throwIndexError(i, Lo1, Hi1);
        if (j < Lo2 || j > Hi2)
            throwIndexError(j, Lo2, Hi2);
        return static_cast<std::size_t>(i - Lo1) * cols + static_cast<std::size_t>(j - Lo2);
    }
};

} // namespace common
