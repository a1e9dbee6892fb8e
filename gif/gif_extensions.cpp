// Extension blocks: the label and application-identifier registries, the run of extensions in front
// of a frame, and the four block kinds.
#include "gif/gif_extensions.h"

#include "gif/gif_blocks.h"
#include "gif/gif_picture.h"
#include "platform/core/streams.h"

#include <cstring>
#include <mutex>

namespace {

struct TLabelRecord {
    uint8_t Label;
    const TGIFExtensionClass *Class;
};
struct TAppRecord {
    std::array<uint8_t, 11> Identifier;
    const TGIFExtensionClass *Class;
};

std::mutex RegistryLock;

std::vector<TLabelRecord> &Labels() {
    static std::vector<TLabelRecord> list{{gif::PlainTextLabel, &TGIFTextExtension::Class},
                                          {gif::GraphicControlLabel, &TGIFGraphicControlExtension::Class},
                                          {gif::CommentLabel, &TGIFCommentExtension::Class},
                                          {gif::ApplicationLabel, &TGIFApplicationExtension::Class}};
    return list;
}

std::array<uint8_t, 11> IdOf(const char *Text) {
    std::array<uint8_t, 11> id{};
    std::memcpy(id.data(), Text, std::min<size_t>(11, std::strlen(Text)));
    return id;
}

std::vector<TAppRecord> &Apps() {
    static std::vector<TAppRecord> list{{IdOf("NETSCAPE2.0"), &TGIFAppExtNSLoop::Class},
                                        {IdOf("ANIMEXTS1.0"), &TGIFAppExtNSLoop::Class}};
    return list;
}

const TGIFExtensionClass *FindLabel(uint8_t Label) {
    std::lock_guard guard(RegistryLock);
    const auto &l = Labels();
    for (auto it = l.rbegin(); it != l.rend(); ++it)
        if (it->Label == Label)
            return it->Class;
    return nullptr;
}

const TGIFExtensionClass *FindApp(const std::array<uint8_t, 11> &Id) {
    std::lock_guard guard(RegistryLock);
    const auto &l = Apps();
    for (auto it = l.rbegin(); it != l.rend(); ++it)
        if (it->Identifier == Id)
            return it->Class;
    return nullptr;
}

// Skips data sub-blocks up to and including the terminator.
void SkipBlocks(TStream *Stream) {
    for (int n = ReadByteFromStream(Stream); n > 0; n = ReadByteFromStream(Stream)) {
        const int64_t left = Stream->Size() - Stream->Position();
        Stream->Seek(std::min<int64_t>(n, left), soCurrent);
    }
}

// Data sub-blocks kept as they were read, and written back with their terminator.
void ReadDataBlocks(TStream *Stream, std::vector<std::vector<uint8_t>> &Blocks) {
    Blocks.clear();
    for (int n = ReadByteFromStream(Stream); n > 0; n = ReadByteFromStream(Stream)) {
        std::vector<uint8_t> block(static_cast<size_t>(n));
        ReadExact(Stream, block.data(), n);
        Blocks.push_back(std::move(block));
    }
}

void WriteDataBlocks(TStream *Stream, const std::vector<std::vector<uint8_t>> &Blocks) {
    for (const auto &block : Blocks) {
        WriteByteToStream(Stream, uint8_t(block.size()));
        Stream->WriteBuffer(block.data(), int64_t(block.size()));
    }
    WriteByteToStream(Stream, 0);
}

void SkipBytes(TStream *Stream, int64_t N) {
    if (N <= 0)
        return;
    const int64_t left = Stream->Size() - Stream->Position();
    if (N > left)
        RaiseGIFError("Premature end of data");
    Stream->Seek(N, soCurrent);
}

// The registry entry of a class that reads its blocks itself.
template <class T> TGIFExtensionClass ClassOf(const char *Name) {
    return {Name, [](TGIFSubImage *f) -> std::unique_ptr<TGIFExtension> { return std::make_unique<T>(f); },
            [](TStream *) { return &T::Class; }};
}

} // namespace

void RegisterExtension(uint8_t Label, const TGIFExtensionClass *Class) {
    std::lock_guard guard(RegistryLock);
    Labels().push_back({Label, Class});
}

void RegisterAppExtension(const AnsiString &Identifier, const TGIFExtensionClass *Class) {
    std::lock_guard guard(RegistryLock);
    Apps().push_back({IdOf(Identifier.c_str()), Class});
}

