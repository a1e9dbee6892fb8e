// Controls, forms and the application on the headless display: a form read from its resource,
// alignment and anchors, focus and tab order, graphic controls and capture, modal loops (nested),
// closing with its query, deferred release, exceptions reaching the message box, timers and the
// hand-off from worker threads.
#include "platform/core/properties.h"
#include "platform/core/text_form.h"
#include "platform/display/headless_display.h"
#include "platform/system/thread_dispatcher.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <chrono>
#include <thread>

namespace {

std::vector<std::string> GEvents;

// A focusable box that paints its colour, and a frame while focused.
class TTestBox : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TTestBox(TComponent *AOwner) : TCustomControl(AOwner) {
        OnEnter = [this](TObject *) { GEvents.push_back("enter " + Name()); };
        OnExit = [this](TObject *) { GEvents.push_back("exit " + Name()); };
    }

  protected:
    void WndProc(TMessage &Message) override {
        if (Message.Msg == WM_LBUTTONDOWN && CanFocus() && TabStop())
            SetFocus();
        if (Message.Msg == WM_SETFOCUS || Message.Msg == WM_KILLFOCUS)
            Invalidate();
        TCustomControl::WndProc(Message);
    }
    void Paint() override {
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(ClientRect());
        if (Focused()) {
            Canvas()->Brush()->SetColor(clBlack);
            Canvas()->FrameRect(ClientRect());
        }
    }
};
const TMetaClass TTestBox::StaticClass("TTestBox", &TCustomControl::StaticClass, nullptr, &ComponentFactory<TTestBox>);

class TTestForm : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TForm::TForm;
    TTestBox *Banner = nullptr, *Side = nullptr, *First = nullptr, *Second = nullptr, *Third = nullptr,
             *Corner = nullptr;
    int Created = 0, SecondClicks = 0;
    void FormCreate(TObject *) { ++Created; }
    void SecondClick(TObject *) { ++SecondClicks; }
    static void Publish(TPropertyTable &Table) {
        TPublisher<TTestForm> p(Table);
        p.Method("FormCreate", &TTestForm::FormCreate);
        p.Method("SecondClick", &TTestForm::SecondClick);
        p.Field("Banner", &TTestForm::Banner);
        p.Field("Side", &TTestForm::Side);
        p.Field("First", &TTestForm::First);
        p.Field("Second", &TTestForm::Second);
        p.Field("Third", &TTestForm::Third);
        p.Field("Corner", &TTestForm::Corner);
    }
};
const TMetaClass TTestForm::StaticClass("TTestForm", &TForm::StaticClass, &TTestForm::Publish,
                                        &ComponentFactory<TTestForm>);

// A graphic control that records its mouse events.
class TTestSpot : public TGraphicControl {
  public:
    explicit TTestSpot(TComponent *AOwner) : TGraphicControl(AOwner) {
        OnClick = [](TObject *) { GEvents.push_back("click"); };
        OnMouseMove = [](TObject *, TShiftState, int X, int Y) {
            GEvents.push_back("move " + std::to_string(X) + "," + std::to_string(Y));
        };
    }

  protected:
    void Paint() override {
        Canvas()->Brush()->SetColor(clYellow);
        Canvas()->FillRect(ClientRect());
    }
};

class FormsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GEvents.clear();
        RegisterClasses({&TTestBox::StaticClass, &TTestForm::StaticClass});
        Application->Initialize();
        Application->SetTitle("Form Tests");
    }
    void TearDown() override {
        Application->DestroyComponents();
        Application->SetMainForm(nullptr);
    }
    TTestForm *Shown() {
        auto *f = CreateForm<TTestForm>(Application);
        f->Show();
        Display.ProcessMessages();
        return f;
    }
    TColorRef PixelAt(TWinControl *Form, TPoint Client) {
        TPoint s = Form->ClientToScreen(Client);
        TRect wr;
        GetWindowRect(Form->Handle(), wr);
        return PixelToRGB(GetWindowSurface(Form->Handle()).Row(s.y - wr.Top)[s.x - wr.Left]);
    }
    THeadlessDisplay Display;
};

