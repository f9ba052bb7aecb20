/*
 * Builds the words the program shows from the results other code reports: transfer outcomes,
 * uploads and submissions, instance checks, stored-password troubles, template checks, template
 * installs and template lists. Transfer failures go through DescribeTransferProblem, which picks a
 * sentence for each error kind and, for most kinds, adds Technical's details. TransferProblemText,
 * TemplateTransferFailureText, UploadFailureText and ConsoleResultText then wrap that pair in
 * their own openings. Template problems go through TemplateProblemText, which cuts the template's
 * names and values before ProblemWords and OverLimitText build a phrase. Several functions return
 * an empty string for outcomes that need no message, such as a moved form, an accepted upload or a
 * password that opened.
 */
#include "core/Messages.h"

#include "core/FormInstanceFile.h"
#include "core/ManagerRules.h"
#include "core/TemplateCheck.h"
#include "core/TemplateCleaning.h"
#include "core/TemplateList.h"
#include "kits/protect/Protect.h"

#include <wx/intl.h>

// The parser's messages are put after a fixed first line as they come; nothing is cut or reworded.
wxString UnparsableFileText(const wxString& parserMessages) {
    return wxString::Format("Couldn't parse the file you chose:\n%s", parserMessages);
}

wxString UnreadableConfigText(const wxString& path, const wxString& reason) {
    return wxString::Format("The configuration file\n%s\ncannot be read: %s.\n\n"
                            "QuorvanForms keeps your settings there and will not replace it. Make the file "
                            "readable for your user account (ask your administrator), or remove it to set "
                            "QuorvanForms up again; then start QuorvanForms again.",
                            path, reason);
}

// The limit goes through ByteSizeText, so it is shown rounded down in binary units: a limit of
// 1048576 reads "1 MB".
wxString OversizeConfigText(const wxString& path, uint64_t limit) {
    return wxString::Format("The configuration file\n%s\ncannot be read: it is larger than %s, more than a "
                            "QuorvanForms configuration ever holds.\n\n"
                            "QuorvanForms will not replace it. Put the right configuration file in its place (ask "
                            "your administrator), or remove it to set QuorvanForms up again; then start QuorvanForms "
                            "again.",
                            path, ByteSizeText(limit));
}

// Gives only the reason clause, path first, ending with "it is not opened."; the caller supplies
// any heading.
wxString OversizeInstanceReason(const wxString& path, uint64_t limit) {
    return wxString::Format("%s is larger than %s, the most a form instance may have; it is not opened.", path,
                            ByteSizeText(limit));
}

namespace {

// "the server at host:port" or "the server" when the address named none.
wxString At(const char* what, const wxString& where) {
    return where.empty() ? wxString::Format("the %s", what) : wxString::Format("the %s at %s", what, where);
}

// The named statuses are matched first, so 504 reads as a timeout before the general rule for 500
// and above. Any other status of 500 or more reads as a server failure, and anything below as a
// refusal: 502 gives "could not handle", while 400 or 302 gives "refused".
wxString StatusSentence(long status) {
    switch (status) {
    case 401: return wxString::Format(_("The server refused the user name or password (status %ld)."), status);
    case 403: return wxString::Format(_("The server refused the request (status %ld)."), status);
    case 404:
    case 410: return wxString::Format(_("The server does not know this address (status %ld)."), status);
    case 407: return wxString::Format(_("The proxy refused the user name or password (status %ld)."), status);
    case 408:
    case 504: return wxString::Format(_("The server did not answer in time (status %ld)."), status);
    case 413: return wxString::Format(_("The server refused the request as too large (status %ld)."), status);
    default: break;
    }
    if (status >= 500)
        return wxString::Format(_("The server could not handle the request (status %ld)."), status);
    return wxString::Format(_("The server refused the request (status %ld)."), status);
}

// The kit's words and libcurl's, for whoever has to look into it.
wxString Technical(const wxHTTPOutcome& o) {
    // When there is no detail, or it equals the kit's text, the kit's text stands alone. When the
    // kit's text already ends with the detail, adding it again would repeat it, so the kit's text
    // is returned as is. Otherwise the two are joined, as in "Timeout: Operation timed out after
    // 30000 ms".
    const wxString kit = o.Text();
    if (o.detail.empty() || o.detail == kit)
        return kit;
    return kit.EndsWith(o.detail) ? kit : kit + ": " + o.detail;
}

} // namespace

