#include "image/views/thumbs/thumb_loader.h"

#include "image/core/bitmap/file_buffer.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/proc/resample.h"
#include "image/formats/image_io.h"

#include <algorithm>

TPxThumbLoader::TPxThumbLoader(std::function<void()> Wake) : FWake(std::move(Wake)) {}

TPxThumbLoader::~TPxThumbLoader() {
    {
        std::lock_guard<std::mutex> lock(FLock);
        FStop = true;
        FQueue.clear();
        for (TRunning &r : FRunning)
            CancelRunning(r);
    }
    FChanged.notify_all();
    for (std::thread &t : FWorkers)
        t.join();
}

void TPxThumbLoader::SetPoolSize(int Value) {
    std::lock_guard<std::mutex> lock(FLock);
    FPoolSize = std::clamp(Value, 0, 64);
}

bool TPxThumbLoader::Pending(uint64_t Id) const {
    std::lock_guard<std::mutex> lock(FLock);
    // A result not taken yet counts: a paint between its wake-up and its storing must not load it again.
    return std::any_of(FQueue.begin(), FQueue.end(), [&](const TPxThumbJob &J) { return J.Id == Id; }) ||
           std::any_of(FRunning.begin(), FRunning.end(),
                       [&](const TRunning &R) { return R.Id == Id && !R.Cancelled; }) ||
           std::any_of(FResults.begin(), FResults.end(),
                       [&](const TPxThumbResult &R) { return R.Id == Id && R.Generation == FGeneration; });
}

void TPxThumbLoader::Request(TPxThumbJob Job) {
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (FStop || FPoolSize <= 0)
            return;
        FQueue.push_back(std::move(Job));
        // Workers are started on demand, up to the pool size; idle ones wait on the condition.
        start = int(FWorkers.size()) < RunLimit() && FWorkers.size() < FQueue.size() + FRunning.size();
    }
    // Started outside the lock, so that running workers are not held up while the thread is made.
    // Only the view's thread starts and joins workers.
    if (start)
        FWorkers.emplace_back([this] { Work(); });
    FChanged.notify_one();
}

void TPxThumbLoader::CancelRunning(TRunning &R) {
    R.Cancelled = true;
    R.IO->Aborting = true;
}

void TPxThumbLoader::Retain(const std::function<bool(uint64_t)> &Keep) {
    // Keep looks into the view: it is asked outside the lock, about the ids seen under it.
    std::vector<uint64_t> ids;
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (const TPxThumbJob &j : FQueue)
            ids.push_back(j.Id);
        for (const TRunning &r : FRunning)
            if (!r.Cancelled)
                ids.push_back(r.Id);
    }
    std::vector<uint64_t> dropped;
    for (uint64_t id : ids)
        if (!Keep(id))
            dropped.push_back(id);
    if (dropped.empty())
        return;
    auto drop = [&](uint64_t Id) { return std::find(dropped.begin(), dropped.end(), Id) != dropped.end(); };
    std::lock_guard<std::mutex> lock(FLock);
    std::erase_if(FQueue, [&](const TPxThumbJob &J) { return drop(J.Id); });
    for (TRunning &r : FRunning)
        if (!r.Cancelled && drop(r.Id))
            CancelRunning(r);
}

void TPxThumbLoader::CancelAll() {
    std::lock_guard<std::mutex> lock(FLock);
    ++FGeneration;
    FQueue.clear();
    FResults.clear();
    for (TRunning &r : FRunning)
        CancelRunning(r);
}

std::vector<TPxThumbResult> TPxThumbLoader::TakeResults() {
    std::lock_guard<std::mutex> lock(FLock);
    std::vector<TPxThumbResult> taken;
    for (TPxThumbResult &r : FResults)
        if (r.Generation == FGeneration)
            taken.push_back(std::move(r));
    FResults.clear();
    return taken;
}

int TPxThumbLoader::Outstanding() const {
    std::lock_guard<std::mutex> lock(FLock);
    // A cancelled load still running will store nothing and wakes no one.
    const auto live = std::count_if(FRunning.begin(), FRunning.end(), [](const TRunning &R) { return !R.Cancelled; });
    return int(FQueue.size() + size_t(live) + FResults.size());
}

