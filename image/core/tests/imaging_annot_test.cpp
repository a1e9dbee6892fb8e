#include "image/core/meta/imaging_annot.h"
#include "image/core/util/utility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Sets the screen's resolution for one test.
struct TScreenScope {
    int OldX = ScreenDPIX, OldY = ScreenDPIY;
    TScreenScope(int X, int Y) {
        ScreenDPIX = X;
        ScreenDPIY = Y;
    }
    ~TScreenScope() {
        ScreenDPIX = OldX;
        ScreenDPIY = OldY;
    }
};

int32_t At32(const std::vector<uint8_t> &B, size_t At) {
    return int32_t(B[At] | B[At + 1] << 8 | B[At + 2] << 16 | uint32_t(B[At + 3]) << 24);
}

std::unique_ptr<TPxImagingObject> Mark(int32_t Type) {
    auto m = std::make_unique<TPxImagingObject>();
    for (int i = 0; i < TPxImagingObject::AttributeSize; ++i)
        m->Attributes[i] = uint8_t(i * 3 + 1);
    std::memcpy(m->Attributes, &Type, 4);
    return m;
}

// The block heads of tag data: type and, for named blocks, the name; marks as "5".
std::vector<std::string> Blocks(const std::vector<uint8_t> &B) {
    std::vector<std::string> out;
    for (size_t pos = 8; pos + 8 <= B.size();) {
        int32_t type = At32(B, pos);
        pos += 8;
        if (type == 5) {
            out.push_back("5");
            pos += 164;
        } else {
            std::string name(reinterpret_cast<const char *>(&B[pos]),
                             strnlen(reinterpret_cast<const char *>(&B[pos]), 8));
            int32_t size = At32(B, pos + 8);
            std::string value = name == "OiGroup" || name == "OiIndex"
                                    ? "=" + std::string(reinterpret_cast<const char *>(&B[pos + 12]))
                                    : "";
            out.push_back(std::to_string(type) + " " + name + value);
            pos += 12 + size_t(size);
        }
    }
    return out;
}

TEST(ImagingAnnot, SavesMarksInTheirBlocks) {
    TScreenScope screen(96, 96);
    TPxImagingAnnot annot;
    for (int i = 0; i < 2; ++i) {
        auto m = Mark(3);
        m->Points = {{1, 2}, {-3, 40000}};
        annot.Add(std::move(m));
    }
    std::vector<uint8_t> data = annot.SaveToTIFFData();
    ASSERT_GE(data.size(), 8u);
    EXPECT_EQ(At32(data, 0), 0);
    EXPECT_EQ(At32(data, 4), 1);
    EXPECT_EQ(Blocks(data), (std::vector<std::string>{"2 OiGroup=0", "2 OiIndex=1", "5", "6 OiAnoDat", "6 OiGroup=0",
                                                      "6 OiIndex=0", "5", "6 OiAnoDat", "6 OiGroup=0", "6 OiIndex=1"}));
    EXPECT_TRUE(TPxImagingAnnot().SaveToTIFFData().empty());
}

TEST(ImagingAnnot, MarksSurviveSaveAndLoad) {
    TScreenScope screen(96, 96);
    TPxImagingAnnot annot;
    auto image = Mark(1);
    image->DIB = {40, 0, 0, 0, 1, 2, 3};
    annot.Add(std::move(image));
    auto line = Mark(4);
    line->Points = {{10, 20}, {30, 40}, {-5, 7}};
    annot.Add(std::move(line));
    auto text = Mark(7);
    text->Text = "Approved";
    int32_t height = 12;
    std::memcpy(text->Attributes + 48, &height, 4);
    annot.Add(std::move(text));
    annot.Add(Mark(99)); // travels with its attributes only
    annot.Add(Mark(0));  // makes no mark when read

    TPxImagingAnnot copy;
    copy.Assign(annot);
    annot.Clear();
    std::vector<uint8_t> data = copy.SaveToTIFFData();
    TPxImagingAnnot back;
    back.LoadFromTIFFData(data.data(), int64_t(data.size()));
    ASSERT_EQ(back.Count(), 4);
    EXPECT_EQ(back[0]->DIB, copy[0]->DIB);
    EXPECT_EQ(back[1]->Points, copy[1]->Points);
    EXPECT_EQ(back[2]->Text, "Approved");
    EXPECT_EQ(std::memcmp(back[3]->Attributes, copy[3]->Attributes, 164), 0);
    // The text mark's creation scale is 72000 / 96 = 750: the height comes back negated, and once more
    // through save and load it is 12 again. The other attribute bytes are untouched.
    int32_t h = 0;
    std::memcpy(&h, back[2]->Attributes + 48, 4);
    EXPECT_EQ(h, -12);
    EXPECT_EQ(std::memcmp(back[2]->Attributes + 52, copy[2]->Attributes + 52, 164 - 52), 0);
    std::vector<uint8_t> again = back.SaveToTIFFData();
    TPxImagingAnnot third;
    third.LoadFromTIFFData(again.data(), int64_t(again.size()));
    std::memcpy(&h, third[2]->Attributes + 48, 4);
    EXPECT_EQ(h, 12);
}

