// Blocks for large tables written all over at once, such as a hash table that doubles or a
// picture's pixels. From the heap, a fresh table of 8 MiB is first touched by the writes that fill
// it: a page fault for every 4 KiB, and on a virtual machine each fault is a trip out of the
// program that costs microseconds. Mapped on their own and made present in one call, the same
// pages cost one trip.
//
// Ordinary pages, not huge ones: on a virtual machine that hands free memory back to its host, a
// huge page taken afresh costs the host's work for all its 512 small pages, and it comes from the
// free memory most likely handed back. Measured on such a machine: 8 MiB made present in huge pages
// after a few seconds' rest took 20 ms, in small pages 2 to 10 ms; a scan of 100,000 pages whose
// heap grew in huge pages ran at 12,500 to 13,700 pages a second in a fresh process, in small pages
// at 18,300 to 18,900 (16,000 to 20,200 either way once the memory had been used).
#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace heap_pages {

// Below this a table comes from the heap as any other block.
inline constexpr std::size_t TableBlockMinimum = std::size_t(2) << 20;

// A zero-filled block of Size bytes, mapped from the system on its own and made present in one
// call. nullptr when the system refuses the mapping. Give it back with FreeTableBlock and the same
// Size.
void *AllocateTableBlock(std::size_t Size);
void FreeTableBlock(void *Block, std::size_t Size);

// For containers of such tables: blocks of TableBlockMinimum or more are table blocks, smaller
// ones come from the heap.
template <class T> struct TTableBlockAllocator {
    using value_type = T;
    TTableBlockAllocator() = default;
    template <class U> TTableBlockAllocator(const TTableBlockAllocator<U> &) {}
    T *allocate(std::size_t N) {
        if (N > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        if (N * sizeof(T) < TableBlockMinimum)
            return std::allocator<T>().allocate(N);
        if (void *block = AllocateTableBlock(N * sizeof(T)))
            return static_cast<T *>(block);
        throw std::bad_alloc();
    }
    void deallocate(T *P, std::size_t N) {
        if (N * sizeof(T) < TableBlockMinimum)
            std::allocator<T>().deallocate(P, N);
        else
            FreeTableBlock(P, N * sizeof(T));
    }
    template <class U> bool operator==(const TTableBlockAllocator<U> &) const { return true; }
};

} // namespace heap_pages