// Returns a sentence and, where the flag stays true, Technical's details. The kinds
// None-but-not-succeeded, HttpStatus, ReadFailed and TooLarge leave details empty, because their
// sentence already carries the status, file or limit. Cancelled returns at once with no details.
TransferProblem DescribeTransferProblem(const wxHTTPOutcome& o) {
    wxString sentence;
    bool details = true;
    switch (o.error) {
    // Only error None with succeeded set gives the empty problem. None without success gives a
    // generic sentence, because the kit reported no error kind to name.
    case wxHTTPError::None:
        if (o.succeeded)
            return TransferProblem();
        sentence = _("The transfer did not complete.");
        details = false;
        break;
    case wxHTTPError::Cancelled:
        return {_("The transfer was cancelled."), wxString()};
    case wxHTTPError::BadAddress:
        sentence = _("The server address is not valid.");
        break;
    case wxHTTPError::HostNotFound:
        sentence = wxString::Format(_("The server %s could not be found; check the network connection."), o.server);
        break;
    case wxHTTPError::ProxyNotFound:
        // An empty proxy, or one starting with ":" (a port with no host), reads as no host set.
        // Otherwise the proxy is taken as host:port and the host is what stands before the last
        // colon: "cache:3128" gives "cache".
        sentence = o.proxy.empty() || o.proxy.StartsWith(":")
                       ? wxString(_("No proxy host is set; check the proxy settings."))
                       : wxString::Format(_("The proxy %s could not be found; check the proxy settings."),
                                          o.proxy.BeforeLast(':'));
        break;
    case wxHTTPError::ConnectFailed:
        // At falls back to "the server" when o.server is empty, so the sentence never shows an
        // empty address.
        sentence = wxString::Format(_("Could not connect to %s."), At("server", o.server));
        break;
    case wxHTTPError::ProxyRefused:
        sentence = wxString::Format(_("Could not connect to %s; check the proxy settings."), At("proxy", o.proxy));
        break;
    case wxHTTPError::SendFailed:
        sentence = _("The connection to the server broke while the request was being sent.");
        break;
    case wxHTTPError::TimedOut:
        sentence = _("The server did not answer in time.");
        break;
    case wxHTTPError::HttpStatus:
        // The status number is already in StatusSentence's words, so the kit's details are left
        // out.
        sentence = StatusSentence(o.status);
        details = false;
        break;
    case wxHTTPError::BadStatusLine:
        sentence = _("The server's answer could not be understood.");
        break;
    case wxHTTPError::BodyNotSent:
        // Even when the server answered before the body was fully sent, its status is still shown.
        sentence = wxString::Format(_("The server answered (status %ld) before it had received everything that "
                                      "was sent."),
                                    o.status);
        break;
    case wxHTTPError::ReplyCut:
        sentence = _("The connection to the server broke before its whole answer had come.");
        break;
    case wxHTTPError::ReadFailed:
        // There are three levels of wording. With no detail the sentence is generic. With a
        // detail, the detail is shown as the file's name. When fileProblem is also set, it is
        // added as the reason the file could not be sent.
        if (o.detail.empty())
            sentence = _("A file to be sent could not be read.");
        else if (o.fileProblem.empty())
            sentence = wxString::Format(_("The file %s could not be read."), o.detail);
        else
            sentence = wxString::Format(_("The file %s could not be sent: %s."),
                                        o.detail, o.fileProblem);
        details = false;
        break;
    case wxHTTPError::WriteFailed:
        sentence = _("The server's answer could not be stored on this computer.");
        break;
    case wxHTTPError::TooLarge:
        // The limit shown is o.replyLimit, the limit of this request, formatted by ByteSizeText.
        sentence = wxString::Format(_("The server's answer is larger than %s, more than this request takes; "
                                      "nothing was stored."),
                                    ByteSizeText(o.replyLimit));
        details = false;
        break;
    case wxHTTPError::InitFailed:
        sentence = _("The transfer could not be set up.");
        break;
    case wxHTTPError::Other:
        sentence = _("The transfer failed.");
        break;
    }
    // Every case that breaks out of the switch ends here; details are added only when the case
    // left the flag true.
    return {sentence, details ? Technical(o) : wxString()};
}

