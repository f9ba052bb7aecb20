#include "core/Messages.h"

#include "core/ManagerRules.h"

#include <wx/intl.h>

wxString UnparsableFileText(const wxString& parserMessages) {
    return wxString::Format("Couldn't parse the file you chose:\n%s", parserMessages);
}

wxString TemplateTransferFailureText(const wxHTTPOutcome& outcome) {
    if (outcome.cancelled)
        return _("Transfer cancelled.");
    if (outcome.status >= 400)
        return wxString::Format(_("Transfer failed: the server answered with status %ld."), outcome.status);
    switch (outcome.error) {
    case wxHTTPError::None: return _("Transfer failed.");
    case wxHTTPError::BadAddress: return _("Transfer failed: the server address is not valid.");
    case wxHTTPError::HostNotFound: return _("Transfer failed: the server's name could not be resolved.");
    case wxHTTPError::ProxyNotFound: return _("Transfer failed: the proxy's name could not be resolved.");
    case wxHTTPError::ConnectFailed:
    case wxHTTPError::ProxyRefused: return _("Transfer failed: no connection to the server.");
    case wxHTTPError::SendFailed: return _("Transfer failed: the request could not be sent.");
    case wxHTTPError::WriteFailed: return _("Transfer failed: the reply could not be stored.");
    default: break;
    }
    const wxString why = outcome.Text();
    return why.empty() ? _("Transfer failed.") : _("Transfer failed: ") + why;
}

wxString UploadFailureText(const UploadOutcome& outcome) {
    if (UploadAccepted(outcome))
        return wxString();
    if (outcome.cancelled)
        return "The upload was cancelled.";
    if (outcome.transportFailed) {
        const wxString why = outcome.transport.Text();
        return "The upload failed: " + (why.empty() ? wxString("no reply from the server") : why) + ".";
    }
    if (outcome.status != 0)
        return wxString::Format("The server did not accept the upload (HTTP status %ld).", outcome.status);
    return "The upload did not complete: the server sent no status.";
}

wxString ConsoleResultText(const wxHTTPOutcome& outcome) {
    if (outcome.succeeded)
        return "Request completed.";
    if (outcome.cancelled)
        return "Request cancelled.";
    return "Request failed: " + outcome.Text();
}
