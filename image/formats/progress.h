// The progress record every codec receives: the component's progress event and sender, a running
// count with its percentage factor, the abort flag the codec watches (and raises on bad data) and the
// place for the reason it gives up.
#pragma once

#include <atomic>
#include <functional>
#include <string>

class TObject;

using TPxProgressEvent = std::function<void(TObject *Sender, int Percent)>;

// The unit the I/O components' dialogs measure in. Inches is the only unit there is; the setting is
// kept with the component and read by no dialog.
enum TPxDialogsMeasureUnit { pxduInches };

struct TProgressRecord {
    TPxProgressEvent OnProgress;
    TObject *Sender = nullptr;
    int Counter = 0;
    double PerRow = 0;
    std::atomic<bool> *Aborting = nullptr;
    // Where the reason of a refusal goes (nullptr: nobody keeps it); the first reason stays.
    std::string *Reason = nullptr;

    bool Aborted() const { return Aborting && Aborting->load(std::memory_order_relaxed); }
    void Abort() const {
        if (Aborting)
            Aborting->store(true);
    }
    // Stops the work on bad data, keeping why.
    void Fail(const std::string &Why) const {
        if (Reason && Reason->empty())
            *Reason = Why;
        Abort();
    }
    // Adds Rows to the count and reports the percentage when someone listens.
    void Step(int Rows = 1) {
        Counter += Rows;
        if (OnProgress)
            OnProgress(Sender, int(Counter * PerRow));
    }
};
