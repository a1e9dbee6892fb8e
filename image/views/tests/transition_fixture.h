// Pictures whose pixels tell where they came from: the source pixel at (x, y) is (x, y, 10), the
// target's (x, y, 250) (red and green wrap past 255), so a probe of the result names the picture and
// the position it copied.
#pragma once

#include "image/views/effects/transition_effects.h"
#include "platform/core/component.h"
#include "platform/display/headless_display.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

inline TColor SourceAt(int x, int y) { return TColor(RGB(uint8_t(x), uint8_t(y), 10)); }
inline TColor TargetAt(int x, int y) { return TColor(RGB(uint8_t(x), uint8_t(y), 250)); }
inline bool IsTarget(TColor c) { return GetBValue(TColorRef(c)) == 250; }
inline bool IsSource(TColor c) { return GetBValue(TColorRef(c)) == 10; }

// Test names from the cases' descriptions.
struct TCaseName {
    std::string operator()(const auto &Info) const {
        std::string n = Info.param.Name;
        for (char &ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    }
};

inline std::unique_ptr<TBitmap> CodedPicture(int W, int H, bool Target) {
    auto b = std::make_unique<TBitmap>(W, H, pf24bit);
    for (int y = 0; y < H; ++y) {
        auto *row = static_cast<uint8_t *>(b->ScanLine(y));
        for (int x = 0; x < W; ++x) {
            row[3 * x] = Target ? 250 : 10; // blue
            row[3 * x + 1] = uint8_t(y);
            row[3 * x + 2] = uint8_t(x);
        }
    }
    return b;
}

class TransitionTest : public ::testing::Test {
  protected:
    static constexpr TColor Background = TColor(RGB(100, 50, 0));

    THeadlessDisplay Display;
    std::unique_ptr<TComponent> View{new TComponent(nullptr)};
    TBitmap Screen{200, 200, pf32bit};
    int Locks = 0, Unlocks = 0, Updates = 0;
    std::unique_ptr<TPxTransitionEffects> Engine{
        new TPxTransitionEffects(View.get(), {.Canvas = [this] { return Screen.Canvas(); },
                                              .Background = [] { return Background; },
                                              .LockUpdate = [this] { ++Locks; },
                                              .UnlockUpdateNoRefresh = [this] { ++Unlocks; },
                                              .Update = [this] { ++Updates; },
                                              .Shown = {}})};

    void TearDown() override {
        Engine.reset(); // before the view that owns its timer
    }

    // Starts Effect on coded pictures of W x H and draws step 0, as the first tick does.
    void StartCoded(TPxTransitionType Effect, int W, int H, uint32_t Duration = 1000) {
        auto s = CodedPicture(W, H, false), t = CodedPicture(W, H, true);
        ASSERT_TRUE(Engine->Start(s.get(), t.get(), Effect, Duration, true));
        Engine->Random().seed(7);
        Engine->DrawStep(0);
    }
    TColor ResultAt(int x, int y) { return Engine->Result()->Canvas()->Pixels(x, y); }
};