const TGIFExtensionClass *ReadExtensionClass(TStream *Stream) {
    const int64_t start = Stream->Position();
    const int label = ReadByteFromStream(Stream);
    const TGIFExtensionClass *c = label < 0 ? nullptr : FindLabel(uint8_t(label));
    // A class may name a more specific one for the block in front of the stream; a class that names
    // itself ends the search. The chain is bounded in case a registration loops.
    for (int guard = 0; c && guard < 16; ++guard) {
        const TGIFExtensionClass *next = c->FindSubClass ? c->FindSubClass(Stream) : c;
        if (next == c)
            break;
        c = next;
    }
    Stream->SetPosition(start);
    return c;
}

// --- the run of extensions in front of a frame ---------------------------------------------------

TGIFExtensionList::~TGIFExtensionList() { Clear(); }

void TGIFExtensionList::Warn(int Severity, const AnsiString &Message) {
    if (FFrame && FFrame->Image())
        FFrame->Image()->DoWarning(nullptr, Severity, Message);
}

void TGIFExtensionList::LoadItems(TStream *Stream, TGIFSubImage *Parent) {
    int b = ReadByteFromStream(Stream);
    if (b < 0)
        return;
    while (b != gif::ImageSeparator && b != gif::Trailer) {
        if (b != gif::ExtensionIntroducer) {
            Warn(1, "Invalid extension introducer");
            break;
        }
        const TGIFExtensionClass *c = ReadExtensionClass(Stream);
        if (!c) {
            // Only the end of the stream leaves no class; an unregistered label is kept as it is.
            if (ReadByteFromStream(Stream) < 0)
                RaiseGIFError("Unknown extension type");
            Stream->Seek(-1, soCurrent);
            Warn(1, "Unknown extension type");
            c = &TGIFUnknownExtension::Class;
        }
        Stream->Seek(-1, soCurrent);
        std::unique_ptr<TGIFExtension> e = c->Create(Parent);
        e->LoadFromStream(Stream);
        Add(std::move(e));
        b = ReadByteFromStream(Stream);
        if (b < 0)
            return;
    }
    Stream->Seek(-1, soCurrent);
}

void TGIFExtensionList::SaveItems(TStream *Stream) {
    for (int i = 0; i < Count(); ++i)
        Items(i)->SaveToStream(Stream);
}

// --- base -----------------------------------------------------------------------------------------

TGIFExtension::TGIFExtension(TGIFSubImage *Frame) : TGIFItem(Frame ? Frame->Image() : nullptr), FSubImage(Frame) {}

void TGIFExtension::SaveToStream(TStream *Stream) {
    WriteByteToStream(Stream, gif::ExtensionIntroducer);
    WriteByteToStream(Stream, GetLabel());
}

void TGIFExtension::LoadFromStream(TStream *Stream) {
    uint8_t b[2];
    ReadExact(Stream, b, 2);
    if (b[0] != gif::ExtensionIntroducer)
        RaiseGIFError("Invalid extension introducer");
    if (b[1] != GetLabel())
        RaiseGIFError("Internal error: Extension Instance does not match Extension Label");
}

// --- graphic control ------------------------------------------------------------------------------

const TGIFExtensionClass TGIFGraphicControlExtension::Class =
    ClassOf<TGIFGraphicControlExtension>("TGIFGraphicControlExtension");

TGIFGraphicControlExtension::TGIFGraphicControlExtension(TGIFSubImage *Frame) : TGIFExtension(Frame) {
    if (Frame && !Frame->GraphicControlExtension())
        Frame->SetGraphicControlExtension(this);
}

TGIFGraphicControlExtension::~TGIFGraphicControlExtension() {
    if (!FSubImage)
        return;
    if (Transparent())
        FSubImage->SetTransparent(false);
    if (FSubImage->GraphicControlExtension() == this)
        FSubImage->SetGraphicControlExtension(nullptr);
}

