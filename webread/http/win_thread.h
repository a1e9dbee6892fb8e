// TCustomWinThread: a component that runs an execute handler on a worker thread per start and
// hands calls back to the UI thread (the terminate and exception handlers, and whatever the execute
// handler synchronizes) through the thread dispatcher.
//
// No thread is ever killed. A "hard" stop cancels: it raises the stop flags, calls the wake-up hook the
// execute handler registered (so a blocked transfer returns at once), refuses every call the worker
// hands over from then on, and waits for the worker to end. When the stop comes from inside a call of
// that same worker (the next start made from its terminate handler), the worker cannot end before the
// call returns; it then ends on its own, and it runs nothing more of its own.
#pragma once

#include "platform/core/component.h"
#include "platform/core/string_list.h"

#include <exception>
#include <functional>
#include <memory>
#include <thread>

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TCustomWinThread;

using TWinThreadExceptionEvent = std::function<void(TObject *Sender, std::exception_ptr Error)>;
using TWinThreadWaitTimeoutExpired = std::function<void(TObject *Sender, bool &TerminateThread)>;

namespace webread::http {
struct TThreadState;
}

// One worker thread. Created suspended (the OS thread starts at the first resume); every start and
// every hard stop of the component uses a fresh object.
class TEventWinThread {
  public:
    explicit TEventWinThread(TCustomWinThread *AOwner);
    // Stops the worker (cancelling it) and waits for it, unless it cannot end yet (see above).
    ~TEventWinThread();
    TEventWinThread(const TEventWinThread &) = delete;
    TEventWinThread &operator=(const TEventWinThread &) = delete;

    // Worker side: runs Call on the UI thread and waits for it. Throws EThreadStopped (ending the
    // worker's run) when the thread was stopped before or while the call waited.
    void Synchronize(const std::function<void()> &Call);
    void SuspendWorker();
    void ResumeWorker();
    // Soft stop: raises Terminated, which the execute handler tests; wakes a blocked transfer.
    void RequestStop();
    // Waits for the worker to end; on the UI thread the worker's calls keep running meanwhile.
    // Returns the exit code.
    int WaitForExit();
    // A new suspended object with the same owner, priority and handlers.
    std::unique_ptr<TEventWinThread> CloneFresh() const;
    // Cancels Old, replaces it by a clone and disposes of Old (see the class comment).
    static std::unique_ptr<TEventWinThread> KillAndReplace(std::unique_ptr<TEventWinThread> Old);
    TThreadPriority GetPriority() const;
    void SetPriority(TThreadPriority Value);

    bool Terminated() const;
    bool Suspended() const;
    bool Running() const;
    bool Finished() const;
    bool FreeOnTerminate() const;
    void SetFreeOnTerminate(bool Value);
    int ReturnValue() const;

    void SetExecuteHandler(TNotifyEvent Handler);
    void SetExceptionHandler(TWinThreadExceptionEvent Handler);
    void SetTerminateHandler(TNotifyEvent Handler);

    // Waits until the worker ended, or until it handed a call over (which the caller then runs by
    // pumping messages), at most Ms milliseconds.
    void WaitForActivity(int Ms);

  private:
    void Cancel();
    // Whether the run was handed to a worker thread.
    bool Launched() const;
    TCustomWinThread *FOwner;
    std::shared_ptr<webread::http::TThreadState> F;
};

// Thrown inside a worker whose run was stopped; the thread procedure catches it and ends the run.
class EThreadStopped : public Exception {
  public:
    EThreadStopped() : Exception("Thread stopped") {}
};

class TCustomWinThread : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }

    explicit TCustomWinThread(TComponent *AOwner);
    ~TCustomWinThread() override;

    // Replaces the thread object by a fresh one and starts it; with WaitThread, waits for the end
    // (handling messages) at most WaitTimeout milliseconds (0 = no limit).
    bool Start();
    void Terminate(bool Hard);
    // Worker side: runs Method on the UI thread (the calling worker's own thread object is used, so a
    // worker that was replaced never reaches the new one). Nothing happens while the component is
    // being destroyed.
    void Synchronize(const std::function<void()> &Method);
    void Suspend();
    bool Running() const;
    // On a worker: that worker's stop flag; elsewhere the current thread object's.
    bool GetTerminated() const;
    TThreadPriority GetPriority() const;
    void SetPriority(TThreadPriority Value);
    bool GetSuspended() const;
    void SetSuspended(bool Value);

    bool HandleExceptions() const { return FHandleExceptions; }
    void SetHandleExceptions(bool Value) { FHandleExceptions = Value; }
    // After a run's terminate handler the component's owner is freed (with the component): later,
    // from the UI queue, never inside the handler's own call.
    bool FreeOnTerminate() const { return FFreeOnTerminate; }
    void SetFreeOnTerminate(bool Value) { FFreeOnTerminate = Value; }
    // UI thread, from the end of a run: frees the owner as FreeOnTerminate asks.
    void ReleaseOwnerAfterRun();
    bool WaitThread() const { return FWaitThread; }
    void SetWaitThread(bool Value) { FWaitThread = Value; }
    int WaitTimeout() const { return FWaitTimeout; }
    void SetWaitTimeout(int Value) { FWaitTimeout = Value; }
    TWinThreadWaitTimeoutExpired OnWaitTimeoutExpired;

    void SetExecuteHandler(TNotifyEvent Handler);
    void SetExceptionHandler(TWinThreadExceptionEvent Handler);
    void SetTerminateHandler(TNotifyEvent Handler);

    // Worker side, for the calling worker's own run (usable even when the component is gone):
    // the hook a hard or soft stop calls to wake whatever the worker blocks in, cleared with an
    // empty function before what it wakes goes away; whether a stop was asked; a hand-over to the
    // UI thread (throws EThreadStopped after a hard stop).
    static void SetWakeUp(std::function<void()> WakeUp);
    static bool WorkerStopRequested();
    static void SynchronizeWorker(const std::function<void()> &Method);
    // Worker side: hands Method to the UI thread without waiting for it, and goes on. The calls of
    // one run are taken in the order they were handed over; after a hard stop those not yet taken
    // never run. False (Method dropped) when the run was stopped first.
    static bool PostWorker(std::function<void()> Method);
    // The thread object in use (for tests and the HTTP component's own checks).
    TEventWinThread *ThreadObject() const { return FThread.get(); }

  protected:
    void Loaded() override;
    // Fires OnWaitTimeoutExpired; stops the thread hard when the handler leaves TerminateThread set.
    // Returns whether it stopped it.
    bool DoWaitTimeoutExpired();

  private:
    std::unique_ptr<TEventWinThread> FThread;
    bool FSuspended = true;
    bool FHandleExceptions = true;
    bool FFreeOnTerminate = false;
    bool FWaitThread = false;
    int FWaitTimeout = 0;
    std::shared_ptr<bool> FAlive;
};
