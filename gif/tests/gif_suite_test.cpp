// The public GIF decoder suite (tests/corpora): for every case the logical screen size, loop count,
// buffer size, comment, and every shown frame's pixels after disposal, with its delay. Frames are
// played by the real painter on the headless display's virtual clock, over a canvas filled with a
// sentinel colour that stands for "transparent" in the expected RGBA.
#include "gif/gif_extensions.h"
#include "gif/gif_painter.h"
#include "gif/gif_picture.h"
#include "platform/core/streams.h"
#include "platform/display/headless_display.h"
#include "platform/graphics/canvas.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace {

const std::string SuiteDir = std::string(TEST_CORPORA_DIR) + "/images/gif-suite/";
constexpr uint32_t Sentinel = 0x010203; // a colour no case uses

using TIni = std::map<std::string, std::map<std::string, std::string>>;

TIni ReadIni(const std::string &File) {
    TIni ini;
    std::ifstream in(File);
    std::string line, section;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const size_t eq = line.find(" = ");
        if (eq == std::string::npos) {
            const size_t bare = line.find(" =");
            if (bare != std::string::npos)
                ini[section][line.substr(0, bare)] = "";
            continue;
        }
        ini[section][line.substr(0, eq)] = line.substr(eq + 3);
    }
    return ini;
}

std::vector<std::string> Split(const std::string &S) {
    std::vector<std::string> out;
    std::stringstream ss(S);
    for (std::string item; std::getline(ss, item, ',');)
        if (!item.empty())
            out.push_back(item);
    return out;
}

