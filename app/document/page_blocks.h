// Where a page database keeps its pages' texts: blocks cut one after another from chunks of 2 MiB.
//
// A scan adds some 9 KB of text a page, one block each, and a fresh process takes all of it from
// memory it has never touched: on a virtual machine each new page of memory costs a fault and a
// first write of several microseconds, and the window's thread, which keeps the pages, spent half
// of a first scan of 2,000 pages there. Chunks are made one ahead of need and their pages taken on
// a thread of their own meanwhile, so that the window's thread finds them ready.
//
// A chunk is given up when the last of its blocks is freed; the process keeps it a few seconds for
// the next chunk any document makes, then gives it back to the system. A freed block's room is not
// used again before its chunk is given up: a page whose texts change (a rescan, new keywords) takes a new block, and
// the old one's chunk goes when the pages around it have gone too (a rescan replaces the pages in
// the order they were first made).
//
// For one thread at a time, as the document that owns it.
#pragma once

#include "platform/graphics/page_warmer.h"

#include <array>
#include <cstddef>

class TPageBlocks {
  public:
    // The size of a chunk; a block of more than a quarter of it is taken from the heap on its own.
    static constexpr std::size_t ChunkSize = std::size_t(2) << 20;

    TPageBlocks() = default;
    ~TPageBlocks();
    TPageBlocks(const TPageBlocks &) = delete;
    TPageBlocks &operator=(const TPageBlocks &) = delete;

    // Size bytes on a pointer's boundary; throws std::bad_alloc.
    void *Allocate(std::size_t Size);
    // A block Allocate gave (nullptr: nothing).
    void Free(void *Block) noexcept;

    // Chunks held now (the one being filled and the one made ahead included).
    std::size_t ChunkCount() const { return FChunks; }

  private:
    struct TChunk;
    TChunk *MakeChunk();
    void Release(TChunk *Chunk) noexcept;
    // The ahead chunk becomes the one filled; a new one is made ahead.
    void MoveOn();

    TChunk *FCurrent = nullptr;
    TChunk *FAhead = nullptr;
    std::size_t FUsed = 0; // bytes of FCurrent given out, its header included
    std::size_t FChunks = 0;
    // Chunks take turns at the two warmers, so that the current one may still be taking its pages
    // while the next is made; FWarmed is what each is at (nullptr: nothing).
    std::array<TPageWarmer, 2> FWarmers;
    std::array<TChunk *, 2> FWarmed{};
    unsigned FMade = 0;
};
