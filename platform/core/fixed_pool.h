// Room for many small objects of one size, handed out from chunks of many: a long list of them made
// one after another lies together rather than each between the larger blocks made around it (a
// page's text, say), so a search that reads many of them reads few cache lines and memory pages.
// Freed room is used again; the chunks stay for the process, and one pool serves every thread.
//
//     static void *operator new(std::size_t Size) { return TFixedPool<TNode>::Allocate(Size); }
//     static void operator delete(void *P, std::size_t Size) { TFixedPool<TNode>::Free(P, Size); }
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

template <class T> class TFixedPool {
  public:
    static void *Allocate(std::size_t Size) {
        if (Size != sizeof(T))
            return ::operator new(Size);
        TFixedPool &pool = Instance();
        std::lock_guard<std::mutex> lock(pool.FLock);
        if (pool.FFree) {
            TSlot *slot = pool.FFree;
            pool.FFree = slot->Next;
            return slot;
        }
        if (pool.FNext == pool.FEnd) {
            pool.FChunks.push_back(std::make_unique_for_overwrite<TSlot[]>(ChunkSlots));
            pool.FNext = pool.FChunks.back().get();
            pool.FEnd = pool.FNext + ChunkSlots;
        }
        return pool.FNext++;
    }

    static void Free(void *P, std::size_t Size) {
        if (!P)
            return;
        if (Size != sizeof(T)) {
            ::operator delete(P);
            return;
        }
        TFixedPool &pool = Instance();
        std::lock_guard<std::mutex> lock(pool.FLock);
        TSlot *slot = static_cast<TSlot *>(P);
        slot->Next = pool.FFree;
        pool.FFree = slot;
    }

  private:
    union TSlot {
        TSlot *Next;
        alignas(T) std::byte Room[sizeof(T)];
    };
    static constexpr std::size_t ChunkSlots = 1024;
    // Never destroyed: an object of a static outliving the pool may still give its room back.
    static TFixedPool &Instance() {
        static TFixedPool *pool = new TFixedPool;
        return *pool;
    }
    std::mutex FLock;
    std::vector<std::unique_ptr<TSlot[]>> FChunks;
    TSlot *FNext = nullptr;
    TSlot *FEnd = nullptr;
    TSlot *FFree = nullptr;
};
