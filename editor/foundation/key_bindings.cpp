#include "editor/foundation/key_bindings.h"

#include "editor/foundation/class_params.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_manager.h"

std::uint8_t ShiftStateToByte(TShiftState Shift) {
    return static_cast<std::uint8_t>((Shift.Contains(ssShift) ? kmShift : 0) | (Shift.Contains(ssAlt) ? kmAlt : 0) |
                                     (Shift.Contains(ssCtrl) ? kmCtrl : 0));
}

bool IsAltDown() { return GetAsyncKeyState(0x12) < 0; } // VK_MENU

std::uint8_t GetShiftByte() {
    return static_cast<std::uint8_t>((GetKeyState(0x10) < 0 ? kmShift : 0) | (IsAltDown() ? kmAlt : 0) |
                                     (GetKeyState(0x11) < 0 ? kmCtrl : 0));
}

TKeyData &TKeyList::AddBinding(std::uint16_t Key, std::uint8_t Mods, std::function<void()> Handler,
                               std::uint8_t Required, std::uint8_t After) {
    FLast = -1; // the list changed
    FItems.push_back(TKeyData{Required, After, Key, Mods, std::move(Handler)});
    return FItems.back();
}

const TKeyData *TKeyList::FindBinding(std::uint16_t Key, std::uint8_t Mods, std::uint8_t State) {
    if (FLast >= 0 && FLast < Count() && FItems[static_cast<size_t>(FLast)].Matches(Key, Mods, State))
        return &FItems[static_cast<size_t>(FLast)];
    for (int i = Count() - 1; i >= 0; --i)
        if (FItems[static_cast<size_t>(i)].Matches(Key, Mods, State)) {
            FLast = i;
            return &FItems[static_cast<size_t>(i)];
        }
    return nullptr;
}

void TKeyList::Clear() {
    FItems.clear();
    FLast = -1;
}

void RegisterKeyMap(TClass ControlClass, const AnsiString &Name, TKeyMapInit Init) {
    RegisterObjectParams(ControlClass,
                         {{"KeyboardClass.ID", TParamValue(AnsiString("KeyboardClass.ID"))},
                          {"KeyboardClass.InitName", TParamValue(Name)}},
                         true, Init);
}

TKeyMapInit FindKeyMapInit(TClass ControlClass, const AnsiString &Name) {
    auto *item = FindObjectParams(ControlClass,
                                  {{"KeyboardClass.ID", TParamValue(AnsiString("KeyboardClass.ID"))},
                                   {"KeyboardClass.InitName", TParamValue(Name)}},
                                  pmIgnoreCase, 0);
    if (!item)
        return nullptr;
    auto *init = std::any_cast<TKeyMapInit>(&item->Payload);
    return init ? *init : nullptr;
}

const TMetaClass TEdCustomControl::StaticClass{"TEdCustomControl", &TCustomControl::StaticClass};

TEdCustomControl::TEdCustomControl(TComponent *AOwner) : TCustomControl(AOwner) {}

void TEdCustomControl::InitKeyMapping() {
    FKeyMapping.clear();
    SetKeyMapping("Default");
}

void TEdCustomControl::SetKeyMapping(const AnsiString &Value) {
    if (Value == FKeyMapping && !FKeyMapping.empty())
        return;
    FKeyMapping = Value;
    FInit = FindKeyMapInit(ClassType(), Value);
    RebuildKeyBindings();
}

void TEdCustomControl::RebuildKeyBindings() {
    FKeys.Clear();
    if (FInit)
        FInit(this);
    else
        DefaultKeyMapping();
}

void TEdCustomControl::KeyDown(unsigned short &Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    std::uint8_t mods = ShiftStateToByte(Shift);
    if ((Key == 13 && !FWantReturns) || (Key == 9 && !FWantTabs)) {
        if (!(mods & kmCtrl))
            return; // left to the dialog
        mods = 0;
    }
    if (Key == 0 || ComponentState().Contains(csDesigning))
        return;
    if (const TKeyData *b = FKeys.FindBinding(Key, mods, static_cast<std::uint8_t>(FKeyState & 0xFF))) {
        auto handler = b->Handler; // a handler may rebuild the list
        std::uint8_t after = b->StateAfter;
        if (handler)
            handler();
        Key = 0;
        FKeyState = after;
    } else
        FKeyState = 0;
}

void TEdCustomControl::KeyPress(char32_t &Key) {
    TCustomControl::KeyPress(Key);
    if (ComponentState().Contains(csDesigning) || FKeyState != 0 || Key == 0)
        return;
    // OemConvert: this platform's only code page is Unicode, so the character passes unchanged.
    if (HandleTypedChar(Key))
        Key = 0;
}

void TEdCustomControl::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_WANTCHARS;
        if (FWantTabs)
            code |= DLGC_WANTTAB;
        if (!FWantReturns)
            code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
        Message.Result = code;
        return;
    }
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
        if (FKeyState != 0 || Message.Msg == CN_SYSKEYDOWN) {
            unsigned short key = static_cast<unsigned short>(Message.WParam);
            KeyDown(key, KeyDataToShiftState(Message.LParam));
            if (key == 0) {
                Message.Result = 1;
                return;
            }
        }
        break;
    default:
        break;
    }
    TCustomControl::WndProc(Message);
}
