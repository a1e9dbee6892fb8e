// Background decoding for the thumbnail view. A small pool of worker threads takes queued requests
// (item id, file), decodes them with a component of its own and leaves {item id, generation, result}
// for the view's thread, which it wakes through Wake. Workers never touch the view or its items; the
// view stores each result in the item that still carries that id, or drops it. Cancelling bumps the
// generation, so results of cancelled loads are never stored. The destructor stops and joins every
// worker before anything is freed.
#pragma once

#include "image/formats/io_params.h"
#include "platform/graphics/colors.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TPxBitmap;
class TPxImageIO;

struct TPxThumbJob {
    uint64_t Id = 0;
    std::string FileName;
    // Scaled into this box on the worker when positive (thumbnail storage).
    int ThumbWidth = 0, ThumbHeight = 0;
    TColor Background = clBtnFace;
};

struct TPxThumbResult {
    uint64_t Id = 0;
    uint64_t Generation = 0;
    bool Failed = false;
    std::unique_ptr<TPxBitmap> Bitmap; // nil when the load failed
    int FullWidth = 0, FullHeight = 0;
    TColor Background = clBtnFace;
    std::unique_ptr<TIOParamsVals> Params;
};

class TPxThumbLoader {
  public:
    // Wake is called on a worker thread, without any lock held, after a result was left.
    explicit TPxThumbLoader(std::function<void()> Wake);
    ~TPxThumbLoader();
    TPxThumbLoader(const TPxThumbLoader &) = delete;
    TPxThumbLoader &operator=(const TPxThumbLoader &) = delete;

    // The most loads that run at once; never more than the machine has cores.
    void SetPoolSize(int Value);
    // True when the item is queued, loading, or loaded and waiting to be taken.
    bool Pending(uint64_t Id) const;
    void Request(TPxThumbJob Job);
    // Drops queued requests and cancels running loads of items for which Keep answers false.
    void Retain(const std::function<bool(uint64_t)> &Keep);
    // Drops everything queued and cancels every running load.
    void CancelAll();
    // The results left since the last call, cancelled ones already removed.
    std::vector<TPxThumbResult> TakeResults();
    // Queued plus running loads plus results not yet taken (cancelled loads do not count).
    int Outstanding() const;

    // The decoding a worker does: also used by the view for its synchronous loads.
    static TPxThumbResult Decode(const TPxThumbJob &Job, TPxImageIO &IO);

  private:
    struct TRunning {
        uint64_t Id;
        TPxImageIO *IO;
        bool Cancelled;
    };
    void Work();
    int RunLimit() const;
    void CancelRunning(TRunning &R);

    std::function<void()> FWake;
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<TPxThumbJob> FQueue;
    std::vector<TRunning> FRunning;
    std::vector<TPxThumbResult> FResults;
    std::vector<std::thread> FWorkers;
    uint64_t FGeneration = 1;
    int FPoolSize = 5;
    bool FStop = false;
};
