// The background, button-image and sound pickers, scripted on the headless display: the image
// dialogs, the conversion question, the save dialog, and the project saved and opened again.
#include "main_window_fixture.h"

#include "app/document/flash_widgets.h"
#include "app/document/picked_image.h"
#include "image/core/bitmap/file_buffer.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/image_io.h"
#include "image/views/dialogs/image_dialogs.h"
#include "image/views/dialogs/preview_panels.h"
#include "image/views/thumbs/thumb_view.h"
#include "image/views/view/image_view.h"
#include "platform/graphics/graphic.h"
#include "platform/ui/stdctrls/actions.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/panels.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/std_label.h"

#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const AnsiString Pictures = AnsiString(TEST_DATA_DIR) + "/pictures/";
const AnsiString ConvertQuestion = "This image must be converted to work in Quillvane Flash Farrowdex\r\n"
                                   "Please choose where you want to save the converted version.";

std::vector<uint8_t> Bytes(const AnsiString &Path) {
    std::ifstream in(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether the JPEG's frame header is a baseline one (SOF0) and no progressive one (SOF2) occurs.
bool IsBaselineJpeg(const std::vector<uint8_t> &B) {
    bool sof0 = false;
    for (size_t i = 2; i + 3 < B.size() && B[i] == 0xFF;) {
        uint8_t marker = B[i + 1];
        if (marker == 0xC2)
            return false;
        if (marker == 0xC0)
            sof0 = true;
        if (marker == 0xDA)
            break;
        i += 2 + ((size_t(B[i + 2]) << 8) | B[i + 3]);
    }
    return sof0;
}

// djpeg's decoding of the file as a binary PPM ("" when djpeg refuses it).
std::string Djpeg(const AnsiString &Path) {
    std::string out;
    FILE *p = ::popen(("djpeg -pnm '" + Path + "' 2>/dev/null").c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    return ::pclose(p) == 0 ? out : std::string();
}

// The RGB of pixel (X, Y) of a binary PPM with a three-line header.
std::array<int, 3> PpmPixel(const std::string &Ppm, int X, int Y) {
    size_t pos = 0;
    for (int lines = 0; lines < 3; ++pos)
        lines += Ppm[pos] == '\n';
    int w = std::stoi(Ppm.substr(3));
    size_t at = pos + (size_t(Y) * w + X) * 3;
    return {uint8_t(Ppm[at]), uint8_t(Ppm[at + 1]), uint8_t(Ppm[at + 2])};
}

} // namespace

class ImagePickersTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        CloseInformationWindow();
        std::filesystem::create_directories(Root + "converted");
    }
    // Answers the file window that opens next with a full path, as a user typing it.
    void Choose(const AnsiString &Path, bool Picture = true) {
        Display.Enqueue([this, Path, Picture] {
            TCustomForm *f = Screen->ActiveForm();
            ASSERT_NE(f, nullptr);
            auto *edit = dynamic_cast<TEdit *>(f->FindComponent("FileNameEdt"));
            ASSERT_NE(edit, nullptr) << "waited for the suite's file window, found " << f->ClassName();
            // The picture dialogs extend the suite's window with their preview.
            std::function<bool(TWinControl *)> hasView = [&](TWinControl *Parent) {
                for (int i = 0; i < Parent->ControlCount(); ++i) {
                    TControl *c = Parent->Controls(i);
                    auto *w = dynamic_cast<TWinControl *>(c);
                    if (c->ClassName() == "TPxImageView" || (w && hasView(w)))
                        return true;
                }
                return false;
            };
            EXPECT_EQ(hasView(f), Picture) << "a picture dialog shows its preview on the file window";
            if (Picture)
                Display.SaveSnapshot(f->Handle(), TEST_BINARY_DIR "/picture_file_window.png");
            edit->SetText(Path);
            Display.ClickControl(f, "OpenBtn");
        });
    }
    void Cancel() {
        Display.Enqueue([this] { Display.ClickControl(Screen->ActiveForm(), "CancelBtn"); });
    }
    // The sanitizer's type check of a call through a member pointer reads a wrong address in this
    // build's code for the main window's handlers; the call itself is sound, so that check is off here.
    __attribute__((no_sanitize("vptr"))) void Run(void (TwMain::*Handler)(TObject *)) {
        (Main->*Handler)(nullptr);
        Display.ProcessMessages();
        EXPECT_EQ(Display.PendingSteps(), 0u);
    }
};

