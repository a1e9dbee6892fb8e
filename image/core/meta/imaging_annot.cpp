#include "image/core/meta/imaging_annot.h"

#include "image/core/util/image_limits.h"
#include "image/core/util/utility.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t BlockDefault = 2, BlockMark = 5, BlockNamed = 6;
constexpr int FontHeightOffset = 48;

int32_t Get32(const uint8_t *P) {
    return int32_t(uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24);
}

void Set32(uint8_t *P, int32_t Value) {
    for (int i = 0; i < 4; ++i)
        P[i] = uint8_t(uint32_t(Value) >> (8 * i));
}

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
        const int32_t scale = Get32(block.data() + 8);
        if (scale > 0 && ScreenDPIY > 0) {
            const int32_t height = Get32(mark->Attributes + FontHeightOffset);
            const double scaled = std::nearbyint(72000.0 / scale / ScreenDPIY * -double(height));
            if (std::fabs(scaled) <= INT32_MAX)
                Set32(mark->Attributes + FontHeightOffset, int32_t(scaled));
        }
    }
    Annot.Add(std::move(mark));
}

class TTagWriter {
  public:
    std::vector<uint8_t> Bytes;
    void Put32(int32_t Value) {
        uint8_t b[4];
        Set32(b, Value);
        Bytes.insert(Bytes.end(), b, b + 4);
    }
    void PutBytes(const void *Data, size_t Size) {
        const auto *p = static_cast<const uint8_t *>(Data);
        Bytes.insert(Bytes.end(), p, p + Size);
    }
    void Named(uint32_t Type, const char *Name, const std::vector<uint8_t> &Data) {
        Put32(int32_t(Type));
        Put32(12);
        char name[8] = {};
        std::memcpy(name, Name, std::min(std::strlen(Name), sizeof(name))); // a fixed field: no terminator
        PutBytes(name, 8);
        Put32(int32_t(Data.size()));
        PutBytes(Data.data(), Data.size());
    }
    void NamedText(uint32_t Type, const char *Name, const AnsiString &Text) {
        std::vector<uint8_t> data(Text.begin(), Text.end());
        data.push_back(0);
        Named(Type, Name, data);
    }
};

std::vector<uint8_t> Ints(std::initializer_list<int32_t> Values) {
    std::vector<uint8_t> out;
    for (int32_t v : Values) {
        uint8_t b[4];
        Set32(b, v);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

} // namespace

int32_t TPxImagingObject::MarkType() const { return Get32(Attributes); }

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
    const bool wideHead = Get32(Data + 4) == 0; // named blocks carry 4 more bytes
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
        const int64_t size = uint32_t(Get32(Data + pos + 8));
        pos += head;
        if (size > Length - pos)
            return false;
        const uint8_t *data = Data + pos;
        pos += size;
        if (!Record)
            return true;
        const int32_t type = Get32(attributes);
        if (name == "OiAnoDat" && (type == 3 || type == 4) && size >= 8) {
            const int64_t count = std::min<int64_t>(uint32_t(Get32(data + 4)), (size - 8) / 8);
            std::vector<TPxAnnotPoint> points(static_cast<size_t>(count));
            for (int64_t i = 0; i < count; ++i)
                points[size_t(i)] = {Get32(data + 8 + 8 * i), Get32(data + 12 + 8 * i)};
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
        const uint32_t type = uint32_t(Get32(Data + pos));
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
    w.Put32(0);
    w.Put32(1);
    w.NamedText(BlockDefault, "OiGroup", "0");
    w.NamedText(BlockDefault, "OiIndex", "1");
    for (size_t i = 0; i < FObjects.size(); ++i) {
        const TPxImagingObject &mark = *FObjects[i];
        w.Put32(int32_t(BlockMark));
        w.Put32(TPxImagingObject::AttributeSize);
        w.PutBytes(mark.Attributes, sizeof(mark.Attributes));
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
