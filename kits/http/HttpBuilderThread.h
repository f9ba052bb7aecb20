#pragma once
// The worker that runs one wxHTTPBuilder request off the GUI thread, and the completion event
// that brings its end back to a window.
//
// Usage (GUI thread):
//     auto link = std::make_shared<wxHTTPEventLink>(this);      // window keeps it; in its
//                                                              // destructor: link->Cut();
//     auto builder = std::make_shared<wxHTTPBuilder>();         // shared: outlives a cut window
//     auto* t = new wxHTTPBuilderThread(link, ID_TRANSFER_THREAD, builder, url);
//     t->SetSaveToFile(true);
//     t->SetSaveFileName(path);
//     if (t->Create() != wxTHREAD_NO_ERROR) { delete t; ... } else t->Run();
//     ... at the completion: wxHTTPBuilderThread::ReapEnded();
// and EVT_HTTP_BUILDER(ID_TRANSFER_THREAD, Frame::OnTransferDone) in the window's event table.
// The worker is on its own once running: nobody deletes or waits for it; when its work is done
// it hands itself to ReapEnded(), which joins and deletes it (so that its very end is ordered
// before whatever follows, also for the thread sanitizer). It touches only the builder and the
// reply file;
// exactly one wxHTTPBuilderEvent reaches the link's handler once the work has ended, through
// its event queue, unless the link was cut before. Do not Kill() it: set builder->stop and cut
// the link instead (the worker ends within 100 ms).
// exchange/TransferRunner.h wraps all of this (timer, please-wait dialog, mutex, teardown).
#include <wx/event.h>
#include <wx/thread.h>

#include <functional>
#include <memory>
#include <mutex>

class wxHTTPBuilder;

// A window's end of the completion road: the worker posts through it, the window cuts it.
class wxHTTPEventLink {
public:
    explicit wxHTTPEventLink(wxEvtHandler* handler) : handler(handler) {}
    // After this returns no event is posted any more (call from the window's destructor).
    void Cut();
    // Queues event to the handler while connected (taking ownership); deletes it otherwise.
    bool Post(wxEvent* event);

private:
    mutable std::mutex mutex;
    wxEvtHandler* handler;
};

class wxHTTPBuilderEvent : public wxEvent {
public:
    explicit wxHTTPBuilderEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxEvent(id, type) {}
    wxEvent* Clone() const override { return new wxHTTPBuilderEvent(*this); }

    // What the worker saw (the builder holds the same).
    bool succeeded = false;
    bool cancelled = false;
    long status = 0;
};

wxDECLARE_EVENT(wxEVT_HTTP_BUILDER, wxHTTPBuilderEvent);
typedef void (wxEvtHandler::*wxHTTPBuilderEventFunction)(wxHTTPBuilderEvent&);
#define wxHTTPBuilderEventHandler(func) wxEVENT_HANDLER_CAST(wxHTTPBuilderEventFunction, func)
#define EVT_HTTP_BUILDER(id, func) wx__DECLARE_EVT1(wxEVT_HTTP_BUILDER, id, wxHTTPBuilderEventHandler(func))

class wxHTTPBuilderThread : public wxThread {
public:
    wxHTTPBuilderThread(std::shared_ptr<wxHTTPEventLink> link, int id,
                        std::shared_ptr<wxHTTPBuilder> builder, const wxString& url);
    ~wxHTTPBuilderThread() override;

    // Save-to-file mode: the reply body goes to the file (see wxHTTPBuilder::SaveRequest).
    // Without it the body is only counted.
    void SetSaveToFile(bool on) { saveToFile = on; }
    void SetSaveFileName(const wxString& path) { saveFileName = path; }
    // Work on the reply that belongs to the transfer (checking and installing a file, say): run by the
    // worker after the request, before the completion is posted, so that it happens off the window
    // thread while the window still shows the transfer. It may watch the builder's stop flag.
    void SetAfterRequest(std::function<void(wxHTTPBuilder&)> work) { afterRequest = std::move(work); }

    // Joins and deletes the workers that have ended their work. Runs on its own at every
    // completion of TransferRunner and in WaitForAll; call it from any thread but a worker.
    static void ReapEnded();
    // Waits until no worker is alive, up to timeoutMs; true when none is left. For program
    // exit and tests.
    static bool WaitForAll(int timeoutMs);
    // Test seam: the next n calls of Create() fail as if the system had no thread to give.
    static void FailNextCreate(int n);

    wxThreadError Create(unsigned int stackSize = 0);

protected:
    ExitCode Entry() override;

private:
    std::shared_ptr<wxHTTPEventLink> link;
    std::shared_ptr<wxHTTPBuilder> builder;
    int id;
    wxString url;
    bool saveToFile = false;
    wxString saveFileName;
    std::function<void(wxHTTPBuilder&)> afterRequest;
};