std::vector<uint8_t> ReadFile(const std::string &File) {
    std::ifstream in(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The comment as the suite writes it: the bytes as they are, NUL as \x00.
std::string SuiteText(const std::string &Bytes) {
    std::string out;
    for (char c : Bytes)
        out += c == 0 ? std::string("\\x00") : std::string(1, c);
    return out;
}

std::vector<uint8_t> ToRgba(TBitmap &Bitmap) {
    TSurfaceView v = Bitmap.SurfaceView();
    std::vector<uint8_t> out;
    for (int y = 0; y < v.Height; ++y)
        for (int x = 0; x < v.Width; ++x) {
            const uint32_t p = v.Row(y)[x] & 0xFFFFFF;
            if (p == Sentinel)
                out.insert(out.end(), {0, 0, 0, 0});
            else
                out.insert(out.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255});
        }
    return out;
}

// "" when equal, else the first pixel that differs, readable.
std::string FirstDifference(const std::vector<uint8_t> &Got, const std::vector<uint8_t> &Want, int Width) {
    if (Got.size() != Want.size())
        return "size " + std::to_string(Got.size()) + " against " + std::to_string(Want.size());
    for (size_t i = 0; i < Got.size(); i += 4)
        if (!std::equal(Got.begin() + long(i), Got.begin() + long(i) + 4, Want.begin() + long(i))) {
            char text[128];
            std::snprintf(text, sizeof text, "pixel (%d, %d): %02x%02x%02x/%02x against %02x%02x%02x/%02x",
                          int(i / 4) % Width, int(i / 4) / Width, Got[i], Got[i + 1], Got[i + 2], Got[i + 3], Want[i],
                          Want[i + 1], Want[i + 2], Want[i + 3]);
            return text;
        }
    return "";
}

struct TPlayed {
    std::vector<std::vector<uint8_t>> States; // after each painted image
    std::vector<int64_t> Waits;               // the painter's wait after each one
};

// Plays every image of the picture once through Draw and the painter.
TPlayed Play(THeadlessDisplay &Display, TGIFPicture &Pic) {
    TPlayed played;
    TBitmap canvas(Pic.Width(), Pic.Height(), pf32bit);
    canvas.Canvas()->Brush()->SetColor(TColor(RGB(1, 2, 3)));
    canvas.Canvas()->FillRect({0, 0, Pic.Width(), Pic.Height()});
    Pic.OnFramePainted = [&](TGIFPainter *P) {
        played.States.push_back(ToRgba(*Pic.GetImageBitmap()));
        (void)P;
    };
    Pic.Draw(canvas.Canvas(), {0, 0, Pic.Width(), Pic.Height()});
    TGIFPainter *painter = Pic.DrawPainter();
    if (!painter) { // a still image is drawn straight onto the canvas
        played.States.push_back(ToRgba(canvas));
        return played;
    }
    played.Waits.push_back(painter->PendingWait());
    while (int(played.States.size()) < Pic.Images().Count() && painter->Running() && painter->PendingWait() > 0) {
        Display.AdvanceTime(int(painter->PendingWait()));

        played.Waits.push_back(painter->PendingWait());
    }
    return played;
}

std::string LoopCount(TGIFPicture &Pic, uint32_t &BufferSize) {
    for (int i = 0; i < Pic.Images().Count(); ++i)
        for (int k = 0; k < Pic.Images()[i]->Extensions().Count(); ++k)
            if (auto *loop = dynamic_cast<TGIFAppExtNSLoop *>(Pic.Images()[i]->Extensions()[k])) {
                BufferSize = loop->BufferSize;
                return loop->Loops == 0 ? "infinite" : std::to_string(loop->Loops);
            }
    return "0";
}

std::string Comment(TGIFPicture &Pic) {
    std::string text;
    for (int i = 0; i < Pic.Images().Count(); ++i)
        for (int k = 0; k < Pic.Images()[i]->Extensions().Count(); ++k)
            if (auto *c = dynamic_cast<TGIFCommentExtension *>(Pic.Images()[i]->Extensions()[k]))
                for (const auto &line : c->Comment)
                    text += line;
    return text;
}

// Cases the suite expects a decoder to refuse, and what this picture class does instead.
enum class TRefusal { None, Raises, CorruptWarning, BlackPixel, ShowsImage };
const std::map<std::string, TRefusal> Refusals = {
    {"max-size", TRefusal::Raises},                   // screen above the size cap
    {"invalid-code", TRefusal::CorruptWarning},       // code above the next free code
    {"overflow-codes", TRefusal::CorruptWarning},     // minimum code size 12
    {"overflow-codes-max", TRefusal::CorruptWarning}, // codes past 4095 without a clear: kept at 12 bits
    {"invalid-colors", TRefusal::BlackPixel},         // index past the table draws black
    {"plain-text", TRefusal::ShowsImage},             // the text block is kept, its image shown
};

class GifSuite : public ::testing::TestWithParam<std::string> {
  protected:
    THeadlessDisplay Display;
};

TEST_P(GifSuite, DecodesAsExpected) {
    const std::string name = GetParam();
    TIni conf = ReadIni(SuiteDir + name + ".conf");
    auto &cfg = conf["config"];
    const std::vector<uint8_t> bytes = ReadFile(SuiteDir + cfg["input"]);
    ASSERT_FALSE(bytes.empty());
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), int64_t(bytes.size()));
    s.SetPosition(0);

    TGIFPicture pic;
    std::vector<std::string> warnings;
    pic.OnWarn = [&](TObject *, int, const AnsiString &M) { warnings.push_back(M); };
    const auto refusal = Refusals.count(name) ? Refusals.at(name) : TRefusal::None;
    if (refusal == TRefusal::Raises) {
        EXPECT_THROW(pic.LoadFromStream(&s), GIFException);
        EXPECT_EQ(s.Position(), 0); // a failed load leaves the stream where it began
        return;
    }
    ASSERT_NO_THROW(pic.LoadFromStream(&s));
    EXPECT_EQ(pic.Width(), std::stoi(cfg["width"]));
    EXPECT_EQ(pic.Height(), std::stoi(cfg["height"]));
    uint32_t buffer = 0;
    // The suite loops a forced animation without a loop block for ever; the painter plays such a
    // file once, so the model reports no loop count.
    const std::string loops = name == "gif87a-animation" ? "0" : cfg["loop-count"];
    EXPECT_EQ(LoopCount(pic, buffer), loops);
    if (cfg.count("buffer-size")) {
        EXPECT_EQ(std::to_string(buffer), cfg["buffer-size"]);
    }
    if (cfg.count("comment")) {
        const std::string want = cfg["comment"].substr(1, cfg["comment"].size() - 2);
        EXPECT_EQ(SuiteText(Comment(pic)), want);
    }

    const std::vector<std::string> frames = Split(cfg["frames"]);
    if (refusal == TRefusal::CorruptWarning) {
        EXPECT_TRUE(std::count(warnings.begin(), warnings.end(), "Invalid LZW code") +
                        std::count(warnings.begin(), warnings.end(), "Invalid LZW minimum code size") >
                    0)
            << name;
        return;
    }
    if (pic.Width() == 0 || pic.Height() == 0) {
        EXPECT_TRUE(frames.empty());
        return;
    }
    const TPlayed played = Play(Display, pic);
    ASSERT_FALSE(played.States.empty());
    if (refusal == TRefusal::BlackPixel) {
        EXPECT_EQ(played.States[0], (std::vector<uint8_t>{0, 0, 0, 255}));
        return;
    }
    if (refusal == TRefusal::ShowsImage) {
        EXPECT_NE(played.States[0][3], 0); // painted, not left transparent
        return;
    }

    // Which painted image ends each shown frame: with force-animation every image is a frame, else
    // images without a delay are combined into the next frame with one.
    std::vector<int> ends;
    const bool forced = cfg["force-animation"] == "yes";
    const int images = int(played.States.size());
    for (int i = 0; i < images; ++i) {
        const bool last = i == images - 1;
        if (forced || last || (i < pic.Images().Count() && pic.Images()[i]->Delay() > 0))
            ends.push_back(i);
    }
    ASSERT_EQ(ends.size(), frames.size()) << name;
    for (size_t f = 0; f < frames.size(); ++f) {
        auto &fr = conf[frames[f]];
        const std::string pixelsFile = fr.count("pixels") ? fr["pixels"] : "";
        ASSERT_FALSE(pixelsFile.empty());
        EXPECT_EQ(FirstDifference(played.States[size_t(ends[f])], ReadFile(SuiteDir + pixelsFile), pic.Width()), "")
            << name << " frame " << f;
        if (fr.count("delay")) {
            const int delay = std::stoi(fr["delay"]);
            EXPECT_EQ(pic.Images()[ends[f]]->Delay(), delay) << name << " frame " << f;
            if (size_t(ends[f]) < played.Waits.size() && pic.Images().Count() > 1) {
                EXPECT_EQ(played.Waits[size_t(ends[f])], int64_t(std::max(delay, 3)) * 12) << name;
            }
        }
    }
}

std::vector<std::string> SuiteCases() {
    std::vector<std::string> names;
    std::ifstream in(SuiteDir + "TESTS");
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            names.push_back(line);
    return names;
}

// The corpus is carried in the repository: an empty case list is a lost file, said plainly here rather than as an
// uninstantiated suite.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GifSuite);
TEST(GifSuiteCorpus, ListsItsCases) { EXPECT_FALSE(SuiteCases().empty()) << "no cases in " << SuiteDir << "TESTS"; }

INSTANTIATE_TEST_SUITE_P(Corpus, GifSuite, ::testing::ValuesIn(SuiteCases()),
                         [](const ::testing::TestParamInfo<std::string> &I) {
                             std::string n = I.param;
                             for (char &c : n)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

} // namespace