// The file window remembers its size between runs; the picture dialog's preview room was added
// to it again at every run (200 x 60 each time) until it left the screen.
TEST_F(ImagePickersTest, PictureDialogKeepsItsSizeRunAfterRun) {
    std::vector<TRect> shown;
    for (int run = 0; run < 5; ++run) {
        Display.Enqueue([&] {
            shown.push_back(Screen->ActiveForm()->BoundsRect());
            Display.ClickControl(Screen->ActiveForm(), "CancelBtn");
        });
        EXPECT_FALSE(Main->OpenImage2->Execute());
        Display.ProcessMessages();
    }
    ASSERT_EQ(shown.size(), 5u);
    for (const TRect &r : shown) {
        EXPECT_EQ(r.Width(), shown[0].Width());
        EXPECT_EQ(r.Height(), shown[0].Height());
    }
}

// The picture dialog's parts fill the window at its stored size and after the user resizes it:
// the places bar down to the bottom, the preview at the right edge, the strip along the bottom
// beside the places bar, and the file list up to the preview.
TEST_F(ImagePickersTest, ThePictureDialogsLayoutFillsTheWindowAtEverySize) {
    Display.Enqueue([&] {
        TCustomForm *f = Screen->ActiveForm();
        ASSERT_NE(f, nullptr);
        auto *places = static_cast<TControl *>(f->FindComponent("PnlJumps"));
        auto *list = static_cast<TControl *>(f->FindComponent("SxSplitter1"));
        TPxPreviewPanels *panels = Main->OpenImage2->Panels();
        ASSERT_TRUE(places && list && panels);
        for (TPoint grow : {TPoint{0, 0}, TPoint{160, 120}, TPoint{-60, -40}}) {
            SCOPED_TRACE(std::to_string(grow.x) + "," + std::to_string(grow.y));
            f->SetBounds(f->Left(), f->Top(), f->Width() + grow.x, f->Height() + grow.y);
            Display.ProcessMessages();
            const int cw = f->ClientWidth(), ch = f->ClientHeight();
            const TRect picture = panels->PicturePanel->BoundsRect(), strip = panels->InfoPanel->BoundsRect();
            EXPECT_EQ(places->BoundsRect(), Bounds(0, 0, places->Width(), ch));
            EXPECT_EQ(picture.Right, cw);
            EXPECT_EQ(picture.Width(), 200);
            EXPECT_EQ(picture.Bottom, strip.Top);
            EXPECT_EQ(strip, TRect(places->Width(), ch - 60, cw, ch));
            EXPECT_LE(list->BoundsRect().Right, picture.Left);
            EXPECT_GE(list->BoundsRect().Right, picture.Left - 12);
            EXPECT_GE(list->BoundsRect().Bottom, strip.Top - 100) << "the list ends far above the strip";
            const TRect view = panels->View->BoundsRect();
            EXPECT_EQ(view.Right, picture.Width() - 6);
            EXPECT_EQ(panels->MView->BoundsRect(), view) << "the frames of a GIF show in a smaller box";
            EXPECT_LT(view.Bottom, panels->PicLabel1->Top());
            EXPECT_LE(panels->PicLabel3->BoundsRect().Bottom, picture.Height());
            EXPECT_LE(panels->PreviewCheck->BoundsRect().Right, strip.Width());
            // The sizes of a selection sit left of the Preview box on the same row, not under it.
            panels->InfoLabel2->SetCaption("File: 34 Kb   Mem: 900 Kb");
            const TRect sizes = panels->InfoLabel2->BoundsRect(), check = panels->PreviewCheck->BoundsRect();
            EXPECT_LE(sizes.Right, check.Left) << "the size text runs under the Preview box";
            EXPECT_LT(check.Top, sizes.Bottom);
        }
        Display.SaveSnapshot(f->Handle(), TEST_BINARY_DIR "/picture_dialog_resized.png");
        Display.ClickControl(f, "CancelBtn");
    });
    EXPECT_FALSE(Main->OpenImage2->Execute());
    Display.ProcessMessages();
}

