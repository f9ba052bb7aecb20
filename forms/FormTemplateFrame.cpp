#include "forms/FormTemplateFrame.h"

#include "core/FormFiles.h"
#include "core/FormPictures.h"
#include "core/Messages.h"
#include "core/Paths.h"
#include "forms/FormInstanceHandler.h"

#include <wx/bookctrl.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/textdlg.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>

wxBEGIN_EVENT_TABLE(FormTemplateFrame, wxFrame)
    EVT_BUTTON(XRCID("DoneButton"), FormTemplateFrame::OnDone)
    EVT_BUTTON(XRCID("ClearPageButton"), FormTemplateFrame::OnClearPage)
    EVT_BUTTON(XRCID("CancelButton"), FormTemplateFrame::OnCancel)
    EVT_BUTTON(XRCID("SignitureButton"), FormTemplateFrame::OnSignature)
    EVT_BUTTON(XRCID("EditSketchButton"), FormTemplateFrame::OnEditSketch)
    EVT_CLOSE(FormTemplateFrame::OnClose)
    EVT_SIZE(FormTemplateFrame::OnSize)
    EVT_IDLE(FormTemplateFrame::OnIdle)
wxEND_EVENT_TABLE()

namespace {

// Companion programs are looked for and run in the current folder only.
wxString InCurrentFolder(const char* program) { return wxString(".") + PathSep() + program; }

void HideWhenMissing(wxWindow* frame, const char* program, const char* button) {
    if (wxFileExists(program))
        return;
    if (wxWindow* w = frame->FindWindow(XRCID(button)))
        w->Show(false);
}

long RunSync(const char* program) {
    const wxString path = InCurrentFolder(program);
    const wxScopedCharBuffer buf = path.fn_str();
    const char* argv[] = {buf.data(), nullptr};
    return wxExecute(const_cast<char**>(argv), wxEXEC_SYNC);
}

// The instance name of an instance file: its file name without ".i".
wxString InstanceNameOf(const wxString& path) {
    wxString name = wxFileName(path).GetFullName();
    if (name.EndsWith(".i"))
        name.RemoveLast(2);
    return name;
}

const char* KindWord(PictureKind kind) { return kind == PictureKind::SIGNATURE ? "signature" : "sketch"; }

// True when own (a file this window read or wrote, "" for none) is path, by name or as the same file.
bool IsFile(const wxString& own, const wxString& path) {
    return !own.empty() && (own == path || IsSameFile(own, path));
}

} // namespace

FormTemplateFrame::FormTemplateFrame(wxWindow* parent, FormInstanceHandler* handler)
    : handler(handler), pictures(std::make_unique<FormPictures>()) {
    built = handler && handler->HasTemplate() && handler->LoadFrame(this, parent, "Form_frame");
    if (!built) {
        // Keep a valid (empty) window so the caller can destroy it the usual way.
        if (!GetHandle())
            Create(parent, wxID_ANY, wxString());
        return;
    }
    HideWhenMissing(this, SignatureProgram(), "SignitureButton");
    HideWhenMissing(this, SketchProgram(), "EditSketchButton");
    DoLayout();
    // The toolkit sizes a notebook's pages only when it first shows them; until then they keep the
    // size their content's first layout left, too small for a scrolled page's scroll bar.
    if (auto* pages = dynamic_cast<wxBookCtrlBase*>(FindWindow(XRCID("Form_notebook"))))
        for (size_t p = 0; p < pages->GetPageCount(); ++p)
            pages->GetPage(p)->SetSize(pages->GetClientSize());
    handler->SetFrame(this);
    handler->BuildFieldTable();
    MarkUnchanged();
}

FormTemplateFrame::~FormTemplateFrame() = default;

namespace {

// A scrolled area of a template needs no room for all it holds, but some: its scroll bar and a few
// fields. Shrunk below that, GTK's scroll bar would be asked to fit into less than nothing.
constexpr int kScrolledLeast = 96;

void GiveScrolledAreasRoom(wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren()) {
        if (child->IsTopLevel())
            continue;
        auto* scrolled = dynamic_cast<wxScrollHelper*>(child);
        if (scrolled && !dynamic_cast<wxControl*>(child)) {
            int unitX = 0, unitY = 0;
            scrolled->GetScrollPixelsPerUnit(&unitX, &unitY);
            const wxSize content = child->GetSizer() ? child->GetSizer()->GetMinSize() : child->GetSize();
            wxSize least = child->GetMinSize();
            if (unitX > 0 && least.x < 0)
                least.x = std::min(kScrolledLeast, content.x);
            if (unitY > 0 && least.y < 0)
                least.y = std::min(kScrolledLeast, content.y);
            child->SetMinSize(least);
        }
        GiveScrolledAreasRoom(child);
    }
}

} // namespace