wxString TransferProblemText(const wxHTTPOutcome& outcome) {
    const TransferProblem p = DescribeTransferProblem(outcome);
    // With no details the sentence stands alone; otherwise " Details: " joins the two parts into
    // one line.
    return p.details.empty() ? p.words : p.words + _(" Details: ") + p.details;
}

wxString TemplateTransferFailureText(const wxHTTPOutcome& outcome) {
    // Cancellation is checked before any error, so a cancelled transfer never gets the "Transfer
    // failed." opening.
    if (outcome.cancelled)
        return _("Transfer cancelled.");
    return _("Transfer failed. ") + TransferProblemText(outcome);
}

// An upload that UploadAccepted takes gives an empty text. A cancelled upload replaces the
// described words. When the kit reported no error or only a write failure, the status decides the
// words instead: 0 means it is not known whether the server took the form, and anything outside
// 200 to 299 means it did not. For example, error None with status 302 gives "The server did not
// take the form (status 302)."; a 2xx status keeps the described words.
wxString UploadFailureText(const wxHTTPOutcome& outcome, bool formStays) {
    if (UploadAccepted(outcome))
        return wxString();
    TransferProblem p = DescribeTransferProblem(outcome);
    if (outcome.cancelled) {
        p = {"The upload was cancelled.", wxString()};
    } else if (outcome.error == wxHTTPError::None || outcome.error == wxHTTPError::WriteFailed) {
        // A reply the kit took, but not one that says the server holds the form.
        if (outcome.status == 0)
            p.words = "The server's answer had no status, so it is not known whether it took the form.";
        else if (outcome.status < 200 || outcome.status >= 300)
            p.words = wxString::Format("The server did not take the form (status %ld).", outcome.status);
    }
    // A cancelled upload's words stand without the "The upload failed." opening.
    wxString text = outcome.cancelled ? p.words : "The upload failed. " + p.words;
    // The line about the form staying comes before the details, and the details are set off by a
    // blank line.
    if (formStays)
        text += "\nThe form stays among the incomplete forms.";
    if (!p.details.empty())
        text += "\n\nDetails: " + p.details;
    return text;
}

// Moved needs no message and gives an empty text. For Failed, why is set between ": " and ".", so
// it should be a clause without its own final full stop.
wxString SubmittedFormText(FormSubmission::Completed completed, const wxString& why) {
    switch (completed) {
    case FormSubmission::Completed::Moved: return wxString();
    case FormSubmission::Completed::NewerWaits:
        return "The form was sent and is now among the submitted forms. A newer version of it was saved while it "
               "was being sent; that version stays among the incomplete forms.";
    case FormSubmission::Completed::ChangedMeanwhile:
        return "The form was sent, but it was changed while it was being sent, so the server may not have what is "
               "in it now. It stays among the incomplete forms; please send it again.";
    case FormSubmission::Completed::Failed:
        return "The form was uploaded, but could not be moved to the submitted forms: " + why +
               ".\nIt stays among the incomplete forms.";
    }
    // Reached only for a value outside the named enumerators, which gives an empty text.
    return wxString();
}

// Instance gives an empty text. Every other check gives its own sentence followed by the same
// closing about nothing being sent. detail is used only for Unreadable, and TooLarge always names
// kMaxInstanceBytes.
wxString NotAFormInstanceText(InstanceFileCheck check, const wxString& path, const wxString& detail) {
    wxString what;
    switch (check) {
    case InstanceFileCheck::Instance: return wxString();
    case InstanceFileCheck::Missing: what = wxString::Format("There is no file \"%s\".", path); break;
    case InstanceFileCheck::NotAFile: what = wxString::Format("\"%s\" is not a file.", path); break;
    case InstanceFileCheck::NotNamedI:
        what = wxString::Format("\"%s\" is not a form instance: its name does not end in \".i\".", path);
        break;
    case InstanceFileCheck::TooLarge:
        what = wxString::Format("\"%s\" is not a form instance: it is larger than %s, the most a form instance "
                                "may have.",
                                path, ByteSizeText(kMaxInstanceBytes));
        break;
    case InstanceFileCheck::Unreadable:
        what = wxString::Format("The file \"%s\" cannot be read: %s.", path, detail);
        break;
    case InstanceFileCheck::NotAnInstance:
        what = wxString::Format("\"%s\" is not a form instance: it holds no form's details.", path);
        break;
    }
    return what + "\nNothing was sent. Please choose a form instance (a file ending in \".i\", as Done saves "
                  "them).";
}