TEST_F(ImagePickersTest, ABaselineJpegIsTakenAsItIs) {
    Choose(Pictures + "photo.jpg");
    Run(&TwMain::BackgroundImageClick);
    EXPECT_TRUE(CurrentDocument->ImageFill());
    EXPECT_EQ(CurrentDocument->BackgroundImageFile(), Pictures + "photo.jpg");
    ASSERT_NE(CurrentDocument->BackgroundPicture(), nullptr);
    EXPECT_EQ(CurrentDocument->BackgroundPicture()->Width(), 64);

    Choose(Pictures + "photo.jpg");
    Run(&TwMain::ButtonImageClick);
    EXPECT_EQ(CurrentDocument->Button()->ImageName(), "photo.jpg");
    EXPECT_EQ(CurrentDocument->Button()->Width(), 64) << "the button takes the picture's size";
}

TEST_F(ImagePickersTest, OtherPicturesAreConvertedToBaselineJpegsThatDjpegReads) {
    struct {
        const char *Picked;
        void (TwMain::*Handler)(TObject *);
        const char *Target;
    } cases[] = {
        {"progressive.jpg", &TwMain::BackgroundImageClick, "bg_from_progressive.jpg"},
        {"alpha.png", &TwMain::BackgroundImageClick, "bg_from_png.jpg"},
        {"progressive.jpg", &TwMain::ButtonImageClick, "button_from_progressive.jpg"},
        {"alpha.png", &TwMain::ButtonImageClick, "button_from_png.jpg"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.Picked + std::string(" -> ") + c.Target);
        const AnsiString target = Root + "converted/" + c.Target;
        AnsiString question;
        Choose(Pictures + c.Picked);
        Answer("OK", &question);
        Choose(target);
        Run(c.Handler);
        EXPECT_EQ(question, ConvertQuestion);
        ASSERT_TRUE(FileExists(target));
        EXPECT_TRUE(IsBaselineJpeg(Bytes(target)));
        const std::string ppm = Djpeg(target);
        ASSERT_FALSE(ppm.empty()) << "djpeg cannot read " << target;
        if (c.Handler == &TwMain::BackgroundImageClick)
            EXPECT_EQ(CurrentDocument->BackgroundImageFile(), target);
        else
            EXPECT_EQ(CurrentDocument->Button()->ImageFile(), target);
        if (std::string(c.Picked) == "alpha.png") {
            // The transparent right half lies over white, the opaque left half stays blue.
            auto right = PpmPixel(ppm, 35, 15), left = PpmPixel(ppm, 5, 15);
            EXPECT_GT(right[0], 240);
            EXPECT_GT(right[2], 240);
            EXPECT_LT(left[0], 40);
            EXPECT_GT(left[2], 200);
        }
    }
}

TEST_F(ImagePickersTest, EachPictureFormatBecomesABaselineJpegOverWhite) {
    // 24 x 16 of (220, 190, 200); the left four columns are transparent where the format can say so.
    const struct {
        const char *Picked;
        bool Transparent;
    } cases[] = {{"clear.gif", true},  {"clear.tga", true},  {"clear.ico", true},
                 {"plain.bmp", false}, {"plain.pcx", false}, {"plain.ppm", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Picked);
        const AnsiString target = Root + "converted/from_" + c.Picked + ".jpg";
        Choose(Pictures + c.Picked);
        Answer("OK");
        Choose(target);
        Run(&TwMain::BackgroundImageClick);
        ASSERT_TRUE(FileExists(target));
        EXPECT_TRUE(IsBaselineJpeg(Bytes(target)));
        const std::string ppm = Djpeg(target);
        ASSERT_FALSE(ppm.empty()) << "djpeg cannot read " << target;
        const auto inside = PpmPixel(ppm, 20, 10), edge = PpmPixel(ppm, 1, 8);
        EXPECT_NEAR(inside[0], 220, 12);
        EXPECT_NEAR(inside[1], 190, 12);
        EXPECT_NEAR(inside[2], 200, 12);
        for (int k = 0; k < 3; ++k) {
            if (c.Transparent)
                EXPECT_GT(edge[k], 235) << "a transparent pixel lies over white";
            else
                EXPECT_NEAR(edge[k], inside[k], 12);
        }
    }
}

