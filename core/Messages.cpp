#include "core/Messages.h"

#include "core/ManagerRules.h"
#include "core/TemplateCheck.h"
#include "core/TemplateCleaning.h"
#include "core/TemplateList.h"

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
    case wxHTTPError::TooLarge:
        return wxString::Format(_("Transfer failed: the server's reply is larger than %s, more than this "
                                  "request takes; nothing was stored."),
                                ByteSizeText(outcome.replyLimit));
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

wxString ByteSizeText(uint64_t bytes) {
    if (bytes >= 1024 * 1024)
        return wxString::Format("%llu MB", static_cast<unsigned long long>(bytes / (1024 * 1024)));
    if (bytes >= 1024)
        return wxString::Format("%llu KB", static_cast<unsigned long long>(bytes / 1024));
    return wxString::Format("%llu bytes", static_cast<unsigned long long>(bytes));
}

wxString TemplateProblemText(const TemplateCheck& check) {
    const wxString most = _(", the most a form template may have.");
    const wxString at = check.line > 0 ? wxString::Format(_(" (line %d)"), check.line) : wxString();
    switch (check.problem) {
    case TemplateProblem::None: return _("is a form template.");
    case TemplateProblem::Unreadable: return wxString::Format(_("cannot be read: %s."), check.detail);
    case TemplateProblem::NotXml: return _("is not a valid XML file.");
    case TemplateProblem::NotResource: return _("is not an XML resource file.");
    case TemplateProblem::NoFormFrame: return _("has no form window (\"Form_frame\").");
    case TemplateProblem::TooLarge: return _("is larger than ") + ByteSizeText(check.limit) + most;
    case TemplateProblem::TooDeep:
        return wxString::Format(_("nests its elements deeper than %llu levels"),
                                static_cast<unsigned long long>(check.limit)) + at + most;
    case TemplateProblem::TooManyObjects:
        return wxString::Format(_("holds more than %llu objects (counting those its object_ref elements "
                                  "repeat)"),
                                static_cast<unsigned long long>(check.limit)) + most;
    case TemplateProblem::TooManyNodes:
        return wxString::Format(_("holds more than %llu XML nodes (elements, texts and comments)"),
                                static_cast<unsigned long long>(check.limit)) + most;
    case TemplateProblem::TagTooLong:
        return _("has a tag longer than ") + ByteSizeText(check.limit) + at + most;
    case TemplateProblem::TextTooLong:
        return _("has a text, comment or CDATA section longer than ") + ByteSizeText(check.limit) + at + most;
    case TemplateProblem::Subclass:
        return wxString::Format(_("asks for a class of its own (subclass=\"%s\")"), check.detail) + at +
               _(", which a form template may not.");
    case TemplateProblem::IdRange:
        return wxString::Format(_("uses the name \"%s\", which a form cannot hold."), check.detail);
    case TemplateProblem::StrayListPart:
        return wxString::Format(_("is damaged: it has a list part (\"%s\") outside a list"), check.detail) + at + ".";
    case TemplateProblem::DocumentType:
        return _("declares a document type (<!DOCTYPE>)") + at + _(", which a form template may not.");
    case TemplateProblem::RefToNothing:
        return wxString::Format(_("refers to an object it does not hold (object_ref ref=\"%s\")"), check.detail) +
               at + ".";
    case TemplateProblem::RefCycle:
        return wxString::Format(_("refers to itself in a circle (object_ref ref=\"%s\")"), check.detail) + at +
               ".";
    case TemplateProblem::Cancelled: return _("was not checked: the check was cancelled.");
    }
    return wxString();
}

wxString TemplateInstallText(TemplateInstall result, const TemplateCheck& check) {
    switch (result) {
    case TemplateInstall::Installed: return _("Transfer completed.");
    case TemplateInstall::NoTemplate: return _("Transfer failed: the server sent no template.");
    case TemplateInstall::Refused:
        return _("Template refused: it ") + TemplateProblemText(check);
    case TemplateInstall::NotMoved: return _("Transfer failed: the template could not be installed.");
    case TemplateInstall::Cancelled: return _("Transfer cancelled.");
    }
    return wxString();
}

wxString TemplateListText(TemplateListState state) {
    switch (state) {
    case TemplateListState::Names: return _("Transfer completed.");
    case TemplateListState::NoNames: return _("The server offers no templates.");
    case TemplateListState::NotAList: return _("Transfer failed: the server's reply is not a list of templates.");
    case TemplateListState::TooLarge:
        return wxString::Format(_("Transfer failed: the list of templates is larger than %s."),
                                ByteSizeText(kMaxTemplateListBytes));
    case TemplateListState::Unreadable: return _("Transfer failed: the list of templates cannot be read.");
    }
    return wxString();
}
