// Room for the long lists of a large region. A list of many megabytes is
// mapped from the system page by page, and on a virtual machine each page's
// first touch costs microseconds: on the largest regions that was a fifth of
// the meshing time, and a share that grew with the mesh. A reserve through
// reserveLarge asks the system to back the list with 2 MB pages where it
// can (a hint: the list stays an ordinary vector, and where the system
// gives no large pages nothing changes).
#pragma once

#include <cstddef>
#include <vector>

namespace tessaro {

// Asks for large pages under [data, data + bytes): only the whole 2 MB
// pages inside the range, and only when it spans a few of them.
void adviseLargePages(const void* data, std::size_t bytes);

// list.reserve(count), advised as above.
template <class T>
void reserveLarge(std::vector<T>& list, std::size_t count)
{
    list.reserve(count);
    adviseLargePages(list.data(), list.capacity() * sizeof(T));
}

}  // namespace tessaro
