#include "forms/FormTemplateFrame.h"

#include "core/FormInstanceFile.h"
#include "core/Paths.h"
#include "forms/FormInstanceHandler.h"

#include <wx/filefn.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

wxBEGIN_EVENT_TABLE(FormTemplateFrame, wxFrame)
    EVT_BUTTON(XRCID("DoneButton"), FormTemplateFrame::OnDone)
    EVT_BUTTON(XRCID("ClearPageButton"), FormTemplateFrame::OnClearPage)
    EVT_BUTTON(XRCID("CancelButton"), FormTemplateFrame::OnCancel)
    EVT_BUTTON(XRCID("SignitureButton"), FormTemplateFrame::OnSignature)
    EVT_BUTTON(XRCID("EditSketchButton"), FormTemplateFrame::OnEditSketch)
    EVT_CLOSE(FormTemplateFrame::OnClose)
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

} // namespace

bool IsPlainInstanceName(const wxString& name) {
    return !name.empty() && name != "." && name != ".." && name.find(PathSep()) == wxString::npos;
}

FormTemplateFrame::FormTemplateFrame(wxWindow* parent, FormInstanceHandler* handler) : handler(handler) {
    built = handler && handler->HasTemplate() && handler->LoadFrame(this, parent, "Form_frame");
    if (!built) {
        // Keep a valid (empty) window so the caller can destroy it the usual way.
        if (!GetHandle())
            Create(parent, wxID_ANY, wxString());
        return;
    }
    HideWhenMissing(this, SignatureProgram(), "SignitureButton");
    HideWhenMissing(this, SketchProgram(), "EditSketchButton");
    Layout();
    handler->SetFrame(this);
    handler->BuildFieldTable();
}

FormTemplateFrame::~FormTemplateFrame() = default;

void FormTemplateFrame::OnDone(wxCommandEvent&) {
    if (!handler)
        return;
    wxTextEntryDialog prompt(this, "Enter a name for this form instance", "Input text", "NO NAME");
    if (prompt.ShowModal() != wxID_OK)
        return;
    const wxString name = prompt.GetValue();
    if (name.empty()) {
        wxMessageBox("Please enter a name for this form instance.", "Message", wxOK | wxCENTRE, this);
        return;
    }
    if (!IsPlainInstanceName(name)) {
        wxMessageBox(wxString::Format("\"%s\" cannot be used as a form instance name: it must not contain "
                                      "\"%s\" and must not be \".\" or \"..\".",
                                      name, PathSep()),
                     "Error", wxOK | wxCENTRE, this);
        return;
    }
    handler->SetInstanceName(name);
    const bool saved = handler->SaveInstance(name);
    bool copied = true;
    if (signatureCaptured)
        copied = CopyPicture(SignaturePicture(), name, "_sig.gif") && copied;
    if (sketchCaptured)
        copied = CopyPicture(SketchPicture(), name, "_sketch.gif") && copied;
    // A picture that did not reach the folder keeps the window open, so Done can be tried again.
    if (saved && copied)
        Destroy();
}

// Next to the instance file, where the upload looks for the pictures.
bool FormTemplateFrame::CopyPicture(const wxString& picture, const wxString& name, const wxString& suffix) {
    const wxString* folder = handler->BasePath();
    if (!folder)
        return true;
    const wxString target = JoinPath(*folder, name + suffix);
    wxString why;
    if (CopyFileWhole(picture, target, &why))
        return true;
    wxMessageBox(wxString::Format("The picture could not be saved as \"%s\":\n%s", target, why), "Error",
                 wxOK | wxCENTRE, this);
    return false;
}

void FormTemplateFrame::OnClearPage(wxCommandEvent&) {
    if (handler)
        handler->ClearPage(0);
}

void FormTemplateFrame::OnCancel(wxCommandEvent&) { Destroy(); }

void FormTemplateFrame::OnSignature(wxCommandEvent&) { signatureCaptured = RunSync(SignatureProgram()) == 0; }

void FormTemplateFrame::OnEditSketch(wxCommandEvent&) {
    if (RunSync(SketchProgram()) == 0)
        sketchCaptured = true;
}

void FormTemplateFrame::OnClose(wxCloseEvent&) { Destroy(); }
