// Blocks for large tables written all over at once, such as a hash table that doubles or a
// picture's pixels. From the heap, a fresh table of 8 MiB is first touched by the writes that fill
// it: a page fault for every 4 KiB, and on a virtual machine each fault is a trip out of the
// program that costs microseconds. Mapped on their own and made present in one call, the same
// pages cost one trip. On such a machine the first write to each page can still cost the host's
// work afterwards (36 MB made present in 7 ms took 50 ms more at their first writes): owners that
// fill a block well after making it hand those writes to a TPageWarmer (pictures, a PNG's rows).
//
// Ordinary pages, not huge ones: on a virtual machine that hands free memory back to its host, a
// huge page taken afresh costs the host's work for all its 512 small pages, and it comes from the
// free memory most likely handed back. Measured on such a machine: 8 MiB made present in huge pages
// after a few seconds' rest took 20 ms, in small pages 2 to 10 ms; a scan of 100,000 pages whose
// heap grew in huge pages ran at 12,500 to 13,700 pages a second in a fresh process, in small pages
// at 18,300 to 18,900 (16,000 to 20,200 either way once the memory had been used).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

namespace heap_pages {

// Below this a table comes from the heap as any other block.
inline constexpr std::size_t TableBlockMinimum = std::size_t(2) << 20;

// A zero-filled block of Size bytes, mapped from the system on its own and made present in one
// call. nullptr when the system refuses the mapping. Give it back with FreeTableBlock and the same
// Size.
void *AllocateTableBlock(std::size_t Size);
// The same, its pages left to come as they are first written (or as a TPageWarmer takes them).
void *MapBlock(std::size_t Size);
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

// Working memory needed for a moment at a time, such as a picture's packed and unpacked data while it
// is read: tens of megabytes, written once and dropped. Fresh pages cost a trip out of the program
// each, which on a virtual machine made unpacking a 36 MB picture take twice as long. The last block
// given back is kept a few seconds for the next such work, then handed back to the system.
class TScratchKeeper {
  public:
    explicit TScratchKeeper(std::chrono::milliseconds Keep) : FKeep(Keep) {}
    ~TScratchKeeper();
    TScratchKeeper(const TScratchKeeper &) = delete;
    TScratchKeeper &operator=(const TScratchKeeper &) = delete;

    // A block of at least Size bytes, present but not cleared, or nullptr when the system refuses
    // one. Got receives the block's real size, which GiveBack needs.
    void *Take(std::size_t Size, std::size_t &Got);
    void GiveBack(void *Block, std::size_t Size);
    // The size of the block kept for the next work; 0 when none is.
    std::size_t Kept() const;

  private:
    void Watch();

    const std::chrono::milliseconds FKeep;
    mutable std::mutex FLock;
    std::condition_variable FWake;
    void *FBlock = nullptr;
    std::size_t FSize = 0;
    std::chrono::steady_clock::time_point FUntil;
    bool FClosing = false;
    std::thread FWatcher;
};

// The program's own keeper.
TScratchKeeper &Scratch();

// A scratch block for the life of a scope.
class TScratchBlock {
  public:
    explicit TScratchBlock(std::size_t Size, TScratchKeeper &Keeper = Scratch())
        : FKeeper(Keeper), FData(static_cast<unsigned char *>(Keeper.Take(Size, FSize))) {}
    ~TScratchBlock() { FKeeper.GiveBack(FData, FSize); }
    TScratchBlock(const TScratchBlock &) = delete;
    TScratchBlock &operator=(const TScratchBlock &) = delete;
    unsigned char *Data() const { return FData; }

  private:
    TScratchKeeper &FKeeper;
    std::size_t FSize = 0;
    unsigned char *FData;
};

} // namespace heap_pages
