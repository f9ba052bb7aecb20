#pragma once
// The window in which one form is filled in: built from its holder's "Form_frame", with the five
// buttons found by XRC name ("DoneButton", "ClearPageButton", "CancelButton", "SignitureButton",
// "EditSketchButton"). It owns the holder (and so the loaded template) and deletes it when it goes.
#include <wx/frame.h>

#include <memory>

class FormInstanceHandler;

class FormTemplateFrame : public wxFrame {
public:
    // handler: loaded with a template (FormInstanceHandler::LoadTemplate); owned from here on.
    // Not shown: the caller shows it (for a reopened instance after ReadData).
    FormTemplateFrame(wxWindow* parent, FormInstanceHandler* handler);
    ~FormTemplateFrame() override;

    // False when the holder had no "Form_frame" to build from: the window is then an empty
    // frame that the caller should Destroy.
    bool IsBuilt() const { return built; }
    FormInstanceHandler* Handler() const { return handler.get(); }
    bool SignatureCaptured() const { return signatureCaptured; }
    bool SketchCaptured() const { return sketchCaptured; }

    // Companion programs, run from the current folder; their pictures are left there.
    static const char* SignatureProgram() { return "QuorvanSigniture"; }
    static const char* SketchProgram() { return "QuorvanSketch"; }
    static const char* SignaturePicture() { return "tmpsig.gif"; }
    static const char* SketchPicture() { return "tmpsketch.gif"; }

private:
    void OnDone(wxCommandEvent& event);
    void OnClearPage(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnSignature(wxCommandEvent& event);
    void OnEditSketch(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    // Copies a captured picture next to the instance file: <folder>/<name><suffix>. False, after
    // telling the user, when it could not be copied (a picture there before stays whole).
    bool CopyPicture(const wxString& picture, const wxString& name, const wxString& suffix);

    // Goes before the controls (the base class destroys them): it points at them.
    std::unique_ptr<FormInstanceHandler> handler;
    bool signatureCaptured = false;
    bool sketchCaptured = false;
    bool built = false;

    wxDECLARE_EVENT_TABLE();
};

// True when name can be used as an instance file name: not empty, not "." or "..", and without
// a path separator.
bool IsPlainInstanceName(const wxString& name);
