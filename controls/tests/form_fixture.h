// A shown form on the headless display for the styled controls' behaviour tests.
#pragma once

#include "controls/register_styled_controls.h"
#include "platform/display/headless_display.h"
#include "platform/ui/forms.h"
#include "platform/ui/window_manager.h"

#include <gtest/gtest.h>
#include <algorithm>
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
    // A control's pixel as shown, in its own window coordinates (windowed controls) or the
    // parent's client coordinates moved to the control (graphic controls).
    TColorRef PixelOf(TControl *Control, int X, int Y) {
        Display.ProcessMessages();
        if (auto *w = dynamic_cast<TWinControl *>(Control)) {
            TSurface s = Display.Snapshot(w->Handle());
            return PixelToRGB(s.Pixel(X, Y));
        }
        TWinControl *parent = Control->Parent();
        TSurface s = Display.Snapshot(parent->Handle());
        TRect window;
        GetWindowRect(parent->Handle(), window);
        const TPoint client = parent->ClientToScreen({0, 0});
        return PixelToRGB(
            s.Pixel(client.x - window.Left + Control->Left() + X, client.y - window.Top + Control->Top() + Y));
    }
    // The smallest rectangle holding every pixel of a colour on a control; empty (Right < 0) when none.
    TRect InkBounds(TControl *Control, TColor Colour) {
        TRect ink{1000000, 1000000, -1, -1};
        for (int y = 0; y < Control->Height(); ++y)
            for (int x = 0; x < Control->Width(); ++x)
                if (PixelOf(Control, x, y) == ColorToRGB(Colour))
                    ink = {std::min(int(ink.Left), x), std::min(int(ink.Top), y), std::max(int(ink.Right), x + 1),
                           std::max(int(ink.Bottom), y + 1)};
        return ink;
    }
    THeadlessDisplay Display;
    TForm *Form = nullptr;
};