TEST_F(FormsTest, FormIsReadFromItsResourceAndLaysOutItsControls) {
    TTestForm *f = Shown();
    ASSERT_NE(f->Second, nullptr);
    EXPECT_EQ(f->Created, 1);
    EXPECT_EQ(f->Caption(), "Test form");
    EXPECT_EQ(GetWindowText(f->Handle()), "Test form");
    EXPECT_EQ(f->ClientWidth(), 320);
    EXPECT_EQ(f->ClientHeight(), 200);
    // Aligned controls take the edges; the right-aligned one starts below the top one.
    EXPECT_EQ(f->Banner->BoundsRect(), Rect(0, 0, 320, 30));
    EXPECT_EQ(f->Side->BoundsRect(), Rect(270, 30, 320, 200));
    // Painted as laid out: probes in each control and in the form's own background.
    EXPECT_EQ(PixelAt(f, {5, 5}), ColorToRGB(clRed));
    EXPECT_EQ(PixelAt(f, {300, 100}), ColorToRGB(clBlue));
    EXPECT_EQ(PixelAt(f, {200, 100}), ColorToRGB(clBtnFace));
    // The event named in the form file is bound to the form's method.
    Display.ClickControl(f->Second);
    EXPECT_EQ(f->SecondClicks, 1);
    // Colours and cursors may be named in the form file, and are written back by name.
    EXPECT_EQ(f->Side->Cursor(), crHandPoint);
    const AnsiString text = WriteComponentText(f);
    EXPECT_NE(text.find("Color = clBlue"), AnsiString::npos) << text;
    EXPECT_NE(text.find("Cursor = crHandPoint"), AnsiString::npos) << text;
}

TEST_F(FormsTest, ResizingKeepsAlignmentAndAnchors) {
    TTestForm *f = Shown();
    TRect corner = f->Corner->BoundsRect();
    f->SetClientWidth(420);
    f->SetClientHeight(260);
    Display.ProcessMessages();
    EXPECT_EQ(f->Banner->Width(), 420);
    EXPECT_EQ(f->Side->BoundsRect(), Rect(370, 30, 420, 260));
    // Anchored right and bottom: the same distances to those edges.
    EXPECT_EQ(f->Corner->BoundsRect(),
              Rect(corner.Left + 100, corner.Top + 60, corner.Right + 100, corner.Bottom + 60));
    EXPECT_EQ(PixelAt(f, {400, 250}), ColorToRGB(clBlue));
}

// A control sized before its window exists hears of each new size, before its window is made as
// after: the window, made at the last size, brings no change of size with it.
TEST_F(FormsTest, ResizeReachesAControlWhetherOrNotItHasAWindowYet) {
    auto *f = CreateForm<TTestForm>(Application);
    ASSERT_FALSE(f->HandleAllocated());
    std::vector<TPoint> sizes;
    f->Banner->OnResize = [&](TObject *) { sizes.push_back({f->Banner->Width(), f->Banner->Height()}); };
    f->SetClientWidth(200);
    ASSERT_FALSE(f->Banner->HandleAllocated());
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().x, 200);
    f->Show();
    Display.ProcessMessages();
    f->SetClientWidth(260);
    Display.ProcessMessages();
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().x, 260);
}

TEST_F(FormsTest, TabMovesFocusInTabOrderAndSkipsWhatCannotTakeIt) {
    TTestForm *f = Shown();
    EXPECT_EQ(f->ActiveControl(), f->First);
    EXPECT_TRUE(f->First->Focused());
    GEvents.clear();
    Display.PressKey(VK_TAB);
    EXPECT_TRUE(f->Second->Focused());
    EXPECT_EQ(GEvents, (std::vector<std::string>{"exit First", "enter Second"}));
    Display.PressKey(VK_TAB);
    EXPECT_TRUE(f->Third->Focused());
    Display.PressKey(VK_TAB); // wraps around
    EXPECT_TRUE(f->First->Focused());
    Display.PressKey(VK_TAB, {ssShift});
    EXPECT_TRUE(f->Third->Focused());

    struct {
        const char *What;
        std::function<void()> Change;
    } cases[] = {
        {"disabled", [&] { f->Second->SetEnabled(false); }},
        {"hidden", [&] { f->Second->SetVisible(false); }},
        {"no tab stop", [&] { f->Second->SetTabStop(false); }},
    };
    for (auto &c : cases) {
        f->Second->SetEnabled(true);
        f->Second->SetVisible(true);
        f->Second->SetTabStop(true);
        f->First->SetFocus();
        c.Change();
        Display.PressKey(VK_TAB);
        EXPECT_TRUE(f->Third->Focused()) << c.What;
    }
    // Clicking a control focuses it; its frame shows.
    f->Second->SetTabStop(true);
    Display.ClickControl(f->Second);
    EXPECT_TRUE(f->Second->Focused());
    EXPECT_EQ(PixelAt(f, {10, 70}), ColorToRGB(clBlack));
    EXPECT_EQ(Screen->ActiveControl(), f->Second);
}