void TGIFGraphicControlExtension::LoadFromStream(TStream *Stream) {
    TGIFExtension::LoadFromStream(Stream);
    const int64_t got = Stream->Read(FData.data(), 6);
    if (got < 6) {
        Warn(1, "Premature end of data");
        return;
    }
    if (FData[0] != 4) {
        // A block of another size: keep the known bytes it holds (those it lacks are 0), go to the
        // end of the block, which is 1 + size bytes after its size byte, and skip the sub-blocks after.
        const int size = FData[0];
        if (size > 5)
            SkipBytes(Stream, size - 5);
        else
            Stream->Seek(size - 5, soCurrent);
        for (int i = size + 1; i <= 4; ++i)
            FData[size_t(i)] = 0;
        SkipBlocks(Stream);
        FData[0] = 4;
        FData[5] = 0;
    }
    if (Transparent() && FSubImage)
        FSubImage->SetTransparent(true);
}

void TGIFGraphicControlExtension::SaveToStream(TStream *Stream) {
    TGIFExtension::SaveToStream(Stream);
    Stream->WriteBuffer(FData.data(), 6);
}

void TGIFGraphicControlExtension::SetTransparent(bool Value) {
    FData[1] = uint8_t(Value ? FData[1] | 1 : FData[1] & ~1);
    if (FSubImage)
        FSubImage->SetTransparent(Value);
}

void TGIFGraphicControlExtension::SetTransparentColorIndex(int Value) {
    if (FSubImage) {
        const int n = FSubImage->ActiveColorMap().Count();
        if (n > 0 && (Value < 0 || Value >= n)) {
            Warn(1, "Invalid color index");
            Value = 0;
        }
    }
    FData[4] = uint8_t(Value);
}

void TGIFGraphicControlExtension::SetDelay(int Value) {
    FData[2] = uint8_t(Value);
    FData[3] = uint8_t(Value >> 8);
}

// --- text blocks ----------------------------------------------------------------------------------

void ReadTextBlocks(TStream *Stream, std::vector<AnsiString> &Lines) {
    Lines.clear();
    for (int n = ReadByteFromStream(Stream); n > 0; n = ReadByteFromStream(Stream)) {
        AnsiString s(size_t(n), '\0');
        ReadExact(Stream, s.data(), n);
        Lines.push_back(std::move(s));
    }
}

void WriteTextBlocks(TStream *Stream, const std::vector<AnsiString> &Lines) {
    for (const AnsiString &line : Lines)
        for (size_t at = 0; at < line.size(); at += 255) {
            const size_t n = std::min<size_t>(255, line.size() - at);
            WriteByteToStream(Stream, uint8_t(n));
            Stream->WriteBuffer(line.data() + at, int64_t(n));
        }
    WriteByteToStream(Stream, 0);
}

const TGIFExtensionClass TGIFTextExtension::Class = ClassOf<TGIFTextExtension>("TGIFTextExtension");

void TGIFTextExtension::LoadFromStream(TStream *Stream) {
    TGIFExtension::LoadFromStream(Stream);
    ReadExact(Stream, Header.data(), 13);
    ReadTextBlocks(Stream, Text);
}

void TGIFTextExtension::SaveToStream(TStream *Stream) {
    TGIFExtension::SaveToStream(Stream);
    Stream->WriteBuffer(Header.data(), 13);
    WriteTextBlocks(Stream, Text);
}

const TGIFExtensionClass TGIFCommentExtension::Class = ClassOf<TGIFCommentExtension>("TGIFCommentExtension");

void TGIFCommentExtension::LoadFromStream(TStream *Stream) {
    TGIFExtension::LoadFromStream(Stream);
    ReadTextBlocks(Stream, Comment);
}

void TGIFCommentExtension::SaveToStream(TStream *Stream) {
    TGIFExtension::SaveToStream(Stream);
    WriteTextBlocks(Stream, Comment);
}

// --- application blocks ---------------------------------------------------------------------------

const TGIFExtensionClass TGIFApplicationExtension::Class{
    "TGIFApplicationExtension",
    // Blocks too short for an identifier end up here; the keeper's reader refuses them.
    [](TGIFSubImage *f) -> std::unique_ptr<TGIFExtension> { return std::make_unique<TGIFUnknownAppExtension>(f); },
    [](TStream *Stream) -> const TGIFExtensionClass * {
        // The stream stands at the label; the block size and identifier follow.
        const int64_t start = Stream->Position();
        const int size = ReadByteFromStream(Stream);
        const TGIFExtensionClass *result = &TGIFApplicationExtension::Class;
        if (size < 0) {
            result = nullptr;
        } else if (size == 10) {
            uint8_t id[10];
            result = Stream->Read(id, 10) == 10 ? &TGIFUnknownAppExtension::Class : nullptr;
        } else if (size >= 11) {
            // Blocks longer than 11 bytes are read as identifier plus skipped bytes, by the keeper.
            std::array<uint8_t, 11> id{};
            if (Stream->Read(id.data(), 11) == 11) {
                const TGIFExtensionClass *c = size == 11 ? FindApp(id) : nullptr;
                result = c ? c : &TGIFUnknownAppExtension::Class;
            }
        }
        Stream->SetPosition(start);
        return result;
    }};

