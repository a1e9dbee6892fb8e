// The worker-thread component. A worker hands a call to the UI thread by posting the call's number
// through the thread dispatcher and waiting on its own condition variable, rather than through a
// blocking send: a stop can then release the waiting worker at once, and the UI thread never
// needs to pump messages to let a stopped worker go. A call moves Pending -> Running -> Done on the UI
// thread, or Pending -> Dropped when its thread was stopped first; the state changes under the
// thread's lock, so a call of a stopped run never starts.
#include "webread/http/win_thread.h"

#include "platform/system/kept_threads.h"
#include "platform/system/thread_dispatcher.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

const TMetaClass TCustomWinThread::StaticClass{"TCustomWinThread", &TComponent::StaticClass};

namespace webread::http {

enum class TCallState { Pending, Running, Done, Dropped };

struct TSyncCall {
    const std::function<void()> *Fn = nullptr;
    TCallState State = TCallState::Pending;
    std::exception_ptr Error;
    // The last call of a run (its terminate handler) is not waited for: it owns its function, and
    // the run counts as finished once the call has run or was dropped.
    bool Final = false;
    std::function<void()> Owned;
    std::uint64_t Id = 0;
};

struct TThreadState {
    std::mutex Lock;
    std::condition_variable Signal;
    bool Terminated = false;
    bool Cancelled = false; // a hard stop: no call of this run runs any more
    bool Suspended = true;
    bool Started = false;
    bool Running = false;
    bool Finished = false;
    bool FreeOnTerminate = false;
    int ReturnValue = 0;
    TThreadPriority Priority = tpNormal;
    pid_t Tid = 0;
    TNotifyEvent Execute;
    TNotifyEvent Terminate;
    TWinThreadExceptionEvent Exception;
    std::function<void()> WakeUp;
    TSyncCall *Current = nullptr;
    std::shared_ptr<TSyncCall> FinalCall;
    int PendingCalls = 0;
    bool HandleExceptions = true;
};

namespace {

// --- calls on their way to the UI thread --------------------------------------------------------

// Calls posted and not yet taken by the UI thread, by number.
std::mutex GCallsLock;
std::unordered_map<std::uint64_t, std::pair<std::shared_ptr<TThreadState>, std::shared_ptr<TSyncCall>>> GCalls;
std::uint64_t GNextCall = 1;

// The end of a run, under the thread's lock.
void FinishRun(TThreadState &S) {
    S.Current = nullptr;
    S.FinalCall.reset();
    S.Running = false;
    S.Finished = true;
    S.WakeUp = nullptr;
    S.Signal.notify_all();
}

void RunPostedCall(std::uint64_t Id) {
    std::shared_ptr<TThreadState> s;
    std::shared_ptr<TSyncCall> call;
    {
        std::lock_guard lock(GCallsLock);
        auto it = GCalls.find(Id);
        if (it == GCalls.end())
            return; // dropped by a stopped worker
        s = it->second.first;
        call = it->second.second;
        GCalls.erase(it);
    }
    {
        std::lock_guard lock(s->Lock);
        if (call->State != TCallState::Pending)
            return;
        --s->PendingCalls;
        if (s->Cancelled) {
            call->State = TCallState::Dropped;
            if (call->Final)
                FinishRun(*s);
            s->Signal.notify_all();
            return;
        }
        call->State = TCallState::Running;
    }
    try {
        (*call->Fn)();
    } catch (...) {
        // A final call's exception has no worker left to end: the run ends here all the same.
        call->Error = std::current_exception();
    }
    std::lock_guard lock(s->Lock);
    call->State = TCallState::Done;
    if (call->Final)
        FinishRun(*s);
    s->Signal.notify_all();
}

// Runs, on the UI thread, the calls of one worker that are still waiting (a wait for that worker
// runs them rather than letting it hang); the dispatcher's own hand-over then finds them gone.
void RunPendingCalls(const TThreadState &S) {
    std::vector<std::uint64_t> ids;
    {
        std::lock_guard lock(GCallsLock);
        for (const auto &[id, entry] : GCalls)
            if (entry.first.get() == &S)
                ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    for (std::uint64_t id : ids)
        RunPostedCall(id);
}

// --- the worker pool -----------------------------------------------------------------------------

// Each start runs on a worker thread kept from an earlier run when one is idle. A run left behind
// where it was stopped (see the class comment) ends on its own; the threads are joined at exit.
TKeptThreads &WorkerPool() {
    static TKeptThreads pool("http worker");
    return pool;
}

// --- priorities ----------------------------------------------------------------------------------

constexpr int PriorityValues[] = {-15, -2, -1, 0, 1, 2, 15};

// Lower priorities become a higher nice value; raising above normal needs privileges this program
// does not ask for, so those run at normal.
void ApplyPriority(pid_t Tid, TThreadPriority Priority) {
    if (Tid == 0)
        return;
    int nice = std::clamp(-PriorityValues[Priority], 0, 19);
    setpriority(PRIO_PROCESS, static_cast<id_t>(Tid), nice);
}

// --- the worker ----------------------------------------------------------------------------------

thread_local std::shared_ptr<TThreadState> GCurrentWorker;

void SynchronizeState(const std::shared_ptr<TThreadState> &State, const std::function<void()> &Fn) {
    TThreadState &S = *State;
    // Shared with the registry: the UI side may still hold it after this worker has gone.
    auto shared = std::make_shared<TSyncCall>();
    TSyncCall &call = *shared;
    call.Fn = &Fn;
    std::uint64_t id = 0;
    std::unique_lock lock(S.Lock);
    S.Signal.wait(lock, [&] { return !S.Suspended || S.Cancelled; });
    if (S.Cancelled)
        throw EThreadStopped();
    {
        std::lock_guard calls(GCallsLock);
        id = GNextCall++;
        GCalls.emplace(id, std::make_pair(State, shared));
    }
    ++S.PendingCalls;
    S.Current = &call;
    lock.unlock();
    TThreadDispatcher::Post([id] { RunPostedCall(id); });
    lock.lock();
    S.Signal.notify_all(); // a UI thread waiting for this worker pumps the call now
    S.Signal.wait(lock, [&] {
        return call.State == TCallState::Done || call.State == TCallState::Dropped ||
               (S.Cancelled && call.State == TCallState::Pending);
    });
    if (call.State == TCallState::Pending) {
        call.State = TCallState::Dropped;
        --S.PendingCalls;
        std::lock_guard calls(GCallsLock);
        GCalls.erase(id);
    }
    S.Current = nullptr;
    if (call.State != TCallState::Done || S.Cancelled)
        throw EThreadStopped();
    if (call.Error && !S.HandleExceptions)
        std::rethrow_exception(call.Error);
}

// Hands a call to the UI thread without waiting for it. The run's last call (Final) frees the worker
// for the next run at once (a terminate handler usually starts it); an earlier one lets the worker go
// on with its run while the UI thread takes the call. False when the run was stopped first.
bool PostCall(const std::shared_ptr<TThreadState> &State, std::function<void()> Fn, bool Final) {
    TThreadState &S = *State;
    auto call = std::make_shared<TSyncCall>();
    call->Final = Final;
    call->Owned = std::move(Fn);
    call->Fn = &call->Owned;
    std::unique_lock lock(S.Lock);
    S.Signal.wait(lock, [&] { return !S.Suspended || S.Cancelled; });
    if (S.Cancelled)
        return false;
    {
        std::lock_guard calls(GCallsLock);
        call->Id = GNextCall++;
        GCalls.emplace(call->Id, std::make_pair(State, call));
    }
    ++S.PendingCalls;
    if (Final) {
        S.Current = call.get();
        S.FinalCall = call;
    }
    const std::uint64_t id = call->Id;
    S.Signal.notify_all(); // a UI thread waiting for this worker pumps the call now
    lock.unlock();
    TThreadDispatcher::Post([id] { RunPostedCall(id); });
    return true;
}

void ThreadProc(std::shared_ptr<TThreadState> S, TCustomWinThread *Owner) {
    GCurrentWorker = S;
    // The run keeps its own copies of the handlers: a handler may set new ones for the next run
    // while it is itself running.
    TNotifyEvent execute, terminate;
    TWinThreadExceptionEvent exception;
    {
        std::lock_guard lock(S->Lock);
        S->Tid = gettid();
        ApplyPriority(S->Tid, S->Priority);
        S->Running = !S->Terminated;
        execute = S->Execute;
        terminate = S->Terminate;
        exception = S->Exception;
    }
    bool posted = false;
    if (S->Running) {
        try {
            if (execute) {
                if (S->HandleExceptions) {
                    try {
                        execute(Owner);
                    } catch (const EThreadStopped &) {
                        throw;
                    } catch (...) {
                        std::exception_ptr error = std::current_exception();
                        if (exception)
                            SynchronizeState(S, [&] { exception(Owner, error); });
                    }
                } else {
                    execute(Owner);
                }
            }
            if (terminate) {
                const bool handle = S->HandleExceptions;
                posted = PostCall(
                    S,
                    [handle, terminate, exception, Owner] {
                        if (!handle) {
                            terminate(Owner);
                            Owner->ReleaseOwnerAfterRun();
                            return;
                        }
                        try {
                            terminate(Owner);
                        } catch (...) {
                            if (exception)
                                exception(Owner, std::current_exception());
                        }
                        Owner->ReleaseOwnerAfterRun();
                    },
                    true);
            }
        } catch (...) {
            // A stopped run, or an exception the owner asked not to handle: the run ends here.
        }
    }
    GCurrentWorker.reset();
    std::lock_guard lock(S->Lock);
    // With its last call handed over, the run ends when that call has run (or was dropped).
    if (!posted && !S->Finished)
        FinishRun(*S);
}

// True when the caller may block until the worker ends: not when the UI thread is inside a call of
// that very worker (the worker waits for the call to return).
bool CanWaitFor(TThreadState &S) {
    std::lock_guard lock(S.Lock);
    return !(S.Current && S.Current->State == TCallState::Running && TThreadDispatcher::OnUIThread());
}

} // namespace
} // namespace webread::http

using namespace webread::http;

// ---------------------------------------------------------------------------------------------------
// TEventWinThread

TEventWinThread::TEventWinThread(TCustomWinThread *AOwner) : FOwner(AOwner), F(std::make_shared<TThreadState>()) {}

TEventWinThread::~TEventWinThread() {
    Cancel();
    if (Launched() && CanWaitFor(*F)) {
        std::unique_lock lock(F->Lock);
        F->Signal.wait(lock, [&] { return F->Finished; });
    }
}

void TEventWinThread::Cancel() {
    std::lock_guard lock(F->Lock);
    F->Terminated = true;
    F->Cancelled = true;
    if (F->WakeUp)
        F->WakeUp();
    // A last call not yet taken by the UI thread never runs; its worker has gone already.
    if (F->FinalCall && F->FinalCall->State == TCallState::Pending) {
        F->FinalCall->State = TCallState::Dropped;
        --F->PendingCalls;
        {
            std::lock_guard calls(GCallsLock);
            GCalls.erase(F->FinalCall->Id);
        }
        FinishRun(*F);
    }
    F->Signal.notify_all();
}

bool TEventWinThread::Launched() const {
    std::lock_guard lock(F->Lock);
    return F->Started;
}

void TEventWinThread::Synchronize(const std::function<void()> &Call) { SynchronizeState(F, Call); }

void TEventWinThread::SuspendWorker() {
    std::lock_guard lock(F->Lock);
    F->Suspended = true;
}

void TEventWinThread::ResumeWorker() {
    std::lock_guard lock(F->Lock);
    F->Suspended = false;
    if (!F->Started) {
        F->Started = true;
        F->HandleExceptions = !FOwner || FOwner->HandleExceptions();
        WorkerPool().Run([S = F, Owner = FOwner] { ThreadProc(S, Owner); });
    }
    F->Signal.notify_all();
}

void TEventWinThread::RequestStop() {
    std::lock_guard lock(F->Lock);
    F->Terminated = true;
    if (F->WakeUp)
        F->WakeUp();
    F->Signal.notify_all();
}

int TEventWinThread::WaitForExit() {
    if (!Launched() || !CanWaitFor(*F))
        return ReturnValue();
    for (;;) {
        {
            std::unique_lock lock(F->Lock);
            F->Signal.wait(lock,
                           [&] { return F->Finished || (F->PendingCalls > 0 && TThreadDispatcher::OnUIThread()); });
            if (F->Finished)
                break;
        }
        // The worker waits for a call: run it, as a wait that lets sent messages through would.
        RunPendingCalls(*F);
    }
    return ReturnValue();
}

void TEventWinThread::WaitForActivity(int Ms) {
    std::unique_lock lock(F->Lock);
    F->Signal.wait_for(lock, std::chrono::milliseconds(Ms), [&] { return F->Finished || F->PendingCalls > 0; });
}

std::unique_ptr<TEventWinThread> TEventWinThread::CloneFresh() const {
    auto clone = std::make_unique<TEventWinThread>(FOwner);
    std::lock_guard lock(F->Lock);
    clone->F->Priority = F->Priority;
    clone->F->Execute = F->Execute;
    clone->F->Terminate = F->Terminate;
    clone->F->Exception = F->Exception;
    return clone;
}

std::unique_ptr<TEventWinThread> TEventWinThread::KillAndReplace(std::unique_ptr<TEventWinThread> Old) {
    Old->Cancel();
    std::unique_ptr<TEventWinThread> clone = Old->CloneFresh();
    Old.reset();
    return clone;
}

TThreadPriority TEventWinThread::GetPriority() const {
    std::lock_guard lock(F->Lock);
    return F->Priority;
}

void TEventWinThread::SetPriority(TThreadPriority Value) {
    std::lock_guard lock(F->Lock);
    F->Priority = Value;
    if (F->Running)
        ApplyPriority(F->Tid, Value);
}

bool TEventWinThread::Terminated() const {
    std::lock_guard lock(F->Lock);
    return F->Terminated;
}

bool TEventWinThread::Suspended() const {
    std::lock_guard lock(F->Lock);
    return F->Suspended;
}

bool TEventWinThread::Running() const {
    std::lock_guard lock(F->Lock);
    return F->Running;
}

bool TEventWinThread::Finished() const {
    std::lock_guard lock(F->Lock);
    return F->Finished;
}

bool TEventWinThread::FreeOnTerminate() const {
    std::lock_guard lock(F->Lock);
    return F->FreeOnTerminate;
}

void TEventWinThread::SetFreeOnTerminate(bool Value) {
    std::lock_guard lock(F->Lock);
    F->FreeOnTerminate = Value;
}

int TEventWinThread::ReturnValue() const {
    std::lock_guard lock(F->Lock);
    return F->ReturnValue;
}

void TEventWinThread::SetExecuteHandler(TNotifyEvent Handler) {
    std::lock_guard lock(F->Lock);
    F->Execute = std::move(Handler);
}

void TEventWinThread::SetExceptionHandler(TWinThreadExceptionEvent Handler) {
    std::lock_guard lock(F->Lock);
    F->Exception = std::move(Handler);
}

void TEventWinThread::SetTerminateHandler(TNotifyEvent Handler) {
    std::lock_guard lock(F->Lock);
    F->Terminate = std::move(Handler);
}

// ---------------------------------------------------------------------------------------------------
// TCustomWinThread

TCustomWinThread::TCustomWinThread(TComponent *AOwner)
    : TComponent(AOwner), FThread(std::make_unique<TEventWinThread>(this)), FAlive(std::make_shared<bool>(true)) {}

TCustomWinThread::~TCustomWinThread() {
    *FAlive = false;
    Destroying();
    FThread.reset();
}

void TCustomWinThread::Loaded() {
    TComponent::Loaded();
    if (!FSuspended && FThread->Suspended())
        FThread->ResumeWorker();
}

void TCustomWinThread::ReleaseOwnerAfterRun() {
    TComponent *owner = Owner();
    if (!FFreeOnTerminate || !owner || ComponentState().Contains(csDestroying))
        return;
    // The owner frees this component too: not inside the call that is running now.
    std::weak_ptr<bool> alive = FAlive;
    TThreadDispatcher::Post([alive, owner] {
        if (auto a = alive.lock(); a && *a)
            delete owner;
    });
}

bool TCustomWinThread::Start() {
    Terminate(true);
    FThread->SetFreeOnTerminate(FFreeOnTerminate);
    FThread->ResumeWorker();
    if (!FWaitThread)
        return true;

    using TClock = std::chrono::steady_clock;
    const auto start = TClock::now();
    std::shared_ptr<bool> alive = FAlive;
    TEventWinThread *waited = FThread.get();
    for (;;) {
        const bool quitting = !TThreadDispatcher::ProcessMessages();
        if (!*alive || waited != FThread.get() || waited->Finished() || quitting)
            return true;
        int wait = 20;
        if (FWaitTimeout > 0) {
            auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start).count();
            if (spent >= FWaitTimeout)
                return !DoWaitTimeoutExpired();
            wait = static_cast<int>(std::min<long long>(wait, FWaitTimeout - spent));
        }
        waited->WaitForActivity(wait);
    }
}