TEST_F(ImagePickersTest, CancellingLeavesOrEmptiesAsTheUserChose) {
    ASSERT_FALSE(CurrentDocument->AnyModified());
    // The open dialog cancelled: nothing changes.
    Cancel();
    Run(&TwMain::BackgroundImageClick);
    EXPECT_FALSE(CurrentDocument->ImageFill());
    // The conversion cancelled for a button without a picture: nothing changed, so the project
    // is not marked modified.
    Choose(Pictures + "alpha.png");
    Answer("OK");
    Cancel();
    Run(&TwMain::ButtonImageClick);
    EXPECT_EQ(CurrentDocument->Button()->ImageName(), "");
    EXPECT_FALSE(CurrentDocument->AnyModified());
    Main->UpdateTitle();
    EXPECT_EQ(Main->Caption().find('*'), AnsiString::npos) << Main->Caption();
    // The conversion cancelled: image mode without a picture.
    Choose(Pictures + "alpha.png");
    Answer("OK");
    Cancel();
    Run(&TwMain::BackgroundImageClick);
    EXPECT_TRUE(CurrentDocument->ImageFill());
    EXPECT_EQ(CurrentDocument->BackgroundImageName(), "");
    // Once more, now that the background is already without a picture: no change this time.
    CurrentDocument->ClearModified();
    Choose(Pictures + "alpha.png");
    Answer("OK");
    Cancel();
    Run(&TwMain::BackgroundImageClick);
    EXPECT_FALSE(CurrentDocument->AnyModified());
    // A file that is no picture at all: the conversion is refused with a message, nothing is written.
    const AnsiString notAPicture = Root + "converted/notes.png";
    WriteFile(notAPicture, "plain text, not a picture");
    const AnsiString target = Root + "converted/never.jpg";
    AnsiString error;
    Choose(notAPicture);
    Answer("OK");
    Choose(target);
    Answer("OK", &error);
    Run(&TwMain::ButtonImageClick);
    EXPECT_FALSE(FileExists(target));
    EXPECT_NE(error.find("could not be read"), AnsiString::npos) << error;
    EXPECT_EQ(CurrentDocument->Button()->ImageName(), "");
}