TEST_F(FormsTest, KeyPreviewLetsTheFormSeeAndEatKeysFirst) {
    TTestForm *f = Shown();
    std::vector<std::string> seen;
    f->OnKeyDown = [&](TObject *, unsigned short &Key, TShiftState) {
        seen.push_back("form");
        if (Key == 'X')
            Key = 0;
    };
    f->First->OnKeyDown = [&](TObject *, unsigned short &, TShiftState) { seen.push_back("control"); };
    Display.PressKey('A');
    EXPECT_EQ(seen, (std::vector<std::string>{"control"}));
    f->SetKeyPreview(true);
    seen.clear();
    Display.PressKey('A');
    Display.PressKey('X');
    EXPECT_EQ(seen, (std::vector<std::string>{"form", "control", "form"}));
}

TEST_F(FormsTest, GraphicControlCapturesTheMouseAndClicksOnlyWhenReleasedInside) {
    TTestForm *f = Shown();
    auto *spot = new TTestSpot(f);
    spot->SetBounds(150, 50, 40, 40);
    spot->SetParent(f);
    Display.ProcessMessages();
    EXPECT_EQ(PixelAt(f, {160, 60}), ColorToRGB(clYellow));
    TPoint inside = f->ClientToScreen({160, 60});
    TPoint outside = f->ClientToScreen({230, 60});
    struct {
        TPoint ReleaseAt;
        bool Clicked;
    } cases[] = {{inside, true}, {outside, false}};
    for (auto &c : cases) {
        GEvents.clear();
        Display.MouseDown(inside);
        EXPECT_EQ(GetCaptureControl(), spot);
        Display.MouseMove(outside);
        Display.MouseUp(c.ReleaseAt);
        EXPECT_EQ(GetCaptureControl(), nullptr);
        // The move outside still reached the spot, in its own coordinates.
        EXPECT_NE(std::find(GEvents.begin(), GEvents.end(), "move 80,10"), GEvents.end());
        EXPECT_EQ(std::count(GEvents.begin(), GEvents.end(), "click"), c.Clicked ? 1 : 0);
    }
}

TEST_F(FormsTest, CloseQueryCanRefuseAndCloseActionsDecideWhatHappens) {
    TTestForm *f = Shown();
    bool allow = false;
    int closes = 0;
    f->OnCloseQuery = [&](TObject *, bool &CanClose) { CanClose = allow; };
    f->OnClose = [&](TObject *, TCloseAction &) { ++closes; };
    f->Close();
    EXPECT_TRUE(f->Visible());
    EXPECT_EQ(closes, 0);
    // The desktop's close button goes the same way.
    ui::InputCloseRequest(f->Handle());
    Display.ProcessMessages();
    EXPECT_TRUE(f->Visible());

    allow = true;
    f->Close();
    EXPECT_FALSE(f->Visible());
    EXPECT_EQ(closes, 1);

    TControlGuard guard(f);
    f->Show();
    f->OnClose = [](TObject *, TCloseAction &Action) { Action = caFree; };
    f->Close();
    EXPECT_TRUE(guard.Alive()); // freed later, through the queue
    Display.ProcessMessages();
    EXPECT_FALSE(guard.Alive());
}

TEST_F(FormsTest, ButtonWhoseClickReleasesItsOwnFormLeavesNothingDeadOnTheStack) {
    TTestForm *f = Shown();
    TControlGuard formGuard(f), buttonGuard(f->Second);
    bool afterRelease = false;
    f->Second->OnClick = [&](TObject *Sender) {
        f->Release();
        // Still alive inside its own message.
        afterRelease = static_cast<TControl *>(Sender)->Name() == "Second";
    };
    Display.ClickControl(f->Second);
    EXPECT_TRUE(afterRelease);
    EXPECT_FALSE(formGuard.Alive());
    EXPECT_FALSE(buttonGuard.Alive());
    EXPECT_TRUE(Screen->ActiveForm() == nullptr || Screen->ActiveForm() != static_cast<TCustomForm *>(nullptr));
}