void TGIFApplicationExtension::LoadFromStream(TStream *Stream) {
    TGIFExtension::LoadFromStream(Stream);
    const int size = ReadByteFromStream(Stream);
    Identifier.fill(0);
    if (size == 10) {
        ReadExact(Stream, Identifier.data(), 10);
    } else if (size < 10) {
        RaiseGIFError("Unsupported Application Extension block size");
    } else {
        ReadExact(Stream, Identifier.data(), 11);
        SkipBytes(Stream, size - 11);
    }
    LoadData(Stream);
}

void TGIFApplicationExtension::SaveToStream(TStream *Stream) {
    TGIFExtension::SaveToStream(Stream);
    WriteByteToStream(Stream, 11);
    Stream->WriteBuffer(Identifier.data(), 11);
    SaveData(Stream);
}

const TGIFExtensionClass TGIFAppExtNSLoop::Class = ClassOf<TGIFAppExtNSLoop>("TGIFAppExtNSLoop");

TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGIFSubImage *Frame) : TGIFApplicationExtension(Frame) {
    Identifier = IdOf("NETSCAPE2.0");
}

void TGIFAppExtNSLoop::LoadData(TStream *Stream) {
    for (int n = ReadByteFromStream(Stream); n > 0; n = ReadByteFromStream(Stream)) {
        const int b = ReadByteFromStream(Stream);
        if (b < 0)
            RaiseGIFError("Premature end of data");
        if ((b & 7) == 1) {
            if (n < 3)
                RaiseGIFError("Invalid GIF data");
            uint8_t v[2];
            ReadExact(Stream, v, 2);
            Loops = v[0] | v[1] << 8;
            SkipBytes(Stream, n - 3);
        } else if ((b & 7) == 2) {
            if (n < 5)
                RaiseGIFError("Invalid GIF data");
            uint8_t v[4];
            ReadExact(Stream, v, 4);
            BufferSize = uint32_t(v[0]) | uint32_t(v[1]) << 8 | uint32_t(v[2]) << 16 | uint32_t(v[3]) << 24;
            SkipBytes(Stream, n - 5);
        } else {
            SkipBytes(Stream, n - 1);
        }
    }
}

void TGIFAppExtNSLoop::SaveData(TStream *Stream) {
    const uint8_t loop[4] = {3, 1, uint8_t(Loops), uint8_t(Loops >> 8)};
    Stream->WriteBuffer(loop, 4);
    if (BufferSize != 0) {
        const uint8_t buf[6] = {
            5, 2, uint8_t(BufferSize), uint8_t(BufferSize >> 8), uint8_t(BufferSize >> 16), uint8_t(BufferSize >> 24)};
        Stream->WriteBuffer(buf, 6);
    }
    WriteByteToStream(Stream, 0);
}

const TGIFExtensionClass TGIFUnknownAppExtension::Class = ClassOf<TGIFUnknownAppExtension>("TGIFUnknownAppExtension");

void TGIFUnknownAppExtension::LoadData(TStream *Stream) { ReadDataBlocks(Stream, Blocks); }

void TGIFUnknownAppExtension::SaveData(TStream *Stream) { WriteDataBlocks(Stream, Blocks); }

const TGIFExtensionClass TGIFUnknownExtension::Class = ClassOf<TGIFUnknownExtension>("TGIFUnknownExtension");

void TGIFUnknownExtension::LoadFromStream(TStream *Stream) {
    uint8_t b[2];
    ReadExact(Stream, b, 2);
    if (b[0] != gif::ExtensionIntroducer)
        RaiseGIFError("Invalid extension introducer");
    Label = b[1];
    ReadDataBlocks(Stream, Blocks);
}

void TGIFUnknownExtension::SaveToStream(TStream *Stream) {
    TGIFExtension::SaveToStream(Stream);
    WriteDataBlocks(Stream, Blocks);
}