// A name that names no file is refused in the picture and sound dialogs, which stay open: it was
// taken for a picture that had to be converted, and a save window opened for it.
TEST_F(ImagePickersTest, ANameThatNamesNoFileIsRefusedInTheDialog) {
    const struct {
        const char *what;
        void (TwMain::*handler)(TObject *);
        bool picture;
    } cases[] = {{"button picture", &TwMain::ButtonImageClick, true},
                 {"background picture", &TwMain::BackgroundImageClick, true},
                 {"button sound", &TwMain::ButtonSoundClick, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        AnsiString refusal;
        Choose(Root + "converted/no-such-file.jpg", c.picture);
        Answer("OK", &refusal);
        Cancel();
        Run(c.handler);
        EXPECT_NE(refusal.find("File not found"), AnsiString::npos) << refusal;
        EXPECT_EQ(CurrentDocument->Button()->ImageName(), "");
        EXPECT_EQ(CurrentDocument->Button()->SoundName(), "");
        EXPECT_FALSE(CurrentDocument->AnyModified());
    }
}

TEST_F(ImagePickersTest, SoundAndImageAreClearedAfterTheQuestion) {
    FflashButton *button = CurrentDocument->Button();
    Choose(Pictures + "chime.mp3", false);
    Run(&TwMain::ButtonSoundClick);
    EXPECT_EQ(button->SoundName(), "chime.mp3");
    Choose(Pictures + "photo.jpg");
    Run(&TwMain::ButtonImageClick);
    ASSERT_EQ(button->ImageName(), "photo.jpg");

    struct {
        void (TwMain::*Handler)(TObject *);
        const char *Question;
    } clears[] = {
        {&TwMain::ClearSoundClick, "Are you sure you want to remove this sound from your search?"},
        {&TwMain::ClearImageClick, "Are you sure you want to remove the image from your button?"},
    };
    for (auto c : clears) {
        AnsiString question;
        Answer("No", &question);
        Run(c.Handler);
        EXPECT_EQ(question, c.Question);
        Answer("Yes");
        Run(c.Handler);
    }
    EXPECT_EQ(button->SoundName(), "");
    EXPECT_EQ(button->SoundFile(), "");
    EXPECT_EQ(button->ImageName(), "");
    EXPECT_EQ(button->Width(), 64) << "the button keeps the size the picture gave it";
    // Nothing left to clear: no question.
    Run(&TwMain::ClearSoundClick);
    Run(&TwMain::ClearImageClick);
}

TEST_F(ImagePickersTest, ConvertedPicturesSurviveSavingAndOpeningTheProject) {
    const AnsiString bg = Root + "converted/background.jpg", btn = Root + "converted/button.jpg";
    Choose(Pictures + "alpha.png");
    Answer("OK");
    Choose(bg);
    Run(&TwMain::BackgroundImageClick);
    Choose(Pictures + "progressive.jpg");
    Answer("OK");
    Choose(btn);
    Run(&TwMain::ButtonImageClick);
    Display.SaveSnapshot(Main->Handle(), TEST_BINARY_DIR "/design_with_picked_background.png");

    SavePath = Root + "project/pictures.xml";
    Answer("No"); // no scan now
    CloseFilesToUpload();
    Main->actionSaveAs->Execute();
    Display.ProcessMessages();
    EXPECT_TRUE(FileExists(Root + "project/background.jpg"));
    EXPECT_TRUE(FileExists(Root + "project/button.jpg"));

    Main->NewDocument(nullptr);
    Display.ProcessMessages();
    ASSERT_EQ(CurrentDocument->BackgroundPicture(), nullptr);
    OpenPath = SavePath;
    Main->actionOpen->Execute();
    Display.ProcessMessages();
    ASSERT_NE(CurrentDocument, nullptr);
    EXPECT_TRUE(CurrentDocument->ImageFill());
    EXPECT_EQ(CurrentDocument->BackgroundImageName(), "background.jpg");
    ASSERT_NE(CurrentDocument->BackgroundPicture(), nullptr);
    EXPECT_EQ(CurrentDocument->BackgroundPicture()->Width(), 40);
    EXPECT_EQ(CurrentDocument->Button()->ImageName(), "button.jpg");
    ASSERT_NE(CurrentDocument->Button()->Image(), nullptr);
    EXPECT_EQ(CurrentDocument->Button()->Image()->Width(), 64);
    Display.SaveSnapshot(Main->Handle(), TEST_BINARY_DIR "/design_with_picked_background_reopened.png");
    EXPECT_EQ(Display.PendingSteps(), 0u);
}

namespace {
// Mean channel difference of two binary PPMs of the same size (1000 when the sizes differ).
double MeanPpmDifference(const std::string &A, const std::string &B) {
    if (A.empty() || A.size() != B.size())
        return 1000;
    size_t pos = 0;
    for (int lines = 0; lines < 3; ++pos)
        lines += A[pos] == '\n';
    double sum = 0;
    for (size_t i = pos; i < A.size(); ++i)
        sum += std::abs(int(uint8_t(A[i])) - int(uint8_t(B[i])));
    return sum / double(A.size() - pos);
}
} // namespace

TEST_F(ImagePickersTest, TheSaveWindowSavesProposesAFreeNameAndAsksBeforeReplacing) {
    // The picked picture in a folder of its own, so that the proposed names land beside it.
    const AnsiString folder = Root + "pick/";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(Pictures + "progressive.jpg", folder + "progressive.jpg");
    const std::vector<uint8_t> original = Bytes(folder + "progressive.jpg");
    AnsiString proposed;
    Choose(folder + "progressive.jpg");
    Answer("OK");
    Display.Enqueue([&] {
        TCustomForm *f = Screen->ActiveForm();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Caption(), "Save As");
        auto *accept = dynamic_cast<TControl *>(f->FindComponent("OpenBtn"));
        ASSERT_NE(accept, nullptr);
        EXPECT_EQ(accept->Caption(), "&Save");
        auto *edit = dynamic_cast<TEdit *>(f->FindComponent("FileNameEdt"));
        ASSERT_NE(edit, nullptr);
        proposed = edit->Text();
        Display.SaveSnapshot(f->Handle(), TEST_BINARY_DIR "/picture_save_window.png");
        // The picked file itself typed over the proposal: asked, and No keeps the window open.
        edit->SetText(folder + "progressive.jpg");
        Display.ClickControl(f, "OpenBtn");
    });
    AnsiString replace;
    Answer("No", &replace);
    Display.Enqueue([&] {
        TCustomForm *f = Screen->ActiveForm();
        ASSERT_NE(f, nullptr);
        EXPECT_NE(f->FindComponent("FileNameEdt"), nullptr) << "the save window stays after No";
        Display.ClickControl(f, "CancelBtn");
    });
    Run(&TwMain::BackgroundImageClick);
    // The name of the picked file with ".jpg", numbered since that name is the picked file's own.
    EXPECT_EQ(proposed, "progressive-1.jpg");
    EXPECT_NE(replace.find("already exists"), AnsiString::npos) << replace;
    EXPECT_EQ(Bytes(folder + "progressive.jpg"), original);
    EXPECT_EQ(CurrentDocument->BackgroundImageName(), "");

    // Enter on the proposal writes the new name; a second pick proposes the next free one.
    for (const char *expected : {"progressive-1.jpg", "progressive-2.jpg"}) {
        Choose(folder + "progressive.jpg");
        Answer("OK");
        Display.Enqueue([&] {
            TCustomForm *f = Screen->ActiveForm();
            ASSERT_NE(f, nullptr);
            proposed = dynamic_cast<TEdit *>(f->FindComponent("FileNameEdt"))->Text();
            Display.ClickControl(f, "OpenBtn");
        });
        Run(&TwMain::BackgroundImageClick);
        EXPECT_EQ(proposed, expected);
        EXPECT_EQ(CurrentDocument->BackgroundImageFile(), folder + expected);
        EXPECT_TRUE(IsBaselineJpeg(Bytes(folder + expected)));
    }
    EXPECT_EQ(Bytes(folder + "progressive.jpg"), original);
}

