// The progress record every codec receives: the component's progress event and sender, a running
// count with its percentage factor, and the abort flag the codec watches (and raises on bad data).
#pragma once

#include <atomic>
#include <functional>

class TObject;

using TPxProgressEvent = std::function<void(TObject *Sender, int Percent)>;

struct TProgressRecord {
    TPxProgressEvent OnProgress;
    TObject *Sender = nullptr;
    int Counter = 0;
    double PerRow = 0;
    std::atomic<bool> *Aborting = nullptr;

    bool Aborted() const { return Aborting && Aborting->load(std::memory_order_relaxed); }
    void Abort() const {
        if (Aborting)
            Aborting->store(true);
    }
    // Adds Rows to the count and reports the percentage when someone listens.
    void Step(int Rows = 1) {
        Counter += Rows;
        if (OnProgress)
            OnProgress(Sender, int(Counter * PerRow));
    }
};