int TPxThumbLoader::RunLimit() const {
    // More decoders than cores only take turns on them and hold more pictures in memory at once.
    static const int cores = std::max(int(std::thread::hardware_concurrency()), 1);
    return std::min(FPoolSize, cores);
}

TPxThumbResult TPxThumbLoader::Decode(const TPxThumbJob &Job, TPxImageIO &IO) {
    TPxThumbResult result;
    result.Id = Job.Id;
    auto loaded = std::make_unique<TPxBitmap>();
    IO.SetBackground(Job.Background);
    IO.ReplaceBitmap(loaded.get());
    TIOParamsVals &p = IO.Params();
    const bool thumb = Job.ThumbWidth > 0 && Job.ThumbHeight > 0;
    // Thumbnails let the JPEG reader pick a reduced scale that still covers the box, and take the
    // embedded EXIF thumbnail when the box is small.
    p.JPEGScale = thumb ? 0 : 1;
    if (thumb) {
        p.Width = Job.ThumbWidth;
        p.Height = Job.ThumbHeight;
    }
    p.JPEGGetEXIFThumbnail = p.RAWGetEXIFThumbnail = thumb && Job.ThumbWidth <= 200 && Job.ThumbHeight <= 150;
    p.JPEGEnableAdjustOrientation = p.TIFFEnableAdjustOrientation = false;
    try {
        IO.LoadFromFileByContent(Job.FileName);
    } catch (const std::exception &) {
        IO.Aborting = true;
    }
    IO.ReplaceBitmap(nullptr);
    result.Background = IO.Background();
    result.Params = std::make_unique<TIOParamsVals>();
    result.Params->Assign(p);
    result.Failed = IO.Aborting || loaded->Width() <= 0 || loaded->Height() <= 0;
    if (result.Failed)
        return result;
    // The size of the picture in its file, not of what a reduced-scale read gave.
    const bool jpeg = p.FileType == 3 && p.JPEGOriginalWidth > 0;
    result.FullWidth = jpeg ? p.JPEGOriginalWidth : p.Width > 0 ? p.Width : loaded->Width();
    result.FullHeight = jpeg ? p.JPEGOriginalHeight : p.Height > 0 ? p.Height : loaded->Height();
    if (thumb) {
        int w = 0, h = 0;
        FitSizeInBox(loaded->Width(), loaded->Height(), Job.ThumbWidth, Job.ThumbHeight, w, h);
        if (w != loaded->Width() || h != loaded->Height()) {
            auto thumb = std::make_unique<TPxBitmap>();
            thumb->Allocate(w, h, px24RGB);
            ResampleWithAlpha(*loaded, *thumb, rfFastLinear, nullptr, nullptr);
            loaded = std::move(thumb);
        }
    }
    result.Bitmap = std::move(loaded);
    return result;
}

void TPxThumbLoader::Work() {
    std::unique_lock<std::mutex> lock(FLock);
    for (;;) {
        FChanged.wait(lock, [&] { return FStop || (!FQueue.empty() && int(FRunning.size()) < RunLimit()); });
        if (FStop)
            return;
        TPxThumbJob job = std::move(FQueue.front());
        FQueue.pop_front();
        const uint64_t generation = FGeneration;
        TPxImageIO io(nullptr);
        FRunning.push_back({job.Id, &io, false});
        lock.unlock();
        TPxThumbResult result = Decode(job, io);
        result.Generation = generation;
        lock.lock();
        auto at = std::find_if(FRunning.begin(), FRunning.end(), [&](const TRunning &R) { return R.IO == &io; });
        const bool cancelled = at->Cancelled;
        FRunning.erase(at);
        if (!cancelled && generation == FGeneration && !FStop) {
            FResults.push_back(std::move(result));
            lock.unlock();
            FWake();
            lock.lock();
        }
        // A slot came free.
        FChanged.notify_one();
    }
}