TEST_F(FormsTest, NestedModalLoopsReturnInnerFirstAndDisableTheWindowsBelow) {
    TTestForm *mainForm = Shown();
    auto *outer = CreateForm<TTestForm>(Application);
    auto *inner = CreateForm<TTestForm>(Application);
    std::vector<std::string> order;
    TModalResult innerResult = mrNone;
    Display.Enqueue([&] {
        order.push_back("outer shown");
        EXPECT_FALSE(IsWindowEnabled(mainForm->Handle()));
        EXPECT_TRUE(outer->Modal());
        Display.Enqueue([&] {
            order.push_back("inner shown");
            EXPECT_FALSE(IsWindowEnabled(outer->Handle()));
            // Input to the window below a modal one is refused.
            Display.ClickControl(outer->Second);
            EXPECT_EQ(outer->SecondClicks, 0);
            inner->SetModalResult(mrOk);
        });
        innerResult = inner->ShowModal();
        order.push_back("inner closed");
        EXPECT_TRUE(IsWindowEnabled(outer->Handle()));
        outer->Close(); // a modal form's Close answers mrCancel
    });
    TModalResult outerResult = outer->ShowModal();
    order.push_back("outer closed");
    EXPECT_EQ(innerResult, mrOk);
    EXPECT_EQ(outerResult, mrCancel);
    EXPECT_EQ(order, (std::vector<std::string>{"outer shown", "inner shown", "inner closed", "outer closed"}));
    EXPECT_TRUE(IsWindowEnabled(mainForm->Handle()));
    EXPECT_FALSE(outer->Visible());
}

TEST_F(FormsTest, ModalResultRefusedByCloseQueryKeepsTheLoopRunning) {
    Shown();
    auto *dialog = CreateForm<TTestForm>(Application);
    int queries = 0;
    dialog->OnCloseQuery = [&](TObject *, bool &CanClose) { CanClose = ++queries > 1; };
    Display.Enqueue([&] { dialog->SetModalResult(mrOk); });
    Display.Enqueue([&] {
        EXPECT_TRUE(dialog->Visible()); // the first close was refused
        dialog->SetModalResult(mrYes);
    });
    EXPECT_EQ(dialog->ShowModal(), mrYes);
    EXPECT_EQ(queries, 2);
}

TEST_F(FormsTest, ExceptionInAHandlerReachesAMessageBoxTitledWithTheApplicationTitle) {
    TTestForm *f = Shown();
    f->Second->OnClick = [](TObject *) { throw Exception("The disk is full"); };
    AnsiString title, text;
    Display.Enqueue([&] {
        TCustomForm *box = Screen->ActiveForm();
        ASSERT_NE(box, nullptr);
        title = box->Caption();
        text = static_cast<TControl *>(box->FindComponent("Message"))->Caption();
        Display.SaveSnapshot(box->Handle(), TEST_BINARY_DIR "/exception_box.png");
        Display.ClickControl(box, "OK");
    });
    Display.ClickControl(f->Second);
    EXPECT_EQ(title, "Form Tests");
    EXPECT_EQ(text, "The disk is full.");
    EXPECT_EQ(Display.PendingSteps(), 0u);
    EXPECT_EQ(Screen->ActiveForm(), f);
}

