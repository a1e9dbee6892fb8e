// Key bindings and key dispatch. A binding maps (virtual key, modifier byte, key state) to a
// handler and a follow-up key state; the key state makes two-key sequences (a prefix such as
// Ctrl+K followed by a letter) and sticky modes possible. Named key maps are registered per
// control class and chosen through KeyMapping.
#pragma once

#include "platform/ui/controls.h"

#include <cstdint>
#include <functional>
#include <vector>

// Modifier byte bits.
constexpr std::uint8_t kmShift = 1;
constexpr std::uint8_t kmAlt = 2;
constexpr std::uint8_t kmCtrl = 4;
// A required state that matches every state.
constexpr std::uint8_t AnyKeyState = 255;

std::uint8_t ShiftStateToByte(TShiftState Shift);
// The modifier byte from the keyboard state: Shift and Ctrl from the key states, Alt from the
// asynchronous state.
std::uint8_t GetShiftByte();
bool IsAltDown();

struct TKeyData {
    std::uint8_t RequiredState = 0;
    std::uint8_t StateAfter = 0;
    std::uint16_t KeyCode = 0;
    std::uint8_t Modifiers = 0;
    std::function<void()> Handler; // empty: a pure prefix or mode switch
    bool Matches(std::uint16_t Key, std::uint8_t Mods, std::uint8_t State) const {
        return KeyCode == Key && Modifiers == Mods && (RequiredState == State || RequiredState == AnyKeyState);
    }
};

class TKeyList {
  public:
    TKeyData &AddBinding(std::uint16_t Key, std::uint8_t Mods, std::function<void()> Handler, std::uint8_t Required,
                         std::uint8_t After);
    TKeyData &AddKey(std::uint16_t Key, std::uint8_t Mods, std::function<void()> Handler) {
        return AddBinding(Key, Mods, std::move(Handler), 0, 0);
    }
    TKeyData &AddKeyAnyState(std::uint16_t Key, std::uint8_t Mods, std::function<void()> Handler) {
        return AddBinding(Key, Mods, std::move(Handler), AnyKeyState, 0);
    }
    // The cached binding first when it matches, else the newest matching binding.
    const TKeyData *FindBinding(std::uint16_t Key, std::uint8_t Mods, std::uint8_t State);
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    const TKeyData &Item(int I) const { return FItems[static_cast<size_t>(I)]; }

  private:
    std::vector<TKeyData> FItems;
    int FLast = -1; // the binding found last
};

class TEdCustomControl;
using TKeyMapInit = void (*)(TEdCustomControl *Control);

void RegisterKeyMap(TClass ControlClass, const AnsiString &Name, TKeyMapInit Init);
// The routine of the map of that name registered for the class or a base class; nullptr when none.
TKeyMapInit FindKeyMapInit(TClass ControlClass, const AnsiString &Name);

class TEdCustomControl : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TEdCustomControl(TComponent *AOwner);
    // Fills the bindings; derived classes call it once constructed (virtual calls do not reach
    // them from this constructor).
    void InitKeyMapping();

    const AnsiString &KeyMapping() const { return FKeyMapping; }
    void SetKeyMapping(const AnsiString &Value);
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value) { FWantTabs = Value; }
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value) { FWantReturns = Value; }
    bool OemConvert() const { return FOemConvert; }
    void SetOemConvert(bool Value) { FOemConvert = Value; }
    int KeyState() const { return FKeyState; }
    TKeyList &KeyList() { return FKeys; }

    virtual void RebuildKeyBindings();
    void WndProc(TMessage &Message) override;

  protected:
    virtual void DefaultKeyMapping() = 0;
    virtual bool HandleTypedChar(char32_t) { return false; }
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void KeyPress(char32_t &Key) override;

  private:
    bool FWantTabs = false;
    bool FWantReturns = true;
    bool FOemConvert = false;
    AnsiString FKeyMapping;
    TKeyMapInit FInit = nullptr;
    int FKeyState = 0;
    TKeyList FKeys;
};
