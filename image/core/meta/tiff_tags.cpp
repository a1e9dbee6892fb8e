#include "image/core/meta/tiff_tags.h"

#include "image/core/util/image_limits.h"
#include "platform/core/byte_io.h"
#include "platform/core/streams.h"

#include <algorithm>
#include <span>
#include <unordered_set>

namespace {

// Most entries a maker note may claim, and most bytes its rebuilt block may hold (values of many
// entries could otherwise point at the same large region again and again).
constexpr int MaxMakerNoteEntries = 256;
constexpr int64_t MaxMakerNoteBytes = int64_t(64) << 20;
constexpr int64_t HeaderSearchBytes = 131072;

// Whether Size bytes at Offset + base lie inside the stream: checked before anything is allocated
// for them.
bool InsideStream(const TIFFTagEnvironment &Env, int64_t Offset, int64_t Size) {
    if (!Env.Stream || Offset < 0 || Size < 0)
        return false;
    const int64_t at = Env.Base + Offset;
    return at >= 0 && at <= Env.Stream->Size() - Size;
}

// Size bytes at Offset + base, only when they lie inside the stream.
bool ReadAt(const TIFFTagEnvironment &Env, int64_t Offset, int64_t Size, void *Out) {
    if (!InsideStream(Env, Offset, Size))
        return false;
    Env.Stream->Seek(Env.Base + Offset, soBeginning);
    return Env.Stream->Read(Out, Size) == Size;
}

const TIFFTagEntry *Find(const TIFFTagEnvironment &Env, int Tag) {
    int i = FindTIFFTag(Env, Tag);
    return i < 0 ? nullptr : &Env.Entries[size_t(i)];
}

// The Size bytes of a value: from the value field when they fit, else from its offset.
bool ValueBytes(const TIFFTagEnvironment &Env, const TIFFTagEntry &E, int64_t Size, std::vector<uint8_t> &Out) {
    if (Size < 0 || Size > pximage::MaxBlockBytes || (Size > 4 && !InsideStream(Env, E.Value, Size)))
        return false;
    Out.resize(size_t(Size));
    if (Size <= 4) {
        std::copy(E.Raw, E.Raw + Size, Out.begin());
        return true;
    }
    return ReadAt(Env, E.Value, Size, Out.data());
}

// The 12-byte directory entry at At of Bytes.
TIFFTagEntry ParseEntry(std::span<const uint8_t> Bytes, size_t At, bool Intel) {
    TByteReader r(Bytes);
    r.Seek(At);
    TIFFTagEntry e;
    e.Tag = r.U16(Intel);
    e.Type = r.U16(Intel);
    e.Count = r.U32(Intel);
    r.Read(e.Raw, 4);
    e.Value = U32At(e.Raw, 0, Intel);
    return e;
}

// Turns Count values of Type from big-endian to little-endian in place.
void SwapToIntel(uint8_t *Data, int64_t Size, int Type) {
    int unit = TIFFTypeSize(Type);
    if (Type == tiffRational || Type == tiffSRational)
        unit = 4; // a rational is two LONGs
    if (unit <= 1)
        return;
    for (int64_t at = 0; at + unit <= Size; at += unit)
        std::reverse(Data + at, Data + at + unit);
}

} // namespace

