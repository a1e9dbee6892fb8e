// Temporary-file storage of large pictures and the small stream helpers of the image library.
//
// TPxFileBuffer keeps one temporary file and hands out "views": blocks of ordinary memory holding a
// copy of a byte range, filled from the file when mapped for reading and written back when released
// for writing. A released block is kept for the next view of the same length, so walking the rows
// of a file-held picture allocates once, not once per row.
#pragma once

#include "image/core/util/utility.h"
#include "platform/core/streams.h"
#include "platform/graphics/types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

enum TPxAccessItem { paRead, paWrite };
using TPxAccess = uint8_t; // bit 1 read, bit 2 write
constexpr TPxAccess pxaRead = 1;
constexpr TPxAccess pxaWrite = 2;
constexpr TPxAccess pxaReadWrite = 3;

// Folder of the library's temporary files; empty means the system's temporary folder.
extern AnsiString ImageTempFolder;
// Deletes the temporary files of every buffer still open, for a program that ends without giving
// its pictures back (its display gone): the open files go on serving until the program ends.
void RemoveImageTempFiles();

class TPxFileBuffer {
  public:
    TPxFileBuffer() = default;
    ~TPxFileBuffer();
    TPxFileBuffer(const TPxFileBuffer &) = delete;
    TPxFileBuffer &operator=(const TPxFileBuffer &) = delete;

    // Makes and opens the file at Size bytes: FileName, or a new "pximage" file of mode 0600 in
    // ImageTempFolder (created when missing) or the system's temporary folder. False on failure;
    // a file opened before the sizing failed stays open until Close.
    bool AllocateFile(const AnsiString &FileName, int64_t Size);
    void SetFileSize(int64_t Size);
    bool IsAllocated() const { return FHandle >= 0; }
    // Releases the views, closes and deletes the file; the deletion's result, False without a file.
    bool Close();
    const AnsiString &FileName() const { return FFileName; }
    int64_t FileSize() const;

    // A block of Length bytes mirroring the file from Offset; read from the file when Access has
    // read. Read errors raise EReadError.
    uint8_t *MapView(TPxAccess Access, int64_t Length, int64_t Offset);
    // Releases a view, writing it back when its access has write. A block without a view raises
    // the list-index error.
    void UnmapView(const void *Block);
    void UnmapAll();
    int IndexOfView(const void *Block) const;
    int ViewCount() const { return int(FViews.size()); }
    // Copies Size bytes from Offset of this file into the same range of Destination's file; the whole
    // file (offset 0, this file's size) replaces the destination's content and size.
    void CopyTo(TPxFileBuffer &Destination, int64_t Size, int64_t Offset);

  private:
    struct TView {
        int64_t Offset;
        int64_t Length;
        std::unique_ptr<uint8_t[]> Block;
        TPxAccess Access;
    };
    AnsiString FFileName;
    bool FTemporary = false; // a "pximage" file of our own making
    int FHandle = -1;
    std::vector<TView> FViews;
    // The last released block, reused by the next view of the same length.
    std::unique_ptr<uint8_t[]> FSpare;
    int64_t FSpareLength = 0;

    void ReadAt(void *Buffer, int64_t Count, int64_t Offset) const;
    void WriteAt(const void *Buffer, int64_t Count, int64_t Offset) const;
};

// A read-only stream over a caller's block; the block is never copied nor freed.
class TPxMemStream : public TStream {
  public:
    TPxMemStream(const void *Data, int64_t Size) : FData(static_cast<const uint8_t *>(Data)), FSize(Size) {}
    int64_t Read(void *Buffer, int64_t Count) override;
    int64_t Write(const void *, int64_t) override { return 0; }
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() override { return FSize; }
    void SetSize(int64_t) override {}
    const void *Memory() const { return FData; }

  private:
    const uint8_t *FData;
    int64_t FSize;
    int64_t FPosition = 0;
};