bool TCustomWinThread::DoWaitTimeoutExpired() {
    bool terminate = true;
    if (OnWaitTimeoutExpired)
        OnWaitTimeoutExpired(this, terminate);
    if (terminate)
        Terminate(true);
    return terminate;
}

void TCustomWinThread::Terminate(bool Hard) {
    if (Hard)
        FThread = TEventWinThread::KillAndReplace(std::move(FThread));
    else
        FThread->RequestStop();
}

void TCustomWinThread::Synchronize(const std::function<void()> &Method) {
    if (ComponentState().Contains(csDestroying))
        return;
    if (GCurrentWorker)
        SynchronizeState(GCurrentWorker, Method);
    else
        Method();
}

void TCustomWinThread::Suspend() { FThread->SuspendWorker(); }

bool TCustomWinThread::Running() const { return FThread->Running(); }

bool TCustomWinThread::GetTerminated() const {
    if (GCurrentWorker) {
        std::lock_guard lock(GCurrentWorker->Lock);
        return GCurrentWorker->Terminated;
    }
    return FThread->Terminated();
}

TThreadPriority TCustomWinThread::GetPriority() const { return FThread->GetPriority(); }

void TCustomWinThread::SetPriority(TThreadPriority Value) { FThread->SetPriority(Value); }