int TIFFTypeSize(int Type) {
    static const int sizes[] = {1, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return Type >= 0 && Type <= 12 ? sizes[Type] : 0;
}

int FindTIFFTag(const TIFFTagEnvironment &Env, int Tag) {
    for (size_t i = 0; i < Env.Entries.size(); ++i)
        if (Env.Entries[i].Tag == Tag)
            return int(i);
    return -1;
}

int64_t GetTIFFTagInt(const TIFFTagEnvironment &Env, int Tag, int64_t Default) {
    const TIFFTagEntry *e = Find(Env, Tag);
    if (!e)
        return Default;
    if (e->Type == tiffShort)
        return U16At(e->Raw, 0, Env.Intel);
    if (e->Type == tiffByte || e->Type == tiffUndefined)
        return e->Raw[0];
    return e->Value;
}

double GetTIFFTagRationalAt(const TIFFTagEnvironment &Env, int Tag, int Index) {
    const TIFFTagEntry *e = Find(Env, Tag);
    if (!e || Index < 0 || uint32_t(Index) >= e->Count)
        return 0;
    uint8_t b[8];
    if (!ReadAt(Env, int64_t(e->Value) + int64_t(Index) * 8, 8, b))
        return 0;
    const auto num = int32_t(U32At(b, 0, Env.Intel));
    const auto den = int32_t(U32At(b, 4, Env.Intel));
    return double(num) / double(den == 0 ? 1 : den);
}

double GetTIFFTagRational(const TIFFTagEnvironment &Env, int Tag) { return GetTIFFTagRationalAt(Env, Tag, 0); }

int64_t GetTIFFTagElement(const TIFFTagEnvironment &Env, int Tag, int Index) {
    const TIFFTagEntry *e = Find(Env, Tag);
    if (!e || (e->Type != tiffShort && e->Type != tiffLong) || Index < 0 || uint32_t(Index) >= e->Count)
        return 0;
    const int size = TIFFTypeSize(e->Type);
    uint8_t b[4];
    if (int64_t(e->Count) * size <= 4)
        std::copy(e->Raw + Index * size, e->Raw + Index * size + size, b);
    else if (!ReadAt(Env, int64_t(e->Value) + int64_t(Index) * size, size, b))
        return 0;
    return size == 2 ? U16At(b, 0, Env.Intel) : U32At(b, 0, Env.Intel);
}

std::vector<int64_t> GetTIFFTagArray(const TIFFTagEnvironment &Env, int Tag) {
    const TIFFTagEntry *e = Find(Env, Tag);
    std::vector<int64_t> out;
    if (!e)
        return out;
    const int size = TIFFTypeSize(e->Type);
    std::vector<uint8_t> bytes;
    if (size == 0 || !ValueBytes(Env, *e, int64_t(e->Count) * size, bytes))
        return out;
    out.resize(e->Count);
    for (uint32_t i = 0; i < e->Count; ++i) {
        const size_t at = size_t(i) * size_t(size);
        out[i] = e->Type == tiffShort  ? U16At(bytes, at, Env.Intel)
                 : e->Type == tiffLong ? U32At(bytes, at, Env.Intel)
                 : size == 1           ? bytes[at]
                                       : 0;
    }
    return out;
}

std::vector<uint8_t> GetTIFFTagData(const TIFFTagEnvironment &Env, int Tag) {
    const TIFFTagEntry *e = Find(Env, Tag);
    std::vector<uint8_t> out;
    if (!e || TIFFTypeSize(e->Type) == 0 || !ValueBytes(Env, *e, int64_t(e->Count) * TIFFTypeSize(e->Type), out))
        out.clear();
    return out;
}

void GetTIFFTagString(const TIFFTagEnvironment &Env, int Tag, AnsiString &Text) {
    const TIFFTagEntry *e = Find(Env, Tag);
    if (!e || e->Count > pximage::MaxTIFFTagBytes)
        return;
    if (e->Count == 0) {
        Text.clear();
        return;
    }
    std::vector<uint8_t> bytes;
    if (!ValueBytes(Env, *e, e->Count, bytes))
        return;
    Text.assign(bytes.begin(), bytes.end() - 1);
}

void GetTIFFTagInlineString(const TIFFTagEnvironment &Env, int Tag, AnsiString &Text) {
    const TIFFTagEntry *e = Find(Env, Tag);
    if (!e || e->Count == 0 || e->Count > pximage::MaxTIFFTagBytes)
        return;
    Text.assign(reinterpret_cast<const char *>(e->Raw), std::min<uint32_t>(e->Count, 4));
}

bool ReadTIFFDirectory(TIFFTagEnvironment &Env, int64_t Offset) {
    uint8_t head[2];
    if (!ReadAt(Env, Offset, 2, head))
        return false;
    const uint32_t count = U16At(head, 0, Env.Intel);
    std::vector<uint8_t> bytes(size_t(count) * 12);
    if (!ReadAt(Env, Offset + 2, int64_t(bytes.size()), bytes.data()))
        return false;
    Env.Entries.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        Env.Entries[i] = ParseEntry(bytes, size_t(i) * 12, Env.Intel);
    return true;
}

bool ReadIFDChain(int PageIndex, int64_t FirstOffset, TIFFTagEnvironment &Env, int &PageCount) {
    PageCount = 0;
    bool found = false;
    std::unordered_set<int64_t> walked;
    int64_t offset = FirstOffset;
    const int64_t size = Env.Stream ? Env.Stream->Size() : 0;
    while (PageCount < pximage::MaxTIFFPages && walked.insert(offset).second) {
        uint8_t head[2];
        if (!ReadAt(Env, offset, 2, head))
            break;
        const int64_t count = U16At(head, 0, Env.Intel);
        if (PageCount == PageIndex) {
            if (!ReadTIFFDirectory(Env, offset))
                break;
            found = true;
        }
        ++PageCount;
        uint8_t next[4];
        if (!ReadAt(Env, offset + 2 + count * 12, 4, next))
            break;
        const int64_t nextOffset = U32At(next, 0, Env.Intel);
        if (nextOffset == 0 || nextOffset == offset || nextOffset < 8 || Env.Base + nextOffset >= size)
            break;
        offset = nextOffset;
    }
    return found;
}

int64_t FindTIFFHeaderInStream(TStream *Stream) {
    const int64_t start = Stream->Position();
    const int64_t size = Stream->Size();
    std::vector<uint8_t> bytes(size_t(std::clamp<int64_t>(size - start, 0, HeaderSearchBytes)));
    const int64_t got = bytes.empty() ? 0 : Stream->Read(bytes.data(), int64_t(bytes.size()));
    Stream->Seek(start, soBeginning);
    for (int64_t i = 0; i + 8 <= got; ++i) {
        const uint8_t *p = bytes.data() + i;
        const bool intel = p[0] == 'I' && p[1] == 'I';
        if (!intel && !(p[0] == 'M' && p[1] == 'M'))
            continue;
        const uint32_t magic = U16At(bytes, size_t(i) + 2, intel);
        const int64_t first = U32At(bytes, size_t(i) + 4, intel);
        if ((magic == 42 || magic == 0x4F52 || magic == 0x5352) && first < size)
            return i;
    }
    return -1;
}

void RelocateTagBlock(std::vector<uint8_t> &Block, uint32_t At) {
    const size_t n = Le16At(Block, 0);
    for (size_t i = 0, p = 2; i < n && p + 12 <= Block.size(); ++i, p += 12) {
        const int64_t size = int64_t(Le32At(Block, p + 4)) * TIFFTypeSize(Le16At(Block, p + 2));
        if (size > 4)
            PutLe32At(Block, p + 8, Le32At(Block, p + 8) + At);
    }
}

TPxTagsHandler::TPxTagsHandler() : FData(std::make_unique<TMemoryStream>()) { FEnv.Stream = FData.get(); }

TPxTagsHandler::~TPxTagsHandler() = default;

void TPxTagsHandler::ReadIFD() {
    FEnv.Entries.clear();
    if (FData->Size() > 0)
        ReadTIFFDirectory(FEnv, 0);
}

void CopyMakerNoteToTags(const TIFFTagEnvironment &Env, int Tag, TPxTagsHandler &Handler) {
    TMemoryStream &block = *Handler.Data();
    block.Clear();
    Handler.ReadIFD();
    const TIFFTagEntry *note = Find(Env, Tag);
    std::vector<uint8_t> bytes;
    if (!note || note->Count < 2 || !ValueBytes(Env, *note, note->Count, bytes))
        return;
    const int64_t n = U16At(bytes, 0, Env.Intel);
    if (n > MaxMakerNoteEntries || int64_t(bytes.size()) < 2 + 12 * n)
        return;
    // The note's offsets count from the TIFF header like every other offset of the file.
    TByteWriter out;
    out.Zeros(size_t(2 + 12 * n));
    int64_t kept = 0;
    for (int64_t i = 0; i < n; ++i) {
        TIFFTagEntry e = ParseEntry(bytes, size_t(2 + 12 * i), Env.Intel);
        if (e.Type > 12) {
            block.Clear();
            Handler.ReadIFD();
            return;
        }
        const int64_t size = int64_t(e.Count) * TIFFTypeSize(e.Type);
        const size_t entry = size_t(2 + 12 * kept);
        if (size <= 4) {
            uint8_t field[4];
            std::copy(e.Raw, e.Raw + 4, field);
            if (!Env.Intel)
                SwapToIntel(field, size, e.Type);
            std::copy(field, field + 4, out.Bytes.begin() + std::ptrdiff_t(entry + 8));
        } else {
            if (int64_t(out.Pos()) + size > MaxMakerNoteBytes || !InsideStream(Env, e.Value, size))
                continue; // outside the stream: left out, later entries move up
            std::vector<uint8_t> value(static_cast<size_t>(size));
            if (!ReadAt(Env, e.Value, size, value.data()))
                continue;
            if (!Env.Intel)
                SwapToIntel(value.data(), size, e.Type);
            out.PatchLe32(entry + 8, uint32_t(out.Pos()));
            out.Put(value.data(), value.size());
        }
        out.PatchLe16(entry, e.Tag);
        out.PatchLe16(entry + 2, e.Type);
        out.PatchLe32(entry + 4, e.Count);
        ++kept;
    }
    out.PatchLe16(0, uint32_t(kept));
    block.WriteBuffer(out.Bytes.data(), int64_t(out.Pos()));
    Handler.ReadIFD();
}
