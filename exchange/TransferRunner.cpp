/*
 * Runs one background HTTP request at a time for a window. Start sets up the builder, a fresh
 * event link and the worker thread, and only once the worker runs adds the 500 ms progress timer
 * and the please-wait dialog. Each tick reports the counts and polls the dialog for a cancel
 * request. The worker's completion event leads to FinishTransfer, which gathers the outcome, drops
 * timer, dialog, builder and link, and then calls onDone. A non-null builder marks a running
 * transfer; Abort and the destructor clear it and cut the link so that nothing from the worker is
 * handled afterwards.
 */
#include "exchange/TransferRunner.h"

#include "kits/http/HttpBuilderThread.h"
#include "kits/httpdlg/PleaseWaitDlg.h"

#include <wx/timer.h>
#include <wx/window.h>

wxBEGIN_EVENT_TABLE(TransferRunner, wxEvtHandler)
    EVT_TIMER(ID_PROGRESS_TIMER, TransferRunner::OnProgressTimer)
    EVT_HTTP_BUILDER(ID_TRANSFER_THREAD, TransferRunner::OnTransferDone)
wxEND_EVENT_TABLE()

TransferRunner::TransferRunner(wxWindow* window) : window(window) {}

TransferRunner::~TransferRunner() {
    Abort();
}

// Integer division gives whole kilobytes: 1536 bytes shows as 1K and 1023 bytes as 0K.
wxString TransferRunner::ProgressText(long sent, long received) {
    return wxString::Format("Sent: %ldK, Read: %ldK", sent / 1024, received / 1024);
}

// The counts are atomics that the worker updates, so they are read with load(); 0 when no transfer
// is held.
long TransferRunner::Sent() const { return builder ? builder->sent.load() : 0; }
long TransferRunner::Received() const { return builder ? builder->received.load() : 0; }

TransferRunner::StartResult TransferRunner::Start(const TransferRequest& request) {
    // The builder doubles as the running flag, so a second Start changes nothing.
    if (builder)
        return BUSY;
    wxHTTPBuilderThread::ReapEnded();
    builder = std::make_shared<wxHTTPBuilder>();
    builder->InitContentTypes();
    for (const auto& f : request.fields)
        builder->SetValue(f.name, f.value, f.type);
    if (request.useProxySettings)
        builder->SetProxySettings(request.proxy);
    if (request.prepare)
        request.prepare(*builder);

    // A fresh link per transfer: an aborted worker keeps its own, cut one.
    link = std::make_shared<wxHTTPEventLink>(this);
    auto* worker = new wxHTTPBuilderThread(link, ID_TRANSFER_THREAD, builder, request.url);
    worker->SetSaveToFile(true);
    worker->SetSaveFileName(request.saveTo);
    worker->SetAfterRequest(request.afterRequest);
    // A worker that failed to start is deleted here, and link and builder are dropped so that
    // IsRunning reports false again.
    if (worker->Create() != wxTHREAD_NO_ERROR) {
        // Nothing may stay open or disabled after a start that did not happen.
        delete worker;
        link->Cut();
        link.reset();
        builder.reset();
        return NO_WORKER;
    }
    // Filled before Run so the completion handler finds the url and saveTo of this request;
    // FinishTransfer later adds the builder's outcome to this copy.
    pendingOutcome = TransferOutcome();
    pendingOutcome.url = request.url;
    pendingOutcome.saveTo = request.saveTo;
    thread = worker;
    if (worker->Run() != wxTHREAD_NO_ERROR) {
        // A worker that never ran is ours to delete.
        delete worker;
        thread = nullptr;
        link->Cut();
        link.reset();
        builder.reset();
        return NO_WORKER;
    }

    // The timer and dialog come only after Run succeeded, so a NO_WORKER result leaves neither
    // behind.
    DropTimer();
    progressTimer = std::make_unique<wxTimer>(this, ID_PROGRESS_TIMER);
    progressTimer->Start(500);
    DropDialog();
    waitDlg = new wxPleaseWaitDlg(request.waitTitle, request.waitMessage, window, request.waitFlags,
                                  request.waitMinWidth, request.waitMinHeight);
    return STARTED;
}

