// A shown form on the headless display for the styled controls' behaviour tests.
#pragma once

#include "controls/register_styled_controls.h"
#include "platform/display/headless_display.h"
#include "platform/ui/forms.h"
#include "platform/ui/window_manager.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

// The root of a form text read in a test ("object Name: TTestForm").
class TTestForm : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TForm::TForm;
};
inline const TMetaClass TTestForm::StaticClass("TTestForm", &TForm::StaticClass, nullptr, &ComponentFactory<TTestForm>);

// A form that records the system commands it is sent.
class TCommandForm : public TForm {
  public:
    using TForm::TForm;
    void WndProc(TMessage &Message) override {
        if (Message.Msg == WM_SYSCOMMAND)
            Commands.push_back(unsigned(Message.WParam));
        TForm::WndProc(Message);
    }
    std::vector<unsigned> Commands;
};

class StyledFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterStyledControls();
        Application->Initialize();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Form->Show();
        Display.ProcessMessages();
    }
    void TearDown() override { delete Form; }
    template <class T> T *Make(TWinControl *Parent = nullptr) {
        auto *c = new T(Form);
        c->SetParent(Parent ? Parent : Form);
        return c;
    }
    // A control's pixels as shown, in its own window coordinates (windowed controls) or the parent's
    // client coordinates moved to the control (graphic controls).
    struct TShown {
        TSurface Surface;
        TPoint Origin; // the control's (0, 0) on the surface
        TColorRef At(int X, int Y) const { return PixelToRGB(Surface.Pixel(Origin.x + X, Origin.y + Y)); }
    };
    TShown Shown(TControl *Control) {
        Display.ProcessMessages();
        if (auto *w = dynamic_cast<TWinControl *>(Control))
            return {Display.Snapshot(w->Handle()), {0, 0}};
        TWinControl *parent = Control->Parent();
        TRect window;
        GetWindowRect(parent->Handle(), window);
        const TPoint client = parent->ClientToScreen({0, 0});
        return {Display.Snapshot(parent->Handle()),
                {client.x - window.Left + Control->Left(), client.y - window.Top + Control->Top()}};
    }
    TColorRef PixelOf(TControl *Control, int X, int Y) { return Shown(Control).At(X, Y); }
    // The smallest rectangle holding every pixel of a colour on a control (or within Area of it);
    // empty (Right < 0) when none.
    TRect InkBounds(TControl *Control, TColor Colour, const TRect *Area = nullptr) {
        const TShown shown = Shown(Control);
        const TRect area = Area ? *Area : TRect{0, 0, Control->Width(), Control->Height()};
        TRect ink{1000000, 1000000, -1, -1};
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = area.Left; x < area.Right; ++x)
                if (shown.At(x, y) == ColorToRGB(Colour))
                    ink = {std::min(int(ink.Left), x), std::min(int(ink.Top), y), std::max(int(ink.Right), x + 1),
                           std::max(int(ink.Bottom), y + 1)};
        return ink;
    }
    THeadlessDisplay Display;
    TForm *Form = nullptr;
};
