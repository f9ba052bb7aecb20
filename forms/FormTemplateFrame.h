#pragma once
// The window in which one form is filled in: built from its holder's "Form_frame", with the five
// buttons found by XRC name ("DoneButton", "ClearPageButton", "CancelButton", "SignitureButton",
// "EditSketchButton"). It owns the holder (and so the loaded template) and deletes it when it goes.
#include "core/FormFiles.h"
#include "kits/winfit/ClientFit.h"

#include <wx/frame.h>

#include <functional>
#include <memory>
#include <vector>

class FormInstanceHandler;
class FormPictures;
enum class PictureKind;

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
    // Whether the form holds a signature / sketch that Done will save with it.
    bool SignatureCaptured() const;
    bool SketchCaptured() const;
    FormPictures& Pictures() { return *pictures; }

    // The instance file this form was reopened from ("" for a new form), as it was when it was read
    // (stamp): its name is offered at Done, saving under it replaces it without a question unless
    // someone else saved it since, and its pictures come along. Returns false, with the reason in
    // why, when a picture saved with it could not be taken.
    bool SetOpenedInstance(const wxString& path, const FileStamp& stamp, wxString* why = nullptr);
    // True when the window is on the instance file at path: the one it last saved, else the one it was
    // opened from.
    bool IsOn(const wxString& path) const;
    // The name the user knows the form by: the instance's name for a reopened or saved form, the
    // form name for a new one.
    wxString DisplayName() const;

    // From now on, "unsaved entries" means entries that differ from what the fields hold now.
    void MarkUnchanged();
    // True when a field or a picture was changed since the form was opened or last saved.
    bool HasUnsavedEntries() const;

    // Called after Done has written the instance file (with its full path), before the window goes.
    void SetOnSaved(std::function<void(const wxString& instancePath)> callback) { onSaved = std::move(callback); }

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
    void OnSize(wxSizeEvent& event);
    void OnIdle(wxIdleEvent& event);
    // The least size from the template's layout, the opening size from its frame.
    void DoLayout();

    // Runs a capture program and, when it ends with 0, takes the picture it left. A cancelled or
    // failed capture leaves the form's earlier picture as it was.
    void Capture(const char* program, const char* picture, PictureKind kind);
    // Asks for the instance name until it is usable; "" when the user cancelled.
    wxString AskInstanceName(bool* replacing);
    // True when path is the instance file this form was opened from or last saved to.
    bool IsOwnFile(const wxString& path) const;
    // True when the own file at path was replaced by someone else since this window read or wrote it.
    bool SavedElsewhere(const wxString& path) const;

    // Goes before the controls (the base class destroys them): it points at them.
    std::unique_ptr<FormInstanceHandler> handler;
    std::unique_ptr<FormPictures> pictures;
    bool built = false;
    wxString openedInstance;  // the file reopened, "" for a new form
    wxString savedInstance;   // the file last written by Done, "" before
    FileStamp openedStamp;    // the versions of those two files this window knows
    FileStamp savedStamp;
    std::vector<wxString> unchangedEntries;
    int unchangedPictures = 0;
    std::function<void(const wxString&)> onSaved;
    std::unique_ptr<winfit::ClientFit> fit;  // made once the template has given the window its size

    wxDECLARE_EVENT_TABLE();
};

// Asks over parent whether the entries of the named forms may be thrown away; true for Yes.
bool ConfirmDiscardEntries(wxWindow* parent, const wxString& formNames);
