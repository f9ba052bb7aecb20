#pragma once
// One background transfer of a window: request builder, detached worker, 500 ms progress timer,
// please-wait dialog and the mutex, shared by the template manager, the forms manager's upload
// and the HTTP console. Their differences are the callbacks and the request's texts.
//
// Usage, in a window (GUI thread only):
//     // member:  std::unique_ptr<TransferRunner> transfer;
//     transfer = std::make_unique<TransferRunner>(this);
//     transfer->onProgress = [this](long sent, long received) {
//         SetStatusText(TransferRunner::ProgressText(sent, received)); };   // optional
//     transfer->onDone = [this](const TransferOutcome& o) { ... follow-up ...; };
//     transfer->confirmCancel = [this] { return wxMessageBox(...) == wxYES; }; // console only
//
//     TransferRequest r;
//     r.url = serverproto::ListTemplatesUrl(*config);
//     r.saveTo = config->templatesDir + config->templatesListFile;
//     serverproto::FillProxySettings(r.proxy, *config);   r.useProxySettings = true;
//     r.fields.push_back({"uploaded", path, wxHTTPBuilder::wxHTTP_TYPE_FILE});   // upload
//     r.waitMessage = "Transfering files, please wait...";
//     switch (transfer->Start(r)) {
//         case TransferRunner::STARTED: ...;
//         case TransferRunner::BUSY: // template manager: "There is already a connect attempt in
//                                    // progress"; forms manager: nothing
//         case TransferRunner::NO_WORKER: // nothing was left open or disabled
//     }
//
// Events: the runner is itself the event handler of its timer (ID_PROGRESS_TIMER) and of the
// worker's completion (ID_TRANSFER_THREAD); the window needs no table entries for them.
// Teardown: destroying the runner (the window's destructor) or Abort() sets stop, cuts the
// worker's link and removes timer and dialog; no event or callback reaches the window after.
// A completion that arrives while a progress tick is polling the dialog (or asking
// confirmCancel) is held and handled right after that tick.
#include "kits/http/HttpBuilder.h"
#include "kits/http/HttpSettings.h"

#include <wx/event.h>
#include <wx/thread.h>

#include <functional>
#include <memory>
#include <vector>

class wxTimer;
class wxTimerEvent;
class wxWindow;
class wxPleaseWaitDlg;
class wxHTTPBuilderEvent;
class wxHTTPEventLink;

// What the running request of a window is.
enum TransferState {
    TRANSFER_LIST_TEMPLATES = 0,
    TRANSFER_DOWNLOAD_TEMPLATE = 1,
    TRANSFER_UPLOAD_FORM = 2,
    TRANSFER_IDLE = 3
};

enum {
    ID_TRANSFER_THREAD = 10,  // every worker and its completion event
    ID_PROGRESS_TIMER = 11    // every progress timer
};

struct TransferRequest {
    wxString url;
    wxString saveTo;                              // the reply body's file
    std::vector<wxHTTPBuilder::Field> fields;     // given to SetValue in this order
    bool useProxySettings = false;                // hand `proxy` to SetProxySettings
    wxProxySettings proxy;
    // Further set-up of the new builder before the worker starts (the console: HttpProxy,
    // HttpProxyAuth, authSettings.Copy). Runs on the GUI thread inside Start.
    std::function<void(wxHTTPBuilder&)> prepare;
    // Work on the reply run by the worker after the request and before the completion (see
    // wxHTTPBuilderThread::SetAfterRequest): the please-wait dialog stays up, and its Cancel sets the
    // builder's stop flag, which the work may watch. It must not touch any window.
    std::function<void(wxHTTPBuilder&)> afterRequest;
    wxString waitTitle = "Quorvan Connect";
    wxString waitMessage = "Downloading, please wait...";
    int waitFlags = 7;
    int waitMinWidth = 200;
    int waitMinHeight = 60;
};

// How the request ended (succeeded: 1xx-3xx reply stored; cancelled: ended by Cancel; the error as
// a value, and the kit's words for it from Text()), with the final counts.
struct TransferOutcome : wxHTTPOutcome {
    long sent = 0;            // final counts
    long received = 0;
    wxString url;
    wxString saveTo;
};

class TransferRunner : public wxEvtHandler {
public:
    enum StartResult { STARTED, BUSY, NO_WORKER };

    // window: parent of the please-wait dialog; must outlive the runner (make it a member).
    explicit TransferRunner(wxWindow* window);
    ~TransferRunner() override;

    // Called at each tick with the counts (before the dialog is polled).
    std::function<void(long sent, long received)> onProgress;
    // Asked when the dialog reports Cancel; false: the dialog is resumed and the transfer goes on.
    // Unset: Cancel takes effect at once.
    std::function<bool()> confirmCancel;
    // Once per started transfer that was not aborted, on the GUI thread, after the builder,
    // timer and dialog are gone and the mutex released (so it may Start a new transfer).
    std::function<void(const TransferOutcome&)> onDone;

    // Starts a transfer. BUSY when one runs (nothing changes); NO_WORKER when the worker cannot
    // be created (the builder is dropped, no timer or dialog is left).
    StartResult Start(const TransferRequest& request);

    bool IsRunning() const { return builder != nullptr; }   // from Start to completion
    bool HasWorker() const { return thread != nullptr; }    // the console's enabling rule
    // Cancel as if confirmed on the dialog: stop set, dialog and timer gone; the completion
    // still follows.
    void Cancel();
    // Stops the transfer and forgets it: no completion, no onDone. The worker ends by itself.
    void Abort();

    // Counts of the running transfer (0 when idle).
    long Sent() const;
    long Received() const;
    wxPleaseWaitDlg* GetWaitDlg() const { return waitDlg; }
    wxTimer* GetProgressTimer() const { return progressTimer.get(); }

    // "Sent: <n>K, Read: <n>K" in whole kilobytes; the one form of the progress text.
    static wxString ProgressText(long sent, long received);

private:
    void OnProgressTimer(wxTimerEvent& event);
    void OnTransferDone(wxHTTPBuilderEvent& event);
    void FinishTransfer();
    void DropTimer();
    void DropDialog();

    wxWindow* window;
    std::shared_ptr<wxHTTPBuilder> builder;   // shared with the worker, which may outlive us
    wxThread* thread = nullptr;               // not owned: deletes itself
    std::unique_ptr<wxTimer> progressTimer;
    wxMutex transferMutex;
    wxPleaseWaitDlg* waitDlg = nullptr;       // owned, deleted here
    std::shared_ptr<wxHTTPEventLink> link;
    TransferOutcome pendingOutcome;
    bool inTick = false;
    bool doneWhileInTick = false;

    wxDECLARE_EVENT_TABLE();
};
