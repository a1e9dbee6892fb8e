#include "platform/ui/control_drag.h"

#include "platform/ui/window_manager.h"

#include <cstdlib>
#include <optional>

// One drag at a time, on the user-interface thread.
class TDragSession {
  public:
    TDragClient *Source = nullptr;
    TDragClient *Target = nullptr;
    bool Started = false;
    bool Accepted = false;
    TPoint Start{};
    int Threshold = 0;
    TCursor SavedCursor = crDefault;

    static std::optional<TDragSession> &Current() {
        static std::optional<TDragSession> session;
        return session;
    }

    void Begin() {
        Started = true;
        SavedCursor = Source->DragControl()->Cursor();
        if (Source->OnStartDrag)
            Source->OnStartDrag(Source->DragControl());
    }

    // Moves the drag to a screen point: leaves the old target, enters or moves over the new one.
    void Track(TPoint Screen) {
        TControl *under = FindDragTarget(Screen, false);
        TDragClient *client = under ? dynamic_cast<TDragClient *>(under) : nullptr;
        if (client != Target) {
            if (Target) {
                const TPoint p = Target->DragControl()->ScreenToClient(Screen);
                Target->DragOver(Source->DragControl(), p.x, p.y, dsDragLeave);
            }
            Target = client;
            Accepted = false;
            if (Target) {
                const TPoint p = Target->DragControl()->ScreenToClient(Screen);
                Accepted = Target->DragOver(Source->DragControl(), p.x, p.y, dsDragEnter);
            }
        } else if (Target) {
            const TPoint p = Target->DragControl()->ScreenToClient(Screen);
            Accepted = Target->DragOver(Source->DragControl(), p.x, p.y, dsDragMove);
        }
        Source->DragControl()->SetCursor(Accepted ? Source->DragCursor : crNoDrop);
    }

    // Ends the drag: drops on an accepting target at Screen (nullopt: cancelled), then tells the source.
    static void Finish(std::optional<TPoint> Screen) {
        TDragSession s = *Current();
        Current().reset();
        if (!s.Started)
            return;
        TControl *source = s.Source->DragControl();
        source->SetCursor(s.SavedCursor);
        TControl *target = nullptr;
        TPoint p = Screen ? source->ScreenToClient(*Screen) : TPoint{0, 0};
        if (s.Target && !Screen) {
            // Given up: the target hears the drag leave where the pointer is.
            TPoint cursor{};
            GetCursorPos(cursor);
            const TPoint at = s.Target->DragControl()->ScreenToClient(cursor);
            s.Target->DragOver(source, at.x, at.y, dsDragLeave);
        } else if (s.Target) {
            const TPoint at = s.Target->DragControl()->ScreenToClient(*Screen);
            if (s.Accepted) {
                target = s.Target->DragControl();
                p = at;
                if (s.Target->OnDragDrop)
                    s.Target->OnDragDrop(target, source, at.x, at.y);
            } else {
                s.Target->DragOver(source, at.x, at.y, dsDragLeave);
            }
        }
        if (s.Source->OnEndDrag)
            s.Source->OnEndDrag(source, target, p.x, p.y);
    }
};

TDragClient::~TDragClient() {
    auto &s = TDragSession::Current();
    if (!s)
        return;
    if (s->Source == this)
        s.reset();
    else if (s->Target == this)
        s->Target = nullptr, s->Accepted = false;
}

void TDragClient::BeginDrag(bool Immediate, int Threshold) {
    auto &s = TDragSession::Current();
    if (s)
        return;
    s.emplace();
    s->Source = this;
    s->Threshold = Threshold;
    GetCursorPos(s->Start);
    if (Immediate)
        s->Begin();
}

bool TDragClient::Dragging() const {
    const auto &s = TDragSession::Current();
    return s && s->Source == this && s->Started;
}

void TDragClient::CancelDrag() {
    const auto &s = TDragSession::Current();
    if (s && s->Source == this)
        TDragSession::Finish(std::nullopt);
}

bool TDragClient::DragOver(TObject *Source, int X, int Y, TDragState State) {
    bool accept = bool(OnDragOver);
    if (OnDragOver)
        OnDragOver(FSelf, Source, X, Y, State, accept);
    return accept;
}

bool TDragClient::DragMouseDown(TMouseButton Button) {
    if (Button != mbLeft || DragMode != dmAutomatic)
        return false;
    BeginDrag(true);
    return true;
}

bool TDragClient::DragMouseMove(TPoint Screen) {
    auto &s = TDragSession::Current();
    if (!s || s->Source != this)
        return false;
    if (!s->Started) {
        if (std::abs(Screen.x - s->Start.x) <= s->Threshold && std::abs(Screen.y - s->Start.y) <= s->Threshold)
            return true;
        s->Begin();
    }
    s->Track(Screen);
    return true;
}

bool TDragClient::DragMouseUp(TPoint Screen) {
    auto &s = TDragSession::Current();
    if (!s || s->Source != this)
        return false;
    const bool started = s->Started;
    if (started)
        s->Track(Screen);
    TDragSession::Finish(Screen);
    return started;
}