void TransferRunner::DropTimer() {
    if (progressTimer) {
        progressTimer->Stop();
        progressTimer.reset();
    }
}

void TransferRunner::DropDialog() {
    if (waitDlg) {
        delete waitDlg;
        waitDlg = nullptr;
    }
}

void TransferRunner::Cancel() {
    if (!builder)
        return;
    wxMutexLocker lock(transferMutex);
    DropDialog();
    // The builder is kept, so the completion still arrives and onDone still runs.
    builder->stop = true;
    DropTimer();
}

void TransferRunner::Abort() {
    // Cutting the link first means a completion the worker posts later is not delivered here; a
    // null builder makes OnTransferDone ignore it anyway.
    if (link) {
        link->Cut();
        link.reset();
    }
    if (builder) {
        builder->stop = true;
        // The worker keeps its own share of the builder until it ends.
        builder.reset();
    }
    thread = nullptr;
    doneWhileInTick = false;
    DropTimer();
    DropDialog();
}

void TransferRunner::OnProgressTimer(wxTimerEvent&) {
    // A tick that arrives after the transfer has ended only stops the timer.
    if (!builder) {
        DropTimer();
        return;
    }
    if (inTick)   // a tick that arrives while this one polls the dialog
        return;
    inTick = true;
    {
        wxMutexLocker lock(transferMutex);
        if (onProgress)
            onProgress(builder->sent.load(), builder->received.load());
        // A false return from Update is taken as the user's cancel request.
        if (waitDlg && !waitDlg->Update(wxEmptyString)) {
            bool cancel = true;
            if (confirmCancel) {
                // The timer pauses while the question is open so that no ticks pile up; on "no" it
                // restarts at 500 ms.
                if (progressTimer)
                    progressTimer->Stop();
                cancel = confirmCancel();
                if (!cancel) {
                    if (waitDlg)
                        waitDlg->Resume();
                    if (progressTimer)
                        progressTimer->Start(500);
                }
            }
            if (cancel && builder) {
                DropDialog();
                builder->stop = true;
                DropTimer();
            }
        }
    }
    inTick = false;
    // A completion held during the tick is finished here, after the lock has been released and the
    // dialog is no longer in use.
    if (doneWhileInTick) {
        doneWhileInTick = false;
        FinishTransfer();
    }
}

void TransferRunner::OnTransferDone(wxHTTPBuilderEvent&) {
    // After Abort the builder is null, so a late completion is dropped.
    if (!builder)
        return;
    if (inTick) {
        // Handled right after the tick: its poll must not lose the dialog under it.
        doneWhileInTick = true;
        return;
    }
    FinishTransfer();
}

void TransferRunner::FinishTransfer() {
    thread = nullptr;
    wxHTTPBuilderThread::ReapEnded();
    TransferOutcome outcome = pendingOutcome;
    {
        wxMutexLocker lock(transferMutex);
        DropTimer();
        DropDialog();
        if (builder) {
            // Only the wxHTTPOutcome base is overwritten, which keeps the url and saveTo taken
            // from pendingOutcome.
            static_cast<wxHTTPOutcome&>(outcome) = builder->GetOutcome();
            outcome.sent = builder->sent.load();
            outcome.received = builder->received.load();
            // The builder is reset before onDone, so IsRunning is false and onDone may start the
            // next transfer.
            builder.reset();
        }
        if (link) {
            link->Cut();
            link.reset();
        }
    }
    // onDone runs outside the mutex and is skipped while the window is being deleted.
    if (onDone && !(window && window->IsBeingDeleted()))
        onDone(outcome);
}
