#pragma once
// The capture window: a canvas with Save, Clear and Cancel. It reports how it ended exactly once
// (0 saved, 1 cancelled or closed) and then destroys itself.
#include "tools/capture/CaptureKind.h"

#include <wx/frame.h>

#include <functional>

class wxButton;
class wxCloseEvent;
class wxCommandEvent;
class wxStaticText;

namespace capture {

class CaptureCanvas;

class CaptureFrame : public wxFrame {
public:
    enum { ID_CANVAS = 1000 };

    CaptureFrame(const CaptureKind& kind, std::function<void(int)> onFinish);

    CaptureCanvas* Canvas() const { return canvas; }
    // Where Save writes: the kind's file name in the current folder.
    wxString OutputPath() const;

private:
    void SetProperties();
    void DoLayout();
    void Finish(int code);

    void OnSave(wxCommandEvent& event);
    void OnClear(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    CaptureKind kind;
    std::function<void(int)> onFinish;
    bool finished = false;

    wxStaticText* hintLabel;
    CaptureCanvas* canvas;
    wxButton* saveButton;
    wxButton* clearButton;
    wxButton* cancelButton;

    wxDECLARE_EVENT_TABLE();
};

} // namespace capture
