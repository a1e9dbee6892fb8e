#include "app/document/page_blocks.h"

#include "platform/system/heap_pages.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

// Every block begins with the chunk it was cut from (nullptr for one taken on its own), and lies on
// a boundary of this many bytes.
constexpr std::size_t BlockAlign = alignof(void *);
constexpr std::size_t HeadSize = sizeof(void *);
// A chunk begins with its count of blocks.
constexpr std::size_t ChunkHead = sizeof(std::size_t);
static_assert(HeadSize % BlockAlign == 0 && ChunkHead % BlockAlign == 0);
// That first page is written at once; the warming starts after it.
constexpr std::size_t FirstPage = 4096;

// Chunks no document holds any longer, kept a few seconds for the next one: closing a project and
// scanning or opening another gives back hundreds of megabytes that the next document would
// otherwise take afresh from the system, with a fault and a first write for every page.
class TChunkShelf {
  public:
    static constexpr auto KeepFor = std::chrono::seconds(5);

    // A kept chunk (its pages present already), or nullptr.
    void *Take() {
        std::lock_guard<std::mutex> lock(FLock);
        if (FKept.empty())
            return nullptr;
        void *chunk = FKept.back();
        FKept.pop_back();
        // The rest are kept while chunks are being taken.
        FUntil = std::chrono::steady_clock::now() + KeepFor;
        return chunk;
    }
    void Put(void *Chunk) {
        {
            std::lock_guard<std::mutex> lock(FLock);
            try {
                FKept.push_back(Chunk);
                if (!FWatcher.joinable())
                    FWatcher = std::thread([this] { Watch(); });
            } catch (...) {
                // No room to note it, or no thread to give it back later: it goes now.
                if (!FKept.empty() && FKept.back() == Chunk)
                    FKept.pop_back();
                heap_pages::FreeTableBlock(Chunk, TPageBlocks::ChunkSize);
                return;
            }
            FUntil = std::chrono::steady_clock::now() + KeepFor;
        }
        FWake.notify_all();
    }

  private:
    // Gives every kept chunk back once none has come or gone for KeepFor.
    void Watch() {
        std::unique_lock<std::mutex> lock(FLock);
        for (;;) {
            if (FKept.empty()) {
                FWake.wait(lock);
                continue;
            }
            if (FWake.wait_until(lock, FUntil) == std::cv_status::timeout &&
                std::chrono::steady_clock::now() >= FUntil) {
                std::vector<void *> gone;
                gone.swap(FKept);
                lock.unlock();
                for (void *chunk : gone)
                    heap_pages::FreeTableBlock(chunk, TPageBlocks::ChunkSize);
                lock.lock();
            }
        }
    }

    std::mutex FLock;
    std::condition_variable FWake;
    std::vector<void *> FKept;
    std::chrono::steady_clock::time_point FUntil;
    std::thread FWatcher;
};

TChunkShelf &Shelf() {
    // Never destroyed: a document may still go while the program ends, and what the shelf holds
    // goes with the process.
    static TChunkShelf *shelf = new TChunkShelf;
    return *shelf;
}

} // namespace

struct TPageBlocks::TChunk {
    std::size_t Live = 0; // blocks given out and not yet freed
};

TPageBlocks::~TPageBlocks() {
    Release(FAhead);
    Release(FCurrent);
}

TPageBlocks::TChunk *TPageBlocks::MakeChunk() {
    // Mapped on its own rather than from the heap: given back, it leaves no hole there and no
    // change in how the heap serves the program's other large blocks.
    void *kept = Shelf().Take();
    void *memory = kept != nullptr ? kept : heap_pages::MapBlock(ChunkSize);
    if (memory == nullptr)
        throw std::bad_alloc();
    auto *chunk = new (memory) TChunk;
    const unsigned which = FMade++ & 1;
    // Restarting the warmer ends its work on the chunk made two before: the one just filled. A kept
    // chunk's pages have all been written before.
    if (kept == nullptr) {
        FWarmers[which].Start(reinterpret_cast<char *>(chunk) + FirstPage, ChunkSize - FirstPage, TWarmMemory::Private);
        FWarmed[which] = chunk;
    } else {
        FWarmers[which].Stop();
        FWarmed[which] = nullptr;
    }
    ++FChunks;
    return chunk;
}

void TPageBlocks::Release(TChunk *Chunk) noexcept {
    if (Chunk == nullptr)
        return;
    for (unsigned i = 0; i < FWarmers.size(); ++i) {
        if (FWarmed[i] == Chunk) {
            FWarmers[i].Stop();
            FWarmed[i] = nullptr;
        }
    }
    Chunk->~TChunk();
    Shelf().Put(Chunk);
    --FChunks;
}

void TPageBlocks::MoveOn() {
    TChunk *const filled = FCurrent;
    FCurrent = FAhead != nullptr ? FAhead : MakeChunk();
    FAhead = nullptr;
    FUsed = ChunkHead;
    try {
        FAhead = MakeChunk();
    } catch (const std::bad_alloc &) {
        // The next chunk is made when it is needed.
    }
    if (filled != nullptr && filled->Live == 0)
        Release(filled);
}

void *TPageBlocks::Allocate(std::size_t Size) {
    if (Size > ChunkSize / 4) {
        if (Size > std::size_t(-1) - HeadSize)
            throw std::bad_alloc();
        auto *head = static_cast<TChunk **>(::operator new(HeadSize + Size));
        *head = nullptr;
        return reinterpret_cast<char *>(head) + HeadSize;
    }
    const std::size_t need = HeadSize + (Size + BlockAlign - 1) / BlockAlign * BlockAlign;
    if (FCurrent != nullptr && FCurrent->Live == 0)
        FUsed = ChunkHead; // every block of it has gone: fill it again from the start
    if (FCurrent == nullptr || FUsed + need > ChunkSize)
        MoveOn();
    char *const at = reinterpret_cast<char *>(FCurrent) + FUsed;
    FUsed += need;
    ++FCurrent->Live;
    *reinterpret_cast<TChunk **>(at) = FCurrent;
    return at + HeadSize;
}

void TPageBlocks::Free(void *Block) noexcept {
    if (Block == nullptr)
        return;
    char *const head = static_cast<char *>(Block) - HeadSize;
    TChunk *const chunk = *reinterpret_cast<TChunk **>(head);
    if (chunk == nullptr) {
        ::operator delete(head);
        return;
    }
    if (--chunk->Live == 0 && chunk != FCurrent)
        Release(chunk);
}