// When inIncomplete is set, a second line explains that the form stays among the incomplete forms
// and that only Submit files it among the submitted forms.
wxString UploadTakenText(const wxString& fileName, bool inIncomplete) {
    wxString text = wxString::Format("The server took the form \"%s\".", fileName);
    if (inIncomplete)
        text += "\nIt stays among the incomplete forms; to file it among the submitted forms, use Submit in the "
                "forms manager (which sends it again).";
    return text;
}

wxString SavedElsewhereText(const wxString& instanceName) {
    return wxString::Format("%s was saved elsewhere since you opened it. Replace it?", instanceName);
}

wxString SubmissionNotPreparedText(const wxString& why) {
    // why is placed in parentheses in the middle of the sentence, so it should carry no final full
    // stop.
    return "The form was not sent: it could not be prepared for the submitted forms (" + why +
           "). Make room on the disk or check that the forms folders can be written, then send it again.";
}

wxString UploadFileRefusedText(const wxString& why) {
    // why is followed by ". Only regular files are sent", so it should be a clause without its own
    // full stop, such as the one Prepare reports for Refused.
    return "The form was not sent: " + why +
           ". Only regular files are sent: put the file itself in its place, or remove it, then send the form again.";
}

// Success is checked before cancellation, so an outcome marked both succeeded and cancelled reads
// "Request completed.".
wxString ConsoleResultText(const wxHTTPOutcome& outcome) {
    if (outcome.succeeded)
        return "Request completed.";
    if (outcome.cancelled)
        return "Request cancelled.";
    return "Request failed. " + TransferProblemText(outcome);
}

// Each status builds a why clause without a final full stop, and the closing adds ". Please enter
// ...". NoKey with an empty keyFile means there was no key folder at all, so no key file can be
// named. For UnsafeKey, trouble opens the clause. Clear and Opened need no message and give an
// empty text.
wxString UnreadablePasswordText(protect::Status status, const wxString& keyFile, const wxString& trouble) {
    wxString why;
    switch (status) {
    case protect::Status::NoKey:
        why = keyFile.empty() ? wxString("this user has no folder for the key that protects it")
                              : wxString::Format("the key file %s that protects it is missing", keyFile);
        break;
    case protect::Status::DamagedKey:
        why = wxString::Format("the key file %s is damaged or cannot be read. Remove that file (a new key is then "
                               "made)",
                               keyFile);
        break;
    case protect::Status::WrongKey:
        why = wxString::Format("it does not open with the key in %s (the key was replaced, or the stored value "
                               "is damaged)",
                               keyFile);
        break;
    case protect::Status::UnsafeKey:
        why = trouble + ", so another user may have read or replaced the key, and it is not used. If the folder "
                        "and the key file are yours, make them private to you (chmod 700 on the folder, chmod 600 on "
                        "the key file) and start QuorvanForms again; otherwise remove the key file (a new key is "
                        "then made)";
        break;
    case protect::Status::Clear:
    case protect::Status::Opened: return wxString();
    }
    return "The stored proxy password cannot be read: " + why +
           ". Please enter the proxy password again in the settings.";
}

// Returns a lower-case clause with no final full stop, meant to follow a caller's own words.
// Damaged and Unreadable share one text, as do Missing and NotMade. trouble is used only for
// Unsafe, and keyFile only for the kinds that name the file.
wxString PasswordNotStoredText(protect::KeyProblem problem, const wxString& keyFile, const wxString& trouble) {
    switch (problem) {
    case protect::KeyProblem::None: return wxString();
    case protect::KeyProblem::NoFolder:
        return "the proxy password cannot be stored protected: this user has no folder for its key (neither "
               "XDG_CONFIG_HOME nor HOME is set)";
    case protect::KeyProblem::Damaged:
    case protect::KeyProblem::Unreadable:
        return wxString::Format("the proxy password cannot be stored protected: the key file %s is damaged or "
                                "cannot be read. Remove that file (a new key is then made) and save again",
                                keyFile);
    case protect::KeyProblem::Missing:
    case protect::KeyProblem::NotMade:
        return wxString::Format("the proxy password cannot be stored protected: the key file %s could not be "
                                "made",
                                keyFile);
    case protect::KeyProblem::Unsafe:
        return "the proxy password cannot be stored protected: " + trouble +
               ", so the key is not used. Make the folder and the key file private to you (chmod 700 on the "
               "folder, chmod 600 on the key file), or remove a key file that is not yours, and save again";
    }
    return wxString();
}

