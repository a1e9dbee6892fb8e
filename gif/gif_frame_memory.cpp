// Frame memory in huge-page chunks; see gif_frame_memory.h for why.
#include "gif/gif_frame_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>

namespace gif {

namespace {

// Below this a frame is a small allocation like any other: the heap serves it from memory it holds.
constexpr size_t kLargeFrame = 64 * 1024;
// One huge page; chunks are aligned to it so that the kernel can back them with huge pages.
constexpr size_t kHugePage = 2 * 1024 * 1024;
// Room for 27 frames of 640 x 480; a picture with one live frame keeps at most this much.
constexpr size_t kChunkSize = 4 * kHugePage;

size_t RoundUp(size_t N, size_t To) { return (N + To - 1) / To * To; }

struct TChunk {
    uint8_t *Base; // aligned start
    size_t Size;   // usable bytes from Base
    void *Mapping; // what mmap gave, for munmap
    size_t MappedSize;
    size_t Used = 0; // bump offset
    size_t Live = 0; // allocations not yet freed
};

struct TPool {
    std::mutex Lock;
    std::vector<TChunk> Chunks; // the last one takes new allocations
    size_t InChunks = 0;
    // Emptied chunks of the standard size, kept for the next frames: memory the process has touched
    // before costs nothing to touch again, while fresh memory made every frame of a long animation
    // pay for its pages again. They are marked free, so the system takes their pages back when it
    // runs short, without a word to us.
    std::vector<TChunk> Spare;
    size_t SpareLimit = size_t(512) << 20;
};

TPool &Pool() {
    static TPool *pool = new TPool; // outlives static frames destroyed at exit
    return *pool;
}

bool MapChunk(size_t Size, TChunk &Chunk) {
    const size_t mapped = Size + kHugePage;
    void *m = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED)
        return false;
    auto *base = reinterpret_cast<uint8_t *>(RoundUp(reinterpret_cast<uintptr_t>(m), kHugePage));
    // Advice only: where the kernel offers no huge pages the chunk is ordinary memory.
    madvise(base, Size, MADV_HUGEPAGE);
    Chunk = TChunk{base, Size, m, mapped};
    return true;
}

// Pages of the piece are made present in one call instead of one fault per page on first write.
void Populate(const TChunk &Chunk, uint8_t *At, size_t Size) {
#ifdef MADV_POPULATE_WRITE
    const uintptr_t base = reinterpret_cast<uintptr_t>(Chunk.Base);
    const uintptr_t lo = (reinterpret_cast<uintptr_t>(At) - base) / kHugePage * kHugePage;
    const uintptr_t hi = std::min(RoundUp(reinterpret_cast<uintptr_t>(At) + Size - base, kHugePage), Chunk.Size);
    madvise(Chunk.Base + lo, hi - lo, MADV_POPULATE_WRITE);
#else
    (void)Chunk, (void)At, (void)Size;
#endif
}

} // namespace

void *AllocateFrameMemory(size_t Size) {
    if (Size < kLargeFrame)
        return ::operator new(Size);
    Size = RoundUp(Size, 64);
    TPool &pool = Pool();
    std::lock_guard<std::mutex> guard(pool.Lock);
    if (pool.Chunks.empty() || pool.Chunks.back().Size - pool.Chunks.back().Used < Size) {
        TChunk chunk;
        const size_t size = std::max(kChunkSize, RoundUp(Size, kHugePage));
        if (size == kChunkSize && !pool.Spare.empty()) {
            chunk = pool.Spare.back();
            pool.Spare.pop_back();
        } else if (!MapChunk(size, chunk)) {
            throw std::bad_alloc();
        }
        pool.Chunks.push_back(chunk);
        pool.InChunks += chunk.Size;
    }
    TChunk &chunk = pool.Chunks.back();
    uint8_t *at = chunk.Base + chunk.Used;
    chunk.Used += Size;
    ++chunk.Live;
    Populate(chunk, at, Size);
    return at;
}

void FreeFrameMemory(void *Memory, size_t Size) {
    if (Size < kLargeFrame) {
        ::operator delete(Memory);
        return;
    }
    Size = RoundUp(Size, 64);
    TPool &pool = Pool();
    std::lock_guard<std::mutex> guard(pool.Lock);
    auto *p = static_cast<uint8_t *>(Memory);
    // Searched from the newest chunk: frames are mostly freed in bulk or soon after they were made.
    for (size_t i = pool.Chunks.size(); i-- > 0;) {
        TChunk &chunk = pool.Chunks[i];
        if (p < chunk.Base || p >= chunk.Base + chunk.Size)
            continue;
        if (p + Size == chunk.Base + chunk.Used)
            chunk.Used -= Size; // the newest piece: a growing frame may take its room again
        if (--chunk.Live == 0) {
            pool.InChunks -= chunk.Size;
            if (chunk.Size == kChunkSize && (pool.Spare.size() + 1) * kChunkSize <= pool.SpareLimit) {
                madvise(chunk.Base, chunk.Size, MADV_FREE);
                chunk.Used = 0;
                pool.Spare.push_back(chunk);
            } else {
                munmap(chunk.Mapping, chunk.MappedSize);
            }
            pool.Chunks.erase(pool.Chunks.begin() + std::ptrdiff_t(i));
        }
        return;
    }
    std::abort(); // not ours: a double free or a stray pointer, which must not pass silently
}

size_t FrameMemoryInChunks() {
    TPool &pool = Pool();
    std::lock_guard<std::mutex> guard(pool.Lock);
    return pool.InChunks;
}

size_t SpareFrameMemory() {
    TPool &pool = Pool();
    std::lock_guard<std::mutex> guard(pool.Lock);
    return pool.Spare.size() * kChunkSize;
}

void SetSpareFrameMemoryLimit(size_t Bytes) {
    TPool &pool = Pool();
    std::lock_guard<std::mutex> guard(pool.Lock);
    pool.SpareLimit = Bytes;
    for (; pool.Spare.size() * kChunkSize > Bytes; pool.Spare.pop_back())
        munmap(pool.Spare.back().Mapping, pool.Spare.back().MappedSize);
}

} // namespace gif
