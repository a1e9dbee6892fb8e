#include "platform/system/heap_pages.h"

#include <algorithm>

#include <sys/mman.h>

namespace heap_pages {

void *MapBlock(std::size_t Size) {
    void *const block = ::mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void *AllocateTableBlock(std::size_t Size) {
    void *const block = MapBlock(Size);
#ifdef MADV_POPULATE_WRITE
    // Advice only: where it is refused, the pages come as they are first written.
    if (block)
        ::madvise(block, Size, MADV_POPULATE_WRITE);
#endif
    return block;
}

void FreeTableBlock(void *Block, std::size_t Size) {
    if (Block)
        ::munmap(Block, Size);
}

TScratchKeeper::~TScratchKeeper() {
    {
        std::lock_guard<std::mutex> lock(FLock);
        FClosing = true;
    }
    FWake.notify_all();
    if (FWatcher.joinable())
        FWatcher.join();
    FreeTableBlock(FBlock, FSize);
}

void *TScratchKeeper::Take(std::size_t Size, std::size_t &Got) {
    Size = std::max<std::size_t>(Size, 1);
    void *stale = nullptr;
    std::size_t staleSize = 0;
    {
        std::lock_guard<std::mutex> lock(FLock);
        // A kept block serves work that fills a good part of it; one much larger stays for work of
        // its own size.
        if (FBlock != nullptr && FSize >= Size && FSize / 4 <= Size) {
            void *block = FBlock;
            Got = FSize;
            FBlock = nullptr;
            FSize = 0;
            return block;
        }
        if (FBlock != nullptr && FSize < Size) {
            stale = FBlock;
            staleSize = FSize;
            FBlock = nullptr;
            FSize = 0;
        }
    }
    FreeTableBlock(stale, staleSize);
    Got = Size;
    return AllocateTableBlock(Size);
}

void TScratchKeeper::GiveBack(void *Block, std::size_t Size) {
    if (Block == nullptr)
        return;
    if (FKeep.count() <= 0) {
        FreeTableBlock(Block, Size);
        return;
    }
    void *older = nullptr;
    std::size_t olderSize = 0;
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (FClosing) {
            older = Block;
            olderSize = Size;
        } else {
            // The newest block is the likeliest to fit the next work.
            older = FBlock;
            olderSize = FSize;
            FBlock = Block;
            FSize = Size;
            FUntil = std::chrono::steady_clock::now() + FKeep;
            if (!FWatcher.joinable())
                FWatcher = std::thread([this] { Watch(); });
        }
    }
    FWake.notify_all();
    FreeTableBlock(older, olderSize);
}

std::size_t TScratchKeeper::Kept() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FSize;
}

void TScratchKeeper::Watch() {
    std::unique_lock<std::mutex> lock(FLock);
    while (!FClosing) {
        if (FBlock == nullptr) {
            FWake.wait(lock);
            continue;
        }
        if (FWake.wait_until(lock, FUntil) == std::cv_status::timeout && FBlock != nullptr &&
            std::chrono::steady_clock::now() >= FUntil) {
            void *block = FBlock;
            const std::size_t size = FSize;
            FBlock = nullptr;
            FSize = 0;
            lock.unlock();
            FreeTableBlock(block, size);
            lock.lock();
        }
    }
}

TScratchKeeper &Scratch() {
    // Never destroyed: a picture may still be read on another thread while the program ends, and
    // what the keeper holds goes with the process.
    static TScratchKeeper *keeper = new TScratchKeeper(std::chrono::seconds(3));
    return *keeper;
}

} // namespace heap_pages
