#pragma once
// Shared pieces of the forms tests: fixture paths, forms built from fixtures, and the name prompt
// answered through the toolkit's modal-dialog hook.
#include "tests/support/TestSupport.h"

#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/weakref.h>

class FormTemplateFrame;
class FormInstanceHandler;

// Answers a wxTextEntryDialog (the instance-name prompt) with a text, or dismisses it with Cancel.
template <>
class wxExpectModal<wxTextEntryDialog> : public wxExpectModalBase<wxTextEntryDialog> {
public:
    explicit wxExpectModal(const wxString& value, int id = wxID_OK) : value(value), id(id) {}
protected:
    int OnInvoked(wxTextEntryDialog* dlg) const override {
        if (id == wxID_OK)
            dlg->SetValue(value);
        return id;
    }
    wxString value;
    int id;
};

namespace ftest {

// A message box whose text (whole, or its beginning with AtStart) and caption are checked; answered OK.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
public:
    ExpectMessage(const wxString& text, const wxString& caption) : text(text), caption(caption) {}
    ExpectMessage AtStart() const {
        ExpectMessage e(*this);
        e.prefix = true;
        return e;
    }
protected:
    int OnInvoked(wxMessageDialog* dlg) const override {
        if (prefix)
            EXPECT_TRUE(dlg->GetMessage().StartsWith(text)) << dlg->GetMessage().utf8_string();
        else
            EXPECT_EQ(dlg->GetMessage(), text);
        EXPECT_EQ(dlg->GetCaption(), caption);
        return wxID_OK;
    }
    wxString text;
    wxString caption;
    bool prefix = false;
};

// A question whose whole text and caption are checked, answered with wxYES, wxNO, wxCANCEL or wxOK.
class Answer : public wxExpectModalBase<wxMessageDialog, Answer> {
public:
    Answer(int button, const wxString& text, const wxString& caption) : button(button), text(text), caption(caption) {}
protected:
    int OnInvoked(wxMessageDialog* dlg) const override {
        EXPECT_EQ(dlg->GetMessage(), text);
        EXPECT_EQ(dlg->GetCaption(), caption);
        switch (button) {
        case wxYES: return wxID_YES;
        case wxNO: return wxID_NO;
        case wxCANCEL: return wxID_CANCEL;
        default: return wxID_OK;
        }
    }
    wxString GetDefaultDescription() const override { return "question \"" + text + "\""; }
    int button;
    wxString text;
    wxString caption;
};

wxString Fixture(const wxString& name);      // tests/forms/fixtures/<name>
wxString SampleTemplate(const wxString& name);  // server/templates/<name>

// Loads a fixture into a new holder and builds the form window from it (not shown).
FormTemplateFrame* BuildForm(const wxString& templatePath, const wxString* incompleteDir = nullptr);

// Destroys a window (if still there) and lets the toolkit finish pending deletions.
void Close(FormTemplateFrame* frame);
void FlushIdle();

// Clicks a button of the form by its XRC name, as the user would.
void Click(wxWindow* frame, const char* xrcName);

// Writes a small stand-in companion program into folder: it writes a GIF picture named picture
// (unless exitCode is non-zero) and exits with exitCode.
void WriteCaptureProgram(const wxString& folder, const wxString& program, const wxString& picture, int exitCode);
// Makes the stand-in program of folder leave these bytes as its picture from its next run on.
void SetNextPicture(const wxString& folder, const wxString& program, const std::string& bytes);

} // namespace ftest
