#include "image/core/meta/imaging_annot.h"

#include "image/core/util/image_limits.h"
#include "image/core/util/utility.h"
#include "platform/core/byte_io.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

namespace {

constexpr uint32_t BlockDefault = 2, BlockMark = 5, BlockNamed = 6;
constexpr int FontHeightOffset = 48;

// The blocks are little-endian 32-bit numbers, signed where they hold coordinates.
int32_t Int32At(std::span<const uint8_t> Bytes, size_t At) { return int32_t(Le32At(Bytes, At)); }

// What the named blocks of one mark leave for it (file names, groups, indexes and the 56-byte block
// are read past: nothing uses them).
struct TMarkRecord {
    std::optional<std::vector<TPxAnnotPoint>> Points;
    std::optional<std::vector<uint8_t>> DIB;
    std::optional<std::vector<uint8_t>> Text;
};

void MakeMark(const uint8_t *Attributes, const TMarkRecord &Record, TPxImagingAnnot &Annot) {
    auto mark = std::make_unique<TPxImagingObject>();
    std::memcpy(mark->Attributes, Attributes, TPxImagingObject::AttributeSize);
    const int32_t type = mark->MarkType();
    if (type < 1)
        return;
    if (type == 1 && Record.DIB)
        mark->DIB = *Record.DIB;
    if ((type == 3 || type == 4) && Record.Points)
        mark->Points = *Record.Points;
    if (type >= 7 && type <= 10 && Record.Text && Record.Text->size() >= 16) {
        const std::vector<uint8_t> &block = *Record.Text;
        const uint8_t *text = block.data() + 16;
        const size_t available = block.size() - 16;
        mark->Text =
            AnsiString(reinterpret_cast<const char *>(text), strnlen(reinterpret_cast<const char *>(text), available));
        // The font height was stored at the creating screen's scale; both divisors come from outside.
        const int32_t scale = Int32At(block, 8);
        if (scale > 0 && ScreenDPIY > 0) {
            const int32_t height = Int32At(mark->Attributes, FontHeightOffset);
            const double scaled = std::nearbyint(72000.0 / scale / ScreenDPIY * -double(height));
            if (std::fabs(scaled) <= INT32_MAX)
                PutLe32At(mark->Attributes, FontHeightOffset, uint32_t(int32_t(scaled)));
        }
    }
    Annot.Add(std::move(mark));
}

class TTagWriter : public TByteWriter {
  public:
    void Named(uint32_t Type, const char *Name, const std::vector<uint8_t> &Data) {
        Le32(Type);
        Le32(12);
        char name[8] = {};
        std::memcpy(name, Name, std::min(std::strlen(Name), sizeof(name))); // a fixed field: no terminator
        Put(name, 8);
        Le32(uint32_t(Data.size()));
        Put(Data.data(), Data.size());
    }
    void NamedText(uint32_t Type, const char *Name, const AnsiString &Text) {
        std::vector<uint8_t> data(Text.begin(), Text.end());
        data.push_back(0);
        Named(Type, Name, data);
    }
};

std::vector<uint8_t> Ints(std::initializer_list<int32_t> Values) {
    TByteWriter out;
    for (int32_t v : Values)
        out.Le32(uint32_t(v));
    return std::move(out.Bytes);
}

} // namespace

int32_t TPxImagingObject::MarkType() const { return Int32At(Attributes, 0); }

void TPxImagingAnnot::Assign(const TPxImagingAnnot &Source) {
    if (&Source == this)
        return;
    Clear();
    for (const auto &src : Source.FObjects) {
        auto copy = std::make_unique<TPxImagingObject>();
        std::memcpy(copy->Attributes, src->Attributes, sizeof(copy->Attributes));
        copy->Points = src->Points;
        copy->Text = src->Text;
        copy->DIB = src->DIB;
        Add(std::move(copy));
    }
}

