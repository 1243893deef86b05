#pragma once
// The row position of every node or element number of a table. Its memory
// follows the count of rows, not the largest number: numbers that run
// nearly without gaps are looked up directly in a vector over 1 .. largest,
// sparse numbers (one node numbered 100000000 among a hundred) by a binary
// search over the sorted pairs of number and row.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

class NumberIndex {
public:
    // Indexes rows 0 .. count - 1, numberOfRow(j) giving the number of row
    // j; numbers below 1 are left out, and of a number given twice the
    // later row is kept.
    template <class NumberOfRow>
    void Rebuild(int count, NumberOfRow numberOfRow) {
        Clear();
        for (int j = 0; j < count; ++j) largest_ = std::max(largest_, numberOfRow(j));
        const long long rows = std::max(count, 0);
        if (largest_ <= kDenseFactor * rows + kDenseSlack) {
            dense_.assign(static_cast<std::size_t>(largest_), -1);
            for (int j = 0; j < count; ++j)
                if (const int n = numberOfRow(j); n >= 1) dense_[static_cast<std::size_t>(n - 1)] = j;
            return;
        }
        sparse_.reserve(static_cast<std::size_t>(rows));
        for (int j = 0; j < count; ++j)
            if (const int n = numberOfRow(j); n >= 1) sparse_.emplace_back(n, j);
        // Stable, so that the later of two rows of one number comes last.
        std::stable_sort(sparse_.begin(), sparse_.end(),
                         [](const Entry& a, const Entry& b) { return a.first < b.first; });
    }

    void Clear() {
        dense_.clear();
        dense_.shrink_to_fit();
        sparse_.clear();
        sparse_.shrink_to_fit();
        largest_ = 0;
    }

    // The row of `number`; -1 when no row carries it.
    int RowOf(int number) const {
        if (number < 1 || number > largest_) return -1;
        if (!dense_.empty()) return dense_[static_cast<std::size_t>(number - 1)];
        auto it =
            std::upper_bound(sparse_.begin(), sparse_.end(), number, [](int n, const Entry& e) { return n < e.first; });
        return it != sparse_.begin() && (--it)->first == number ? it->second : -1;
    }

    // The largest number in use (0 when none): ranges stop there.
    int Largest() const { return largest_; }

    // Bytes held, for the benchmarks.
    std::size_t Bytes() const { return dense_.capacity() * sizeof(int) + sparse_.capacity() * sizeof(Entry); }

private:
    using Entry = std::pair<int, int>;
    // A direct vector while it stays within this many entries per row (plus
    // the slack, so that small tables always look up directly).
    static constexpr long long kDenseFactor = 4;
    static constexpr long long kDenseSlack = 4096;

    std::vector<int> dense_;
    std::vector<Entry> sparse_;
    int largest_ = 0;
};
