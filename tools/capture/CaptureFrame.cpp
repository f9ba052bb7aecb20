/*
 * Builds the hint, the canvas and three buttons. Save, Cancel, Escape and the close box all end in
 * Finish, which reports the exit code once and destroys the frame. Save writes the canvas as a GIF
 * into the current folder and keeps the window open if writing fails.
 */
#include "tools/capture/CaptureFrame.h"

#include "tools/capture/CaptureCanvas.h"
#include "tools/capture/GifWriter.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace capture {

wxBEGIN_EVENT_TABLE(CaptureFrame, wxFrame)
    EVT_BUTTON(wxID_SAVE, CaptureFrame::OnSave)
    EVT_BUTTON(wxID_CLEAR, CaptureFrame::OnClear)
    EVT_BUTTON(wxID_CANCEL, CaptureFrame::OnCancel)
    EVT_CLOSE(CaptureFrame::OnClose)
wxEND_EVENT_TABLE()

CaptureFrame::CaptureFrame(const CaptureKind& kind, std::function<void(int)> onFinish)
    : wxFrame(nullptr, wxID_ANY, kind.title, wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE & ~(wxRESIZE_BORDER | wxMAXIMIZE_BOX)),
      kind(kind), onFinish(std::move(onFinish)) {
    hintLabel = new wxStaticText(this, wxID_ANY, kind.hint);
    canvas = new CaptureCanvas(this, ID_CANVAS, kind.canvasSize, kind.penWidth);
    saveButton = new wxButton(this, wxID_SAVE, "&Save");
    clearButton = new wxButton(this, wxID_CLEAR, "C&lear");
    cancelButton = new wxButton(this, wxID_CANCEL, "&Cancel");
    SetProperties();
    DoLayout();
}

// The current folder is read at each call, not when the window opens.
wxString CaptureFrame::OutputPath() const { return wxGetCwd() + "/" + kind.fileName; }

void CaptureFrame::SetProperties() {
    SetTitle(kind.title);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    saveButton->SetToolTip("Save the picture as " + kind.fileName + " and close");
    clearButton->SetToolTip("Wipe the drawing area and start again");
    cancelButton->SetToolTip("Close without saving");
    saveButton->SetDefault();
    // Escape leaves as Cancel does, as in a dialog.
    wxAcceleratorEntry keys[] = {wxAcceleratorEntry(wxACCEL_NORMAL, WXK_ESCAPE, wxID_CANCEL)};
    SetAcceleratorTable(wxAcceleratorTable(1, keys));
}

void CaptureFrame::DoLayout() {
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(clearButton, 0, wxRIGHT, 8);
    // The spacer pushes Save and Cancel to the right edge and leaves Clear on the left.
    buttons->AddStretchSpacer();
    buttons->Add(saveButton, 0, wxRIGHT, 8);
    buttons->Add(cancelButton, 0);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(hintLabel, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    // Proportion 0 without wxEXPAND keeps the canvas at its fixed size.
    top->Add(canvas, 0, wxALL, 10);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    Centre();
}

void CaptureFrame::Finish(int code) {
    // Later calls return here, so onFinish runs at most once even if Save, Cancel and close events
    // arrive before the window is gone.
    if (finished)
        return;
    finished = true;
    if (onFinish)
        onFinish(code);
    // Destroy, not Close: Close would send EVT_CLOSE back into OnClose.
    Destroy();
}

void CaptureFrame::OnSave(wxCommandEvent&) {
    wxString error;
    if (!WriteGif(canvas->GetImage(), OutputPath(), &error)) {
        // Stay open so that the drawing is not lost; the user may retry or cancel.
        wxMessageBox("The picture could not be saved.\n" + error, "Error", wxOK | wxICON_ERROR, this);
        return;
    }
    // Only a written file reports 0.
    Finish(0);
}

void CaptureFrame::OnClear(wxCommandEvent&) { canvas->Clear(); }

void CaptureFrame::OnCancel(wxCommandEvent&) { Finish(1); }

// The close box counts as cancel, and the close is never vetoed.
void CaptureFrame::OnClose(wxCloseEvent&) { Finish(1); }

} // namespace capture