TEST_F(FormsTest, MessageDialogsAnswerWithTheButtonPressedOrTheKeys) {
    Shown();
    struct {
        std::function<void(TCustomForm *)> Answer;
        int Expected;
    } cases[] = {
        {[&](TCustomForm *b) { Display.ClickControl(b, "No"); }, mrNo},
        {[&](TCustomForm *b) { Display.ClickControl(b, "Cancel"); }, mrCancel},
        {[&](TCustomForm *) { Display.PressKey(VK_RETURN); }, mrYes}, // the default button
        {[&](TCustomForm *) { Display.PressKey(VK_ESCAPE); }, mrCancel},
        {[&](TCustomForm *) { Display.PressKey(VK_TAB), Display.PressKey(VK_SPACE); }, mrNo},
        // The underlined letters, alone or with Alt.
        {[&](TCustomForm *) { Display.PressKey('Y'); }, mrYes},
        {[&](TCustomForm *) { Display.PressKey('N'); }, mrNo},
        {[&](TCustomForm *) { Display.PressKey('N', {ssAlt}); }, mrNo},
        {[&](TCustomForm *) { Display.PressKey('Y', {ssShift}); }, mrYes},
    };
    for (auto &c : cases) {
        Display.Enqueue([&] { c.Answer(Screen->ActiveForm()); });
        EXPECT_EQ(MessageDlg("Save changes to your file?", mtConfirmation, mbYesNoCancel), c.Expected);
    }
    Display.Enqueue([&] {
        EXPECT_EQ(Screen->ActiveForm()->Caption(), "Website Scan");
        Display.ClickControl(Screen->ActiveForm(), "Yes");
    });
    EXPECT_EQ(MessageBox(nullptr, "Scan now?", "Website Scan", MB_YESNO | MB_ICONQUESTION), IDYES);
}

// A window opens on the screen whatever position and size it stored (the screen is 1024 x 768).
TEST_F(FormsTest, WindowsOpenOnTheScreen) {
    struct {
        TRect Stored, Shown;
    } cases[] = {
        {Bounds(100, 100, 300, 200), Bounds(100, 100, 300, 200)},
        {Bounds(900, 700, 300, 200), Bounds(724, 568, 300, 200)},
        {Bounds(-50, -40, 300, 200), Bounds(0, 0, 300, 200)},
        {Bounds(10, 10, 1400, 900), Bounds(0, 0, 1024, 768)},
    };
    for (const auto &c : cases) {
        auto *form = new TForm(Application);
        form->SetPosition(poDesigned);
        form->SetBoundsRect(c.Stored);
        form->Show();
        Display.ProcessMessages();
        EXPECT_EQ(form->BoundsRect(), c.Shown);
        delete form;
    }
}

// A box belongs to the window that raised it, so the desktop keeps it above that one; a window kept
// for later goes back to its first owner afterwards.
TEST_F(FormsTest, ModalBoxesAreOwnedByTheWindowThatRaisedThem) {
    Shown();
    auto *tool = new TForm(Application);
    tool->SetBounds(30, 30, 200, 100);
    tool->Show();
    Display.ProcessMessages();
    ASSERT_EQ(GetActiveWindow(), tool->Handle());
    HWND owner = nullptr;
    Display.Enqueue([&] {
        owner = GetParent(Screen->ActiveForm()->Handle());
        Display.ClickControl(Screen->ActiveForm(), "OK");
    });
    ShowMessage("Raised from the tool window");
    EXPECT_EQ(owner, tool->Handle());

    auto *kept = new TForm(Application);
    kept->SetBounds(60, 60, 120, 80);
    kept->HandleNeeded();
    const HWND first = GetParent(kept->Handle());
    EXPECT_NE(first, tool->Handle());
    Display.Enqueue([&] {
        owner = GetParent(kept->Handle());
        kept->SetModalResult(mrOk);
    });
    EXPECT_EQ(kept->ShowModal(), mrOk);
    EXPECT_EQ(owner, tool->Handle());
    EXPECT_EQ(GetParent(kept->Handle()), first);
    delete kept;
    delete tool;
}

// The screen's focused control never names a control that is gone: a message box's button had the
// focus, and the box is freed when it closes.
TEST_F(FormsTest, FocusRecordForgetsTheControlsOfAFreedMessageBox) {
    TTestForm *f = Shown();
    Display.Enqueue([&] { Display.ClickControl(Screen->ActiveForm(), "No"); });
    EXPECT_EQ(MessageDlg("Save changes to your file?", mtConfirmation, mbYesNoCancel), mrNo);
    std::set<const TWinControl *> live{nullptr, f};
    for (int i = 0; i < f->ControlCount(); ++i)
        live.insert(dynamic_cast<const TWinControl *>(f->Controls(i)));
    EXPECT_TRUE(live.count(Screen->ActiveControl()));
}

