#include "image/core/bitmap/file_buffer.h"

#include "image/core/util/image_limits.h"
#include "platform/core/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

AnsiString ImageTempFolder;

namespace {

// The temporary files open now, for RemoveImageTempFiles. Never destroyed, the lock with them: the
// program may end with buffers still open, closed by destructors that run after this file's.
struct TLiveFiles {
    std::mutex Lock;
    std::set<AnsiString> Names;
};
TLiveFiles &LiveFiles() {
    static auto *files = new TLiveFiles;
    return *files;
}

} // namespace

void RemoveImageTempFiles() {
    std::lock_guard<std::mutex> lock(LiveFiles().Lock);
    for (const AnsiString &name : LiveFiles().Names)
        ::unlink(name.c_str());
    LiveFiles().Names.clear();
}

TPxFileBuffer::~TPxFileBuffer() { Close(); }

bool TPxFileBuffer::AllocateFile(const AnsiString &FileName, int64_t Size) {
    if (IsAllocated())
        Close();
    try {
        pximage::CheckBlockSize(Size, pximage::MaxImageBytes);
        if (!FileName.empty()) {
            FFileName = FileName;
            FHandle = ::open(FileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (FHandle < 0)
                return false;
        } else {
            AnsiString folder = ImageTempFolder.empty() ? GetTempDir() : ImageTempFolder;
            if (!DirectoryExists(folder))
                ForceDirectories(folder, 0700);
            // mkostemp: a fresh name, mode 0600, close-on-exec.
            FFileName = CreateTempFile(folder, "pximage", &FHandle);
            FTemporary = true;
            std::lock_guard<std::mutex> lock(LiveFiles().Lock);
            LiveFiles().Names.insert(FFileName);
        }
        if (::ftruncate(FHandle, Size) != 0)
            return false;
        return true;
    } catch (const Exception &) {
        return false;
    }
}

void TPxFileBuffer::SetFileSize(int64_t Size) {
    pximage::CheckBlockSize(Size, pximage::MaxImageBytes);
    if (IsAllocated() && ::ftruncate(FHandle, Size) != 0)
        throw core::FileCreateError(FFileName, errno);
}

int64_t TPxFileBuffer::FileSize() const {
    struct stat st {};
    if (!IsAllocated() || ::fstat(FHandle, &st) != 0)
        return 0;
    return st.st_size;
}

bool TPxFileBuffer::Close() {
    if (!IsAllocated())
        return false;
    UnmapAll();
    ::close(FHandle);
    FHandle = -1;
    FSpare.reset();
    FSpareLength = 0;
    if (FTemporary) {
        FTemporary = false;
        std::lock_guard<std::mutex> lock(LiveFiles().Lock);
        LiveFiles().Names.erase(FFileName);
    }
    return ::unlink(FFileName.c_str()) == 0;
}

void TPxFileBuffer::ReadAt(void *Buffer, int64_t Count, int64_t Offset) const {
    auto *p = static_cast<uint8_t *>(Buffer);
    while (Count > 0) {
        const ssize_t n = ::pread(FHandle, p, size_t(Count), Offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Past the end of the file: the bytes read as zero, as in a sized sparse file.
            if (n == 0) {
                std::memset(p, 0, size_t(Count));
                return;
            }
            throw core::StreamReadError();
        }
        p += n;
        Count -= n;
        Offset += n;
    }
}

void TPxFileBuffer::WriteAt(const void *Buffer, int64_t Count, int64_t Offset) const {
    auto *p = static_cast<const uint8_t *>(Buffer);
    while (Count > 0) {
        const ssize_t n = ::pwrite(FHandle, p, size_t(Count), Offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw core::StreamWriteError();
        p += n;
        Count -= n;
        Offset += n;
    }
}

uint8_t *TPxFileBuffer::MapView(TPxAccess Access, int64_t Length, int64_t Offset) {
    pximage::CheckBlockSize(Length, pximage::MaxImageBytes);
    pximage::CheckBlockSize(Offset, pximage::MaxImageBytes);
    std::unique_ptr<uint8_t[]> block;
    if (FSpare && FSpareLength == Length) {
        block = std::move(FSpare);
        FSpareLength = 0;
    } else {
        block.reset(new uint8_t[size_t(std::max<int64_t>(Length, 1))]);
    }
    if ((Access & pxaRead) && IsAllocated())
        ReadAt(block.get(), Length, Offset);
    FViews.push_back({Offset, Length, std::move(block), Access});
    return FViews.back().Block.get();
}

int TPxFileBuffer::IndexOfView(const void *Block) const {
    for (size_t i = 0; i < FViews.size(); ++i)
        if (FViews[i].Block.get() == Block)
            return int(i);
    return -1;
}

void TPxFileBuffer::UnmapView(const void *Block) {
    const int i = IndexOfView(Block);
    if (i < 0)
        throw core::ListIndexError(i);
    TView v = std::move(FViews[size_t(i)]);
    FViews.erase(FViews.begin() + i);
    if ((v.Access & pxaWrite) && IsAllocated())
        WriteAt(v.Block.get(), v.Length, v.Offset);
    FSpare = std::move(v.Block);
    FSpareLength = v.Length;
}

void TPxFileBuffer::UnmapAll() {
    if (!IsAllocated())
        return;
    while (!FViews.empty())
        UnmapView(FViews.back().Block.get());
}

void TPxFileBuffer::CopyTo(TPxFileBuffer &Destination, int64_t Size, int64_t Offset) {
    if (!IsAllocated() || !Destination.IsAllocated())
        return;
    UnmapAll();
    Destination.UnmapAll();
    if (Offset == 0 && Size == FileSize()) {
        // The whole file: the destination becomes an exact copy, size included.
        Destination.SetFileSize(Size);
    }
    constexpr int64_t Chunk = 1048576;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[size_t(std::min(Chunk, std::max<int64_t>(Size, 1)))]);
    for (int64_t done = 0; done < Size;) {
        const int64_t n = std::min(Chunk, Size - done);
        ReadAt(buffer.get(), n, Offset + done);
        Destination.WriteAt(buffer.get(), n, Offset + done);
        done += n;
    }
}

int64_t TPxMemStream::Read(void *Buffer, int64_t Count) {
    const int64_t n = std::clamp<int64_t>(FSize - FPosition, 0, std::max<int64_t>(Count, 0));
    if (n > 0)
        std::memcpy(Buffer, FData + FPosition, size_t(n));
    FPosition += n;
    return n;
}

int64_t TPxMemStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    switch (Origin) {
    case soBeginning:
        FPosition = Offset;
        break;
    case soCurrent:
        FPosition += Offset;
        break;
    case soEnd:
        FPosition = FSize + Offset;
        break;
    }
    FPosition = std::max<int64_t>(FPosition, 0);
    return FPosition;
}