TEST_F(ImagePickersTest, OddPicturesAreConvertedWithTheRightLookOrRefusedClearly) {
    const std::string photo = Djpeg(Pictures + "photo.jpg");
    ASSERT_FALSE(photo.empty());
    struct Case {
        const char *Picked;
        bool Converts;
        // Checks on djpeg's decoding of the converted file.
        std::function<void(const std::string &Ppm)> Look;
        // A refusal: what its message says besides that the picture could not be read.
        const char *Why = "";
    };
    auto likePhoto = [&](double Tolerance) {
        return [&photo, Tolerance](const std::string &Ppm) { EXPECT_LE(MeanPpmDifference(Ppm, photo), Tolerance); };
    };
    auto colour = [](int R, int G, int B, int Tolerance) {
        return [=](const std::string &Ppm) {
            const auto p = PpmPixel(Ppm, 3, 3);
            EXPECT_NEAR(p[0], R, Tolerance);
            EXPECT_NEAR(p[1], G, Tolerance);
            EXPECT_NEAR(p[2], B, Tolerance);
        };
    };
    // Frame 0 of a video as ffmpeg decodes it; the JPEG generations of a sharp test pattern keep it close,
    // not exact (another picture is ~100 off).
    auto likeFfmpegFrame0 = [](const char *Video) {
        return [Video](const std::string &Ppm) {
            std::string frame;
            FILE *p = ::popen(("ffmpeg -nostdin -loglevel error -i '" + Pictures + Video +
                               "' -frames:v 1 -f image2pipe -c:v ppm - 2>/dev/null")
                                  .c_str(),
                              "r");
            ASSERT_NE(p, nullptr);
            char buf[4096];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
                frame.append(buf, n);
            if (::pclose(p) != 0 || frame.empty())
                GTEST_SKIP() << "ffmpeg, the reference for the video frame, is not installed";
            EXPECT_LE(MeanPpmDifference(Ppm, frame), 20);
        };
    };
    const Case cases[] = {
        // Baseline JPEG frames only: extended (SOF1) and arithmetic-coded (SOF9) ones are converted.
        {"sof1.jpg", true, likePhoto(40)},
        {"sof9.jpg", true, likePhoto(6)},
        {"cmyk.jpg", true, likePhoto(12)},
        {"deep16.png", true, likePhoto(4)},
        // One bit a pixel through a palette: the entries' colours, not black and white, and a
        // palette of white then black not turned over.
        {"pal1.png", true, colour(30, 90, 200, 8)},
        {"pal1.bmp", true, colour(0, 0, 0, 8)},
        // The first frame of an animation.
        {"anim2.gif", true, colour(255, 0, 0, 8)},
        {"anim6.gif", true, colour(255, 0, 0, 8)},
        // Half-transparent red (200, 40, 40) stored premultiplied, laid over white.
        {"assoc.tif", true, colour(227, 147, 147, 6)},
        // The first frame of a video, as ffmpeg decodes it: Motion-JPEG, and MS Video 1 through FFmpeg.
        {"mjpeg.avi", true, likeFfmpegFrame0("mjpeg.avi")},
        {"msvideo1.avi", true, likeFfmpegFrame0("msvideo1.avi")},
        // A metafile, drawn by our own player: its red rectangle is at the top left.
        {"shapes.wmf", true, colour(255, 0, 0, 8)},
        // A cut file, a compression the reader does not decode: refused with a message.
        {"damaged.png", false, nullptr},
        {"deflate.tif", false, nullptr, "The page's compression is not supported"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Picked);
        const AnsiString target = Root + "converted/odd" + std::to_string(n++) + ".jpg";
        AnsiString question, error;
        Choose(Pictures + c.Picked);
        Answer("OK", &question);
        Choose(target);
        if (!c.Converts)
            Answer("OK", &error);
        Run(&TwMain::BackgroundImageClick);
        EXPECT_EQ(question, ConvertQuestion);
        if (!c.Converts) {
            EXPECT_FALSE(FileExists(target));
            EXPECT_NE(error.find("could not be read"), AnsiString::npos) << error;
            EXPECT_NE(error.find(c.Why), AnsiString::npos) << error;
            EXPECT_EQ(error.back(), '.') << error;
            continue;
        }
        ASSERT_TRUE(FileExists(target));
        EXPECT_TRUE(IsBaselineJpeg(Bytes(target)));
        const std::string ppm = Djpeg(target);
        ASSERT_FALSE(ppm.empty()) << "djpeg cannot read " << target;
        c.Look(ppm);
        EXPECT_EQ(CurrentDocument->BackgroundImageFile(), target);
    }
}