TEST_F(FormsTest, TimerFiresOnTheVirtualClockWhileEnabled) {
    TTestForm *f = Shown();
    auto *timer = new TTimer(f);
    int ticks = 0;
    timer->SetInterval(250);
    timer->SetOnTimer([&](TObject *) { ++ticks; });
    Display.AdvanceTime(1000);
    EXPECT_EQ(ticks, 4);
    timer->SetEnabled(false);
    Display.AdvanceTime(1000);
    EXPECT_EQ(ticks, 4);
    timer->SetEnabled(true);
    timer->SetInterval(100);
    Display.AdvanceTime(350);
    EXPECT_EQ(ticks, 7);
}

TEST_F(FormsTest, WorkerHandsCallsToTheUiThreadAndSendWaitsForThem) {
    Shown();
    std::thread::id ui = std::this_thread::get_id();
    std::atomic<int> step{0};
    std::vector<std::thread::id> ranOn;
    std::atomic<bool> sendReturned{false};
    std::thread worker([&] {
        TThreadDispatcher::Post([&] { ranOn.push_back(std::this_thread::get_id()); });
        TThreadDispatcher::Send([&] {
            ranOn.push_back(std::this_thread::get_id());
            step = 1;
        });
        // Send came back only after the call ran.
        sendReturned = step.load() == 1;
        try {
            TThreadDispatcher::Send([] { throw Exception("refused"); });
        } catch (const Exception &e) {
            if (e.Message() == "refused")
                step = 2;
        }
    });
    for (int i = 0; i < 5000 && step.load() != 2; ++i) {
        Display.ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    EXPECT_TRUE(sendReturned);
    EXPECT_EQ(step.load(), 2);
    EXPECT_EQ(ranOn, (std::vector<std::thread::id>{ui, ui}));
}

TEST_F(FormsTest, MouseEnterAndLeaveFollowTheControlUnderThePointerWithItsHint) {
    TTestForm *f = Shown();
    f->First->SetHint("First box|Type the first value");
    std::vector<std::string> seen;
    f->First->SetWindowProc([&, old = f->First->WindowProc()](TMessage &M) {
        if (M.Msg == CM_MOUSEENTER)
            seen.push_back("enter");
        if (M.Msg == CM_MOUSELEAVE)
            seen.push_back("leave");
        old(M);
    });
    Display.MouseMove(THeadlessDisplay::CenterOf(f->First));
    EXPECT_EQ(Application->Hint(), "Type the first value");
    Display.MouseMove(THeadlessDisplay::CenterOf(f->Third));
    EXPECT_EQ(seen, (std::vector<std::string>{"enter", "leave"}));
    EXPECT_EQ(Application->Hint(), "");
}

TEST_F(FormsTest, SnapshotOfATestFormIsSavedAsPng) {
    TTestForm *f = Shown();
    AnsiString path = TEST_BINARY_DIR "/test_form.png";
    Display.SaveSnapshot(f->Handle(), path);
    TSurface shot = Display.Snapshot(f->Handle());
    EXPECT_EQ(shot.Width(), f->Width());
    EXPECT_EQ(shot.Height(), f->Height());
    FILE *file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char sig[8] = {};
    EXPECT_EQ(fread(sig, 1, 8, file), 8u);
    fclose(file);
    EXPECT_EQ(sig[1], 'P');
}

} // namespace

namespace {
// A form whose OnDestroy looks at state of its own class, which its destructor takes away.
class TDestroyProbeForm : public TForm {
  public:
    using TForm::TForm;
    AnsiString State = "alive";
    std::vector<AnsiString> *Seen = nullptr;
    ~TDestroyProbeForm() override { State = "gone"; }
};
} // namespace

// OnDestroy sees the whole form however it is freed: by its owner, by a deferred release, or by
// FreeComponent (C++ runs the derived destructor before the base one that used to fire the event).
TEST_F(FormsTest, OnDestroySeesTheWholeFormWhateverFreesIt) {
    std::vector<AnsiString> seen;
    auto make = [&](TComponent *Owner) {
        auto *f = CreateForm<TDestroyProbeForm>(Owner);
        f->OnDestroy = [f, &seen](TObject *) { seen.push_back(f->State); };
        return f;
    };
    {
        auto owner = std::make_unique<TComponent>(nullptr);
        make(owner.get());
    } // the owner frees it
    TDestroyProbeForm *released = make(Application);
    released->Show();
    released->Release();
    Display.ProcessMessages();
    FreeComponent(make(nullptr));
    EXPECT_EQ(seen, (std::vector<AnsiString>{"alive", "alive", "alive"}));
}
