#include "Tessaro_DLL/model/LargeLists.h"

#include <sys/mman.h>

#include <cstdint>

namespace tessaro {

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{1} << 21;
// Below this a list is not advised: a page or two gains little, and small
// lists share their pages with others.
constexpr std::size_t kAdviseFrom = 4 * kLargePage;

}  // namespace

void adviseLargePages(const void* data, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    if (data == nullptr || bytes < kAdviseFrom) return;
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kLargePage - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace tessaro
