// The main heap in huge pages. A scan keeps the text of every page it reads: hundreds of megabytes
// the program touches for the first time, each 4 KiB of it one page fault, and on a virtual machine
// a fault costs tens of microseconds. In 2 MiB pages the same memory costs one fault in 512.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace heap_pages {

// From the first call on, the main heap grows in steps of several huge pages, and what it grows by
// is asked to be backed by huge pages. Call it as the heap grows (once per page kept is cheap: it
// makes a system call only when the heap has grown since). Where the system has no huge pages it
// changes nothing but the step. Any thread.
void FollowHeapGrowth();

// Below this a table comes from the heap as any other block.
inline constexpr std::size_t HugeBlockMinimum = std::size_t(2) << 20;

// A zero-filled block of Size bytes for a table written all over at once, such as a hash table
// that doubles: mapped from the system on its own, on a 2 MiB boundary, asked for huge pages and
// made present in one call. On a machine whose page faults are dear the first touch of a fresh
// 8 MiB table took 2,048 faults (about 20 ms); this way it takes four or none. nullptr when the
// system refuses the mapping. Give it back with FreeHugeBlock and the same Size.
void *AllocateHugeBlock(std::size_t Size);
void FreeHugeBlock(void *Block, std::size_t Size);

// For containers of such tables: blocks of HugeBlockMinimum or more are huge blocks, smaller ones
// come from the heap.
template <class T> struct THugeBlockAllocator {
    using value_type = T;
    THugeBlockAllocator() = default;
    template <class U> THugeBlockAllocator(const THugeBlockAllocator<U> &) {}
    T *allocate(std::size_t N) {
        if (N > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        if (N * sizeof(T) < HugeBlockMinimum)
            return std::allocator<T>().allocate(N);
        if (void *block = AllocateHugeBlock(N * sizeof(T)))
            return static_cast<T *>(block);
        throw std::bad_alloc();
    }
    void deallocate(T *P, std::size_t N) {
        if (N * sizeof(T) < HugeBlockMinimum)
            std::allocator<T>().deallocate(P, N);
        else
            FreeHugeBlock(P, N * sizeof(T));
    }
    template <class U> bool operator==(const THugeBlockAllocator<U> &) const { return true; }
};

} // namespace heap_pages