TEST_F(ImagePickersTest, ConversionFailuresBecomeMessagesNotExceptions) {
    TPxImageIO io(nullptr);
    AnsiString error;
    // A target in a folder that is not there.
    EXPECT_FALSE(ConvertPickedImage(io, Pictures + "alpha.png", Root + "no/such/folder/x.jpg", error));
    EXPECT_NE(error.find("could not be written"), AnsiString::npos) << error;
    // A source that has gone.
    error.clear();
    EXPECT_FALSE(ConvertPickedImage(io, Root + "gone.png", Root + "converted/x.jpg", error));
    EXPECT_NE(error.find("could not be read"), AnsiString::npos) << error;
    EXPECT_FALSE(FileExists(Root + "converted/x.jpg"));
    // Reading the parameters of a missing file reports no format.
    io.ReadParamsFromFile(Root + "gone.png");
    EXPECT_EQ(io.Params().FileType, 0);
}

// The main window's component reads every picture to convert; the picture was kept until the
// program ended: a 20,000 x 20,000 one held 1.2 GB after its conversion, or that much of temporary
// file for a picture too large for memory.
TEST_F(ImagePickersTest, AConvertedPictureIsNotKeptAfterward) {
    const AnsiString pixels = Root + "pixels/";
    const AnsiString before = ImageTempFolder;
    ImageTempFolder = pixels;
    auto files = [&] {
        std::error_code ec;
        return std::distance(std::filesystem::directory_iterator(pixels.c_str(), ec),
                             std::filesystem::directory_iterator());
    };
    for (const AnsiString &target : {Root + "converted/kept.jpg", Root + "no/such/folder/x.jpg"}) {
        SCOPED_TRACE(target);
        TPxImageIO io(nullptr);
        // Held in a temporary file, as a picture larger than the memory the threshold allows.
        io.PxBitmap()->SetMemoryThreshold(1);
        AnsiString error;
        const bool converted = ConvertPickedImage(io, Pictures + "alpha.png", target, error);
        EXPECT_EQ(converted, target.find("no/such") == AnsiString::npos) << error;
        EXPECT_EQ(io.PxBitmap()->Width(), 0);
        EXPECT_EQ(files(), 0) << "the picture's temporary file stayed";
    }
    ImageTempFolder = before;
}