// Binary units, always rounded down: 1023 gives "1023 bytes", 1536 gives "1 KB", and 5,000,000
// gives "4 MB" (5,000,000 / 1,048,576 is 4.77). 1024 * 1024 is computed as an int, which it fits.
wxString ByteSizeText(uint64_t bytes) {
    if (bytes >= 1024 * 1024)
        return wxString::Format("%llu MB", static_cast<unsigned long long>(bytes / (1024 * 1024)));
    if (bytes >= 1024)
        return wxString::Format("%llu KB", static_cast<unsigned long long>(bytes / 1024));
    return wxString::Format("%llu bytes", static_cast<unsigned long long>(bytes));
}

namespace {

// "a "wxSlider"", or "the resource" / "an object_ref" for the elements that are no class.
wxString OwnerText(const wxString& owner) {
    // The resource element and object_ref elements have no class, so they get their own words; any
    // other owner is shown as a quoted class name.
    if (owner == "resource")
        return _("the resource");
    if (owner == "object_ref")
        return _("an object_ref");
    return wxString::Format(_("a \"%s\""), owner);
}

// Inserts a comma every three digits, counting from the right. Going from right to left keeps the
// earlier positions valid after each insertion, and stopping at position 0 avoids a leading comma.
// For 1234567 (7 digits), a comma goes in at 4, then at 1, giving "1,234,567"; "123" gets none.
wxString Count(uint64_t n) {
    wxString digits = wxString::Format("%llu", static_cast<unsigned long long>(n));
    for (int at = static_cast<int>(digits.length()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

// The limit problems, without the line and the closing words.
wxString OverLimitText(const TemplateCheck& check) {
    // n is the limit with thousands commas. PictureBytes shows the limit as a byte size instead,
    // and PictureSide uses the same n for both width and height.
    const wxString of = OwnerText(check.owner);
    const wxString n = Count(check.limit);
    switch (check.measure) {
    case TemplateMeasure::Value:
        return wxString::Format(_("sets the property \"%s\" of %s above %s"), check.detail, of, n);
    case TemplateMeasure::Characters:
        return wxString::Format(_("gives %s a \"%s\" longer than %s characters"), of, check.detail, n);
    case TemplateMeasure::LineCharacters:
        return wxString::Format(_("gives %s a \"%s\" with a line longer than %s characters"), of, check.detail, n);
    case TemplateMeasure::Entries:
        return wxString::Format(_("gives %s more than %s entries in \"%s\""), of, n, check.detail);
    case TemplateMeasure::Ticks:
        return wxString::Format(_("asks %s for more than %s ticks (\"%s\")"), of, n, check.detail);
    case TemplateMeasure::HtmlDepth:
        return wxString::Format(_("nests the tags of the HTML text of %s deeper than %s levels"), of, n);
    case TemplateMeasure::HtmlNumber:
        return wxString::Format(_("sets <%s> in the HTML text of %s above %s"), check.detail, of, n);
    case TemplateMeasure::HtmlCells:
        return wxString::Format(_("asks in the HTML text of %s for tables of more than %s cells"), of, n);
    case TemplateMeasure::PictureBytes:
        return wxString::Format(_("names the picture \"%s\", larger than %s"), check.detail, ByteSizeText(check.limit));
    case TemplateMeasure::PictureSide:
        return wxString::Format(_("names the picture \"%s\", larger than %s x %s pixels"), check.detail, n, n);
    case TemplateMeasure::PictureFrames:
        return wxString::Format(_("names the picture \"%s\", of more than %s frames or icons"), check.detail, n);
    case TemplateMeasure::PicturePixels:
        return wxString::Format(_("names pictures of more than %s pixels in all (counting those its object_ref "
                                  "elements repeat)"),
                                n);
    case TemplateMeasure::FormCharacters:
        return wxString::Format(_("holds texts of more than %s characters in all (counting those its object_ref "
                                  "elements repeat)"),
                                n);
    case TemplateMeasure::FormEntries:
        return wxString::Format(_("holds lists of more than %s entries in all (counting those its object_ref "
                                  "elements repeat)"),
                                n);
    }
    // Reached only for a measure outside the named enumerators.
    return wxString();
}

// The words of a problem, its names and values as they are.
wxString ProblemWords(const TemplateCheck& check) {
    // Each phrase starts with a verb, so it can follow a subject such as "it". at is " (line N)"
    // only when the check knows a line above 0. most closes the phrases that name a limit.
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
    case TemplateProblem::FileOutside:
        return wxString::Format(_("names a file outside the templates folder (\"%s\")"), check.detail) + at +
               _(", which a form template may not.");
    case TemplateProblem::ClassNotAllowed:
        if (check.detail.empty())
            return _("holds an object without a class") + at + _(", which a form template may not.");
        return wxString::Format(_("asks for an object of the class \"%s\""), check.detail) + at +
               _(", which a form template may not use.");
    case TemplateProblem::PropertyNotAllowed:
        return wxString::Format(_("gives %s the property \"%s\""), OwnerText(check.owner), check.detail) + at +
               _(", which a form template may not use.");
    case TemplateProblem::HtmlNotAllowed:
        // A detail containing a space is called an attribute, and any other detail a tag.
        return wxString::Format(_("has in the HTML text of %s the %s <%s>"), OwnerText(check.owner),
                                check.detail.Contains(" ") ? _("attribute") : _("tag"), check.detail) +
               at + _(", which a form template may not use.");
    case TemplateProblem::HtmlUnclosed:
        return wxString::Format(_("does not close the tag <%s> in its place in the HTML text of %s"), check.detail,
                                OwnerText(check.owner)) +
               at + _(", as a form template must.");
    case TemplateProblem::BadValue:
        return wxString::Format(_("gives the property \"%s\" of %s the value \"%s\""), check.detail,
                                OwnerText(check.owner), check.value) +
               at + _(", which it cannot take.");
    case TemplateProblem::OverLimit: return OverLimitText(check) + at + most;
    case TemplateProblem::PictureMissing:
        return wxString::Format(_("names the picture \"%s\", which is not in the templates folder"), check.detail) +
               at + ".";
    case TemplateProblem::PictureNotFile:
        return wxString::Format(_("names the picture \"%s\", which is not a regular file"), check.detail) + at + ".";
    case TemplateProblem::PictureKind:
        return wxString::Format(_("names the picture \"%s\", which is no PNG, GIF, JPEG, BMP or ICO picture that "
                                  "can be read"),
                                check.detail) +
               at + ".";
    case TemplateProblem::Cancelled: return _("was not checked: the check was cancelled.");
    }
    // Reached only for a problem outside the named enumerators.
    return wxString();
}

// A name or value of a template as a message shows it: its first 40 characters.
wxString Shown(const wxString& text) { return text.length() <= 40 ? text : text.Left(40) + "..."; }

} // namespace

wxString TemplateProblemText(const TemplateCheck& check) {
    // Unreadable keeps its detail whole, because that detail is the system's reason for the
    // failure.
    if (check.problem == TemplateProblem::Unreadable)
        return ProblemWords(check);  // the system's reason
    // The names and values come from the template and may run to kilobytes: a message shows their start.
    TemplateCheck shown = check;
    // Each of detail, owner and value is cut to its first 40 characters plus "..." when it is
    // longer: a name of 100 characters is shown as 43. The short owners "resource" and
    // "object_ref" pass through unchanged, so OwnerText still recognises them.
    shown.detail = Shown(check.detail);
    shown.owner = Shown(check.owner);
    shown.value = Shown(check.value);
    return ProblemWords(shown);
}

wxString TemplateInstallText(TemplateInstall result, const TemplateCheck& check) {
    // Refused sets "Template refused: it " before TemplateProblemText's verb phrase. check is read
    // only for Refused.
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

// TooLarge always names kMaxTemplateListBytes, formatted by ByteSizeText.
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
