#include "platform/core/streams.h"

#include "platform/core/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const TMetaClass TStream::StaticClass{"TStream", &TObject::StaticClass};
const TMetaClass THandleStream::StaticClass{"THandleStream", &TStream::StaticClass};
const TMetaClass TFileStream::StaticClass{"TFileStream", &THandleStream::StaticClass};
const TMetaClass TMemoryStream::StaticClass{"TMemoryStream", &TStream::StaticClass};
const TMetaClass TStringStream::StaticClass{"TStringStream", &TStream::StaticClass};

namespace {

// Copies go through a buffer of this size, so CopyFrom never allocates the whole source.
constexpr int64_t kCopyBufferSize = 64 * 1024;

EStreamError InvalidPosition(int64_t position) {
    return EStreamError("Invalid stream position (" + std::to_string(position) + ")");
}

int64_t SeekTarget(int64_t offset, TSeekOrigin origin, int64_t position, int64_t size) {
    int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position : size;
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0)
        throw InvalidPosition(offset);
    return base + offset;
}

} // namespace

// ---- TStream ----

int64_t TStream::Position() { return Seek(0, soCurrent); }

void TStream::SetPosition(int64_t Pos) { Seek(Pos, soBeginning); }

int64_t TStream::Size() {
    const int64_t pos = Seek(0, soCurrent);
    const int64_t size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

void TStream::SetSize(int64_t) { throw EStreamError(ClassName() + " cannot change its size"); }

void TStream::ReadBuffer(void *Buffer, int64_t Count) {
    if (Count != 0 && Read(Buffer, Count) != Count)
        throw core::StreamReadError();
}

void TStream::WriteBuffer(const void *Buffer, int64_t Count) {
    if (Count != 0 && Write(Buffer, Count) != Count)
        throw core::StreamWriteError();
}

int64_t TStream::CopyFrom(TStream *Source, int64_t Count) {
    if (Count <= 0) {
        Source->SetPosition(0);
        Count = Source->Size();
    }
    const int64_t total = Count;
    auto buffer = std::make_unique<char[]>(static_cast<size_t>(std::min(Count, kCopyBufferSize)) + 1);
    while (Count > 0) {
        const int64_t n = std::min(Count, kCopyBufferSize);
        Source->ReadBuffer(buffer.get(), n);
        WriteBuffer(buffer.get(), n);
        Count -= n;
    }
    return total;
}

// ---- THandleStream ----

int64_t THandleStream::Read(void *Buffer, int64_t Count) {
    int64_t done = 0;
    while (done < Count) {
        const ssize_t n = ::read(FHandle, static_cast<char *>(Buffer) + done, static_cast<size_t>(Count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EReadError(core::StreamReadError().Message() + " (" + core::SystemErrorText(errno) + ")");
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

int64_t THandleStream::Write(const void *Buffer, int64_t Count) {
    int64_t done = 0;
    while (done < Count) {
        const ssize_t n = ::write(FHandle, static_cast<const char *>(Buffer) + done, static_cast<size_t>(Count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EWriteError(core::StreamWriteError().Message() + " (" + core::SystemErrorText(errno) + ")");
        }
        done += n;
    }
    return done;
}

int64_t THandleStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    const int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
    const off_t pos = ::lseek(FHandle, static_cast<off_t>(Offset), whence);
    if (pos < 0)
        throw EStreamError("Seek failed (" + core::SystemErrorText(errno) + ")");
    return pos;
}

void THandleStream::SetSize(int64_t NewSize) {
    if (NewSize < 0)
        throw InvalidPosition(NewSize);
    if (::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0)
        throw EStreamError("Cannot set the stream size (" + core::SystemErrorText(errno) + ")");
    Seek(NewSize, soBeginning);
}

// ---- TFileStream ----

TFileStream::TFileStream(const AnsiString &FileName, uint16_t Mode) : THandleStream(-1), FFileName(FileName) {
    if ((Mode & fmCreate) == fmCreate) {
        FHandle = ::open(FileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (FHandle < 0)
            throw core::FileCreateError(FileName, errno);
    } else {
        const int access = (Mode & 3) == fmOpenWrite ? O_WRONLY : (Mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
        FHandle = ::open(FileName.c_str(), access | O_CLOEXEC);
        if (FHandle < 0)
            throw core::FileOpenError(FileName, errno);
    }
    // A folder opens for reading on POSIX; as a file stream it is an error.
    struct stat st {};
    if (::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(FHandle);
        FHandle = -1;
        if ((Mode & fmCreate) == fmCreate)
            throw core::FileCreateError(FileName, EISDIR);
        throw core::FileOpenError(FileName, EISDIR);
    }
}

TFileStream::~TFileStream() {
    if (FHandle >= 0)
        ::close(FHandle);
}

// ---- TMemoryStream ----

TMemoryStream::~TMemoryStream() { std::free(FMemory); }

void TMemoryStream::Reallocate(int64_t NewCapacity) {
    if (NewCapacity < 0 || static_cast<uint64_t>(NewCapacity) > SIZE_MAX / 2)
        throw EOutOfMemory();
    if (NewCapacity == 0) {
        std::free(FMemory);
        FMemory = nullptr;
    } else {
        void *p = std::realloc(FMemory, static_cast<size_t>(NewCapacity));
        if (p == nullptr)
            throw EOutOfMemory();
        FMemory = static_cast<char *>(p);
    }
    FCapacity = NewCapacity;
}

void TMemoryStream::SetCapacity(int64_t NewCapacity) {
    if (NewCapacity < FSize)
        NewCapacity = FSize;
    Reallocate(NewCapacity);
}

void TMemoryStream::SetSize(int64_t NewSize) {
    if (NewSize < 0)
        throw InvalidPosition(NewSize);
    if (NewSize > FCapacity)
        Reallocate(NewSize);
    if (NewSize > FSize)
        std::memset(FMemory + FSize, 0, static_cast<size_t>(NewSize - FSize));
    FSize = NewSize;
    if (FPosition > NewSize)
        FPosition = NewSize;
}

int64_t TMemoryStream::Read(void *Buffer, int64_t Count) {
    if (Count <= 0 || FPosition >= FSize)
        return 0;
    const int64_t n = std::min(Count, FSize - FPosition);
    std::memcpy(Buffer, FMemory + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

int64_t TMemoryStream::Write(const void *Buffer, int64_t Count) {
    if (Count <= 0)
        return 0;
    if (FPosition > INT64_MAX - Count)
        throw EOutOfMemory();
    const int64_t end = FPosition + Count;
    if (end > FCapacity) {
        // Grow geometrically so that many small writes stay linear.
        int64_t grown = FCapacity < 4096 ? 4096 : FCapacity + FCapacity / 2;
        Reallocate(std::max(grown, end));
    }
    if (FPosition > FSize) // a write past the end fills the gap with zeros
        std::memset(FMemory + FSize, 0, static_cast<size_t>(FPosition - FSize));
    std::memcpy(FMemory + FPosition, Buffer, static_cast<size_t>(Count));
    FPosition = end;
    FSize = std::max(FSize, end);
    return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    FPosition = SeekTarget(Offset, Origin, FPosition, FSize);
    return FPosition;
}

void TMemoryStream::Clear() {
    Reallocate(0);
    FSize = 0;
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream *Stream) {
    Stream->SetPosition(0);
    const int64_t count = Stream->Size();
    SetSize(count);
    if (count != 0)
        Stream->ReadBuffer(FMemory, count);
    FPosition = 0;
}

void TMemoryStream::LoadFromFile(const AnsiString &FileName) {
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

void TMemoryStream::SaveToStream(TStream *Stream) {
    if (FSize != 0)
        Stream->WriteBuffer(FMemory, FSize);
}

void TMemoryStream::SaveToFile(const AnsiString &FileName) {
    WriteFileAtomic(FileName, std::string_view(FMemory != nullptr ? FMemory : "", static_cast<size_t>(FSize)));
}

// ---- TStringStream ----

int64_t TStringStream::Read(void *Buffer, int64_t Count) {
    const int64_t size = static_cast<int64_t>(FDataString.size());
    if (Count <= 0 || FPosition >= size)
        return 0;
    const int64_t n = std::min(Count, size - FPosition);
    std::memcpy(Buffer, FDataString.data() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

int64_t TStringStream::Write(const void *Buffer, int64_t Count) {
    if (Count <= 0)
        return 0;
    const int64_t end = FPosition + Count;
    if (end > static_cast<int64_t>(FDataString.size()))
        FDataString.resize(static_cast<size_t>(end), '\0');
    std::memcpy(FDataString.data() + FPosition, Buffer, static_cast<size_t>(Count));
    FPosition = end;
    return Count;
}

int64_t TStringStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    FPosition = SeekTarget(Offset, Origin, FPosition, static_cast<int64_t>(FDataString.size()));
    return FPosition;
}

void TStringStream::SetSize(int64_t NewSize) {
    if (NewSize < 0)
        throw InvalidPosition(NewSize);
    FDataString.resize(static_cast<size_t>(NewSize), '\0');
    FPosition = std::min(FPosition, NewSize);
}

AnsiString TStringStream::ReadString(int64_t Count) {
    const int64_t size = static_cast<int64_t>(FDataString.size());
    const int64_t n = std::clamp<int64_t>(std::min(Count, size - FPosition), 0, size);
    AnsiString out = FDataString.substr(static_cast<size_t>(std::min(FPosition, size)), static_cast<size_t>(n));
    FPosition += n;
    return out;
}

void TStringStream::WriteString(const AnsiString &AString) {
    Write(AString.data(), static_cast<int64_t>(AString.size()));
}
