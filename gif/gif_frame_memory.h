// Where frame pixels live. An animation of a thousand 640 x 480 frames holds 300 MB of indexes, and
// every page of it is new memory: faulted in one 4 KiB page at a time, that first touch cost more than
// the decoding itself and grew the cost per frame with the frame count. Large frames are therefore
// carved from 2 MiB-aligned chunks that the kernel may back with huge pages and that are populated in
// one call per piece; a chunk whose last frame is freed is kept, up to a limit, for the next frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gif {

void *AllocateFrameMemory(size_t Size);
void FreeFrameMemory(void *Memory, size_t Size);

// Bytes held in chunks that hold frames right now (for the tests: what frames took must come back).
size_t FrameMemoryInChunks();
// Bytes of emptied chunks kept for the next frames, and the most that is kept (512 MiB at first).
size_t SpareFrameMemory();
void SetSpareFrameMemoryLimit(size_t Bytes);

template <class T> struct TFrameAllocator {
    using value_type = T;
    TFrameAllocator() = default;
    template <class U> TFrameAllocator(const TFrameAllocator<U> &) {}
    T *allocate(size_t N) { return static_cast<T *>(AllocateFrameMemory(N * sizeof(T))); }
    void deallocate(T *P, size_t N) { FreeFrameMemory(P, N * sizeof(T)); }
    template <class U> bool operator==(const TFrameAllocator<U> &) const { return true; }
};

using TFramePixels = std::vector<uint8_t, TFrameAllocator<uint8_t>>;

} // namespace gif