TEST(ImagingAnnot, MalformedTagData) {
    TScreenScope screen(96, 96);
    TPxImagingAnnot source;
    for (int32_t type : {3, 7, 1}) {
        auto m = Mark(type);
        m->Points = {{1, 1}};
        m->Text = "t";
        m->DIB = {1, 2, 3, 4};
        source.Add(std::move(m));
    }
    const std::vector<uint8_t> good = source.SaveToTIFFData();
    TPxImagingAnnot annot;
    annot.LoadFromTIFFData(good.data(), 0);
    annot.LoadFromTIFFData(good.data(), 8);
    EXPECT_EQ(annot.Count(), 0) << "length 0 and a bare header add nothing";

    // Every cut of good data: the marks whose attribute record is complete are kept, nothing is read
    // past the cut (the copy is exactly as long as the cut, for the sanitizers).
    for (size_t cut = 0; cut <= good.size(); ++cut) {
        std::vector<uint8_t> part(good.begin(), good.begin() + long(cut));
        TPxImagingAnnot a;
        a.LoadFromTIFFData(part.data(), int64_t(part.size()));
        EXPECT_LE(a.Count(), 3);
        if (cut == good.size()) {
            EXPECT_EQ(a.Count(), 3);
        }
    }

    // A point block claiming more points than it holds keeps those it holds; a huge named-block size
    // ends the parse.
    std::vector<uint8_t> data = {0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 164, 0, 0, 0};
    std::vector<uint8_t> attrs(164, 0);
    attrs[0] = 3;
    data.insert(data.end(), attrs.begin(), attrs.end());
    const uint8_t named[] = {6, 0, 0,  0, 12, 0,   0,   0,   'O', 'i', 'A', 'n', 'o', 'D', 'a',  't',  16,   0,   0,
                             0, 9, 0,  0, 0,  200, 0,   0,   0,   5,   0,   0,   0,   6,   0,    0,    0,    6,   0,
                             0, 0, 12, 0, 0,  0,   'O', 'i', 'D', 'I', 'B', 0,   0,   0,   0xFF, 0xFF, 0xFF, 0x7F};
    data.insert(data.end(), std::begin(named), std::end(named));
    TPxImagingAnnot odd;
    odd.LoadFromTIFFData(data.data(), int64_t(data.size()));
    ASSERT_EQ(odd.Count(), 1);
    EXPECT_EQ(odd[0]->Points, (std::vector<TPxAnnotPoint>{{5, 6}}));
    EXPECT_TRUE(odd[0]->DIB.empty());
}

TEST(IccProfile, KeepsACopyOfTheBytes) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    TIEICC icc, copy;
    icc.LoadFromBuffer(bytes, 5);
    copy.Assign(icc);
    icc.Clear();
    EXPECT_EQ(icc.Length(), 0);
    EXPECT_EQ(icc.Profile(), nullptr);
    ASSERT_EQ(copy.Length(), 5);
    EXPECT_EQ(std::memcmp(copy.Profile(), bytes, 5), 0);
    copy.Assign(icc);
    EXPECT_EQ(copy.Length(), 0) << "assigning an empty profile empties it";
}

} // namespace