bool TCustomWinThread::GetSuspended() const {
    if (ComponentState().Contains(csDesigning))
        return FSuspended;
    return FThread->Suspended();
}

void TCustomWinThread::SetSuspended(bool Value) {
    FSuspended = Value;
    if (ComponentState().Contains(csDesigning) || ComponentState().Contains(csLoading))
        return;
    if (Value != FThread->Suspended()) {
        if (Value)
            FThread->SuspendWorker();
        else
            FThread->ResumeWorker();
    }
}

void TCustomWinThread::SetExecuteHandler(TNotifyEvent Handler) { FThread->SetExecuteHandler(std::move(Handler)); }

void TCustomWinThread::SetExceptionHandler(TWinThreadExceptionEvent Handler) {
    FThread->SetExceptionHandler(std::move(Handler));
}

void TCustomWinThread::SetTerminateHandler(TNotifyEvent Handler) { FThread->SetTerminateHandler(std::move(Handler)); }

void TCustomWinThread::SetWakeUp(std::function<void()> WakeUp) {
    TThreadState *s = GCurrentWorker.get();
    if (!s)
        return;
    std::lock_guard lock(s->Lock);
    s->WakeUp = std::move(WakeUp);
    // A stop that came before the hook was there still reaches what the worker is about to block in.
    if (s->WakeUp && s->Terminated)
        s->WakeUp();
}

bool TCustomWinThread::WorkerStopRequested() {
    TThreadState *s = GCurrentWorker.get();
    if (!s)
        return false;
    std::lock_guard lock(s->Lock);
    return s->Terminated;
}

bool TCustomWinThread::PostWorker(std::function<void()> Method) {
    if (!GCurrentWorker) {
        Method();
        return true;
    }
    return PostCall(GCurrentWorker, std::move(Method), false);
}

void TCustomWinThread::SynchronizeWorker(const std::function<void()> &Method) {
    if (GCurrentWorker)
        SynchronizeState(GCurrentWorker, Method);
    else
        Method();
}