void FormTemplateFrame::DoLayout() {
    GiveScrolledAreasRoom(this);
    // A template's frame holds one panel, which the frame fills by itself; as the item of a sizer it
    // also gives the window its least size, the content's. A frame whose controls stand at fixed
    // places keeps the size the template gave it as its least.
    if (!GetSizer()) {
        wxWindow* only = nullptr;
        int count = 0;
        for (wxWindow* child : GetChildren())
            if (!child->IsTopLevel() && child != GetStatusBar() && child != GetToolBar()) {
                only = child;
                ++count;
            }
        if (count == 1) {
            auto* sizer = new wxBoxSizer(wxVERTICAL);
            sizer->Add(only, 1, wxEXPAND, 0);
            SetSizer(sizer);
        }
    }
    // Opens at the template's size, never smaller than the content: Done, Cancel and Clear Page
    // stay whole however far the user shrinks the window.
    fit = std::make_unique<winfit::ClientFit>(this, GetSize());
    fit->Fit();
}

void FormTemplateFrame::OnSize(wxSizeEvent& event) {
    if (fit)
        fit->OnSize(event);
    else
        event.Skip();
}

void FormTemplateFrame::OnIdle(wxIdleEvent& event) {
    if (fit)
        fit->OnIdle(event);
    else
        event.Skip();
}

bool FormTemplateFrame::SignatureCaptured() const { return pictures->Has(PictureKind::SIGNATURE); }
bool FormTemplateFrame::SketchCaptured() const { return pictures->Has(PictureKind::SKETCH); }

bool FormTemplateFrame::SetOpenedInstance(const wxString& path, const FileStamp& stamp, wxString* why) {
    openedInstance = path;
    openedStamp = stamp;
    return pictures->TakeFrom(path, why);
}

wxString FormTemplateFrame::DisplayName() const {
    if (!savedInstance.empty())
        return InstanceNameOf(savedInstance);
    if (!openedInstance.empty())
        return InstanceNameOf(openedInstance);
    return handler ? handler->record.formName : wxString();
}

void FormTemplateFrame::MarkUnchanged() {
    unchangedEntries = handler ? handler->CurrentEntries() : std::vector<wxString>();
    unchangedPictures = pictures->Changes();
}

bool FormTemplateFrame::HasUnsavedEntries() const {
    return built && (pictures->Changes() != unchangedPictures || handler->CurrentEntries() != unchangedEntries);
}

bool FormTemplateFrame::IsOn(const wxString& path) const {
    return IsFile(savedInstance.empty() ? openedInstance : savedInstance, path);
}

bool FormTemplateFrame::IsOwnFile(const wxString& path) const {
    return IsFile(openedInstance, path) || IsFile(savedInstance, path);
}

bool FormTemplateFrame::SavedElsewhere(const wxString& path) const {
    const FileStamp now = StampOf(path);
    if (!now.exists)
        return false;  // gone meanwhile: saving replaces nobody's version
    if (IsFile(savedInstance, path))
        return now != savedStamp;
    if (IsFile(openedInstance, path))
        return now != openedStamp;
    return false;
}

