#include "platform/ui/timer.h"

#include "platform/core/properties.h"
#include "platform/ui/forms.h"

namespace {

void PublishTimer(TPropertyTable &Table) {
    TPublisher<TTimer> p(Table);
    p.Boolean("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(true);
    p.Integer("Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000);
    p.Event("OnTimer", &TTimer::OnTimer);
}

} // namespace

const TMetaClass TTimer::StaticClass("TTimer", &TComponent::StaticClass, &PublishTimer, &ComponentFactory<TTimer>);

TTimer::TTimer(TComponent *AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() {
    if (FWindow)
        DeallocateHWnd(FWindow);
}

void TTimer::SetEnabled(bool Value) {
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned Value) {
    if (FInterval == Value)
        return;
    FInterval = Value;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent Value) {
    OnTimer = std::move(Value);
    UpdateTimer();
}

void TTimer::Loaded() {
    TComponent::Loaded();
    UpdateTimer();
}

void TTimer::Timer() {
    if (OnTimer)
        OnTimer(this);
}

void TTimer::UpdateTimer() {
    if (ComponentState().Contains(csLoading))
        return;
    if (!FWindow) {
        if (!FEnabled || FInterval == 0)
            return;
        FWindow = AllocateHWnd([this](TMessage &M) {
            if (M.Msg != WM_TIMER)
                return;
            try {
                Timer();
            } catch (...) {
                Application->HandleException(this);
            }
        });
    }
    KillTimer(FWindow, 1);
    if (FEnabled && FInterval > 0 && OnTimer)
        SetTimer(FWindow, 1, FInterval);
}
