#include "kits/http/HttpBuilderThread.h"

#include "kits/http/HttpBuilder.h"

#include <wx/module.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <vector>

wxDEFINE_EVENT(wxEVT_HTTP_BUILDER, wxHTTPBuilderEvent);

namespace {
std::mutex liveMutex;
std::condition_variable liveChanged;
int liveWorkers = 0;
std::vector<wxHTTPBuilderThread*> endedWorkers;   // done with their work, not yet joined
std::atomic<int> failCreates{0};

class WarmUpThread : public wxThread {
public:
    WarmUpThread() : wxThread(wxTHREAD_JOINABLE) {}
protected:
    ExitCode Entry() override { return nullptr; }
};
} // namespace

void wxHTTPEventLink::Cut() {
    std::lock_guard<std::mutex> lock(mutex);
    handler = nullptr;
}

bool wxHTTPEventLink::Post(wxEvent* event) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!handler) {
        delete event;
        return false;
    }
    // Queued under the lock, so a window that cuts the link afterwards and then deletes its
    // handler takes the event out of the queue with it.
    wxQueueEvent(handler, event);
    return true;
}

wxHTTPBuilderThread::wxHTTPBuilderThread(std::shared_ptr<wxHTTPEventLink> link, int id,
                                         std::shared_ptr<wxHTTPBuilder> builder, const wxString& url)
    : wxThread(wxTHREAD_JOINABLE), link(std::move(link)), builder(std::move(builder)), id(id),
      url(url.c_str()) {
    // The toolkit sets up its shared per-thread bookkeeping lazily, in the first secondary
    // thread it starts. Start (and join) a trivial one first, so that this set-up is ordered
    // before everything that follows instead of racing with the first worker.
    static std::once_flag bookkeeping;
    std::call_once(bookkeeping, [] {
        WarmUpThread warmUp;
        if (warmUp.Create() == wxTHREAD_NO_ERROR && warmUp.Run() == wxTHREAD_NO_ERROR)
            warmUp.Wait();
    });
    std::lock_guard<std::mutex> lock(liveMutex);
    ++liveWorkers;
}

wxHTTPBuilderThread::~wxHTTPBuilderThread() {
    // Drop the builder first: when the window has let go of it, it goes here.
    builder.reset();
    link.reset();
    std::lock_guard<std::mutex> lock(liveMutex);
    --liveWorkers;
    liveChanged.notify_all();
}

void wxHTTPBuilderThread::ReapEnded() {
    std::vector<wxHTTPBuilderThread*> ended;
    {
        std::lock_guard<std::mutex> lock(liveMutex);
        ended.swap(endedWorkers);
    }
    // Each has returned from its work or is about to: the join is short.
    for (wxHTTPBuilderThread* t : ended) {
        t->Wait();
        delete t;
    }
}

bool wxHTTPBuilderThread::WaitForAll(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        ReapEnded();
        std::unique_lock<std::mutex> lock(liveMutex);
        if (liveWorkers == 0)
            return true;
        if (!liveChanged.wait_until(lock, deadline, [] { return !endedWorkers.empty() || liveWorkers == 0; }))
            return false;
    }
}

void wxHTTPBuilderThread::FailNextCreate(int n) { failCreates = n; }

wxThreadError wxHTTPBuilderThread::Create(unsigned int stackSize) {
    int n = failCreates.load();
    while (n > 0 && !failCreates.compare_exchange_weak(n, n - 1)) {
    }
    if (n > 0)
        return wxTHREAD_NO_RESOURCE;
    return wxThread::Create(stackSize);
}

wxThread::ExitCode wxHTTPBuilderThread::Entry() {
    if (saveToFile && !saveFileName.empty())
        builder->SaveRequest(url, saveFileName);
    else
        builder->Request(url);
    if (afterRequest)
        afterRequest(*builder);
    auto* event = new wxHTTPBuilderEvent(wxEVT_HTTP_BUILDER, id);
    event->succeeded = builder->Succeeded();
    event->cancelled = builder->WasCancelled();
    event->status = builder->GetStatus();
    // Ready to be joined before the completion can be handled, so that its handler reaps it.
    {
        std::lock_guard<std::mutex> lock(liveMutex);
        endedWorkers.push_back(this);
    }
    liveChanged.notify_all();
    link->Post(event);
    return nullptr;
}

// At the toolkit's clean-up, before its thread bookkeeping goes: workers whose window has gone
// have been told to stop; let them end and join them.
class wxHTTPBuilderModule : public wxModule {
public:
    bool OnInit() override { return true; }
    void OnExit() override { wxHTTPBuilderThread::WaitForAll(2000); }

private:
    wxDECLARE_DYNAMIC_CLASS(wxHTTPBuilderModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(wxHTTPBuilderModule, wxModule);