wxString FormTemplateFrame::AskInstanceName(bool* replacing) {
    const wxString* folder = handler->BasePath();
    // A reopened form offers its own name, so that Return saves it where it came from.
    wxString offer = savedInstance.empty() && openedInstance.empty() ? wxString("NO NAME") : DisplayName();
    for (;;) {
        wxTextEntryDialog prompt(this, "Enter a name for this form instance", "Input text", offer);
        if (prompt.ShowModal() != wxID_OK)
            return wxString();
        const wxString name = prompt.GetValue();
        if (name.empty()) {
            wxMessageBox("Please enter a name for this form instance.", "Message", wxOK | wxCENTRE, this);
            return wxString();
        }
        if (!IsPlainInstanceName(name)) {
            wxMessageBox(wxString::Format("\"%s\" cannot be used as a form instance name: it must not contain "
                                          "\"%s\" and must not be \".\" or \"..\".",
                                          name, PathSep()),
                         "Error", wxOK | wxCENTRE, this);
            return wxString();
        }
        const wxString target = folder ? JoinPath(*folder, name + ".i") : wxString();
        *replacing = folder && !IsOwnFile(target);
        if (*replacing && wxFileName::Exists(target) &&
            wxMessageBox(wxString::Format("A form named %s exists. Replace it?", name), "Confirm",
                         wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION | wxCENTRE, this) != wxYES) {
            offer = name;
            continue;
        }
        // Its own file, saved meanwhile by another program (another QuorvanForms on the same forms):
        // that version is not replaced without a word.
        if (!*replacing && folder && SavedElsewhere(target) &&
            wxMessageBox(SavedElsewhereText(name), "Confirm", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION | wxCENTRE,
                         this) != wxYES) {
            offer = name;
            continue;
        }
        return name;
    }
}

void FormTemplateFrame::OnDone(wxCommandEvent&) {
    if (!handler)
        return;
    bool replacing = false;
    const wxString name = AskInstanceName(&replacing);
    if (name.empty())
        return;
    handler->SetInstanceName(name);
    // Tells the user itself why not; no picture is copied for a form that was not written.
    if (!handler->SaveInstance(name))
        return;
    const wxString* folder = handler->BasePath();
    const wxString path = JoinPath(*folder, name + ".i");
    savedInstance = path;
    savedStamp = StampOf(path);
    wxString why;
    // Pictures of a replaced form that this one does not have would otherwise be sent with it.
    const bool picturesSaved = pictures->SaveAs(*folder, name, replacing, &why);
    if (onSaved)
        onSaved(path);
    if (!picturesSaved) {
        // The instance is saved; the window stays so that Done can be tried again.
        wxMessageBox(wxString::Format("The form was saved as \"%s\", but its pictures could not be saved:\n%s",
                                      path, why),
                     "Error", wxOK | wxCENTRE, this);
        return;
    }
    Destroy();
}

void FormTemplateFrame::OnClearPage(wxCommandEvent&) {
    if (!handler)
        return;
    // The page on show: the notebook's pages are the form's pages, in the same order.
    auto* notebook = dynamic_cast<wxBookCtrlBase*>(FindWindow(XRCID("Form_notebook")));
    const int page = notebook ? notebook->GetSelection() : wxNOT_FOUND;
    if (page != wxNOT_FOUND)
        handler->ClearPage(page);
}

void FormTemplateFrame::OnCancel(wxCommandEvent&) { Destroy(); }

void FormTemplateFrame::Capture(const char* program, const char* picture, PictureKind kind) {
    {
        // A picture left by an earlier run (of this form or another) is never taken for this one.
        wxLogNull quiet;
        if (wxFileExists(picture))
            wxRemoveFile(picture);
    }
    if (RunSync(program) != 0)
        return;
    wxString why;
    if (!pictures->Take(kind, picture, &why))
        wxMessageBox(wxString::Format("The %s could not be taken from \"%s\": %s\nThe form keeps the %s it had.",
                                      KindWord(kind), picture, why, KindWord(kind)),
                     "Error", wxOK | wxCENTRE, this);
}

void FormTemplateFrame::OnSignature(wxCommandEvent&) {
    Capture(SignatureProgram(), SignaturePicture(), PictureKind::SIGNATURE);
}

void FormTemplateFrame::OnEditSketch(wxCommandEvent&) {
    Capture(SketchProgram(), SketchPicture(), PictureKind::SKETCH);
}

void FormTemplateFrame::OnClose(wxCloseEvent& event) {
    if (event.CanVeto() && HasUnsavedEntries() && !ConfirmDiscardEntries(this, DisplayName())) {
        event.Veto();
        return;
    }
    Destroy();
}

bool ConfirmDiscardEntries(wxWindow* parent, const wxString& formNames) {
    return wxMessageBox(wxString::Format("Discard the entries of %s?", formNames), "Confirm",
                        wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION | wxCENTRE, parent) == wxYES;
}