void TPxImagingAnnot::LoadFromTIFFData(const uint8_t *Data, int64_t Length) {
    if (!Data || Length < 8)
        return;
    const std::span<const uint8_t> bytes(Data, size_t(Length));
    const bool wideHead = Int32At(bytes, 4) == 0; // named blocks carry 4 more bytes
    int64_t pos = 8;
    uint8_t attributes[TPxImagingObject::AttributeSize] = {};
    TMarkRecord mark;

    // False when the block runs past the end.
    auto readNamed = [&](TMarkRecord *Record) {
        const int64_t head = 8 + 4 + (wideHead ? 4 : 0);
        if (Length - pos < head)
            return false;
        const char *nameBytes = reinterpret_cast<const char *>(Data + pos);
        const AnsiString name(nameBytes, strnlen(nameBytes, 8));
        const int64_t size = Le32At(bytes, size_t(pos) + 8);
        pos += head;
        if (size > Length - pos)
            return false;
        const uint8_t *data = Data + pos;
        pos += size;
        if (!Record)
            return true;
        const int32_t type = Int32At(attributes, 0);
        if (name == "OiAnoDat" && (type == 3 || type == 4) && size >= 8) {
            const std::span<const uint8_t> block(data, size_t(size));
            const int64_t count = std::min<int64_t>(Le32At(block, 4), (size - 8) / 8);
            std::vector<TPxAnnotPoint> points(static_cast<size_t>(count));
            for (size_t i = 0; i < size_t(count); ++i)
                points[i] = {Int32At(block, 8 + 8 * i), Int32At(block, 12 + 8 * i)};
            Record->Points = std::move(points);
        } else if (name == "OiDIB") {
            Record->DIB.emplace(data, data + size);
        } else if (name == "OiAnText") {
            Record->Text.emplace(data, data + size);
        }
        return true;
    };

    while (pos < Length) {
        if (Length - pos < 8)
            break;
        const uint32_t type = Le32At(bytes, size_t(pos));
        pos += 8;
        if (type == BlockDefault) {
            if (!readNamed(nullptr))
                break;
        } else if (type == BlockMark) {
            MakeMark(attributes, mark, *this);
            mark = TMarkRecord();
            std::memset(attributes, 0, sizeof(attributes));
            if (Length - pos < TPxImagingObject::AttributeSize)
                break;
            std::memcpy(attributes, Data + pos, sizeof(attributes));
            pos += TPxImagingObject::AttributeSize;
        } else if (type == BlockNamed) {
            if (!readNamed(&mark))
                break;
        }
    }
    MakeMark(attributes, mark, *this);
}

std::vector<uint8_t> TPxImagingAnnot::SaveToTIFFData() const {
    if (FObjects.empty())
        return {};
    TTagWriter w;
    w.Le32(0);
    w.Le32(1);
    w.NamedText(BlockDefault, "OiGroup", "0");
    w.NamedText(BlockDefault, "OiIndex", "1");
    for (size_t i = 0; i < FObjects.size(); ++i) {
        const TPxImagingObject &mark = *FObjects[i];
        w.Le32(BlockMark);
        w.Le32(TPxImagingObject::AttributeSize);
        w.Put(mark.Attributes, sizeof(mark.Attributes));
        const int32_t type = mark.MarkType();
        if (type == 1) {
            w.Named(BlockNamed, "OiAnoDat",
                    Ints({1, 1000, ScreenDPIX, ScreenDPIY, ScreenDPIX, ScreenDPIY, 0, 0, 0, 0, 0, 0, 0, 0}));
            if (!mark.DIB.empty())
                w.Named(BlockNamed, "OiDIB", mark.DIB);
        } else if (type == 3 || type == 4) {
            std::vector<uint8_t> data = Ints({mark.PointCount(), mark.PointCount()});
            for (const TPxAnnotPoint &p : mark.Points) {
                std::vector<uint8_t> xy = Ints({p.X, p.Y});
                data.insert(data.end(), xy.begin(), xy.end());
            }
            w.Named(BlockNamed, "OiAnoDat", data);
        } else if (type >= 7 && type <= 10) {
            const AnsiString text = mark.Text.value_or(AnsiString());
            std::vector<uint8_t> data =
                Ints({0, 1000, ScreenDPIY > 0 ? int32_t(72000 / ScreenDPIY) : 0, int32_t(text.size())});
            data.insert(data.end(), text.begin(), text.end());
            data.push_back(0);
            w.Named(BlockNamed, "OiAnText", data);
        }
        w.NamedText(BlockNamed, "OiGroup", "0");
        w.NamedText(BlockNamed, "OiIndex", std::to_string(i));
    }
    return w.Bytes;
}

void TIEICC::LoadFromBuffer(const void *Data, int64_t Length) {
    Clear();
    if (!Data || Length <= 0)
        return;
    pximage::CheckBlockSize(Length);
    const auto *p = static_cast<const uint8_t *>(Data);
    FProfile.assign(p, p + Length);
    Update();
}

void TIEICC::Assign(const TIEICC &Source) {
    if (&Source == this)
        return;
    FProfile = Source.FProfile;
    Update();
}
