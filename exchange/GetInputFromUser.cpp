#include "exchange/GetInputFromUser.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>

wxBEGIN_EVENT_TABLE(wxGetInputFromUser, wxDialog)
    EVT_SIZE(wxGetInputFromUser::OnSize)
    EVT_IDLE(wxGetInputFromUser::OnIdle)
wxEND_EVENT_TABLE()

wxGetInputFromUser::wxGetInputFromUser(wxWindow* parent, const wxString& title, const wxPoint& pos,
                                       const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, pos, size, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER), fit(this, size, pos) {
    text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");

    // The design's places (the text at 5,35; OK at 5,245 and Cancel at 242,245), by sizers, with the
    // buttons as large as this toolkit's need to show their labels. The text takes the room the user
    // gives the dialog: raw data runs long.
    text->SetMinSize(wxSize(384, 202));
    ok->SetMinSize(winfit::AtLeast(ok, 70, 25));
    cancel->SetMinSize(winfit::AtLeast(cancel, 70, 25));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0, 0, 0);
    buttons->AddSpacer(std::max(6, 242 - 5 - ok->GetMinSize().x));
    buttons->Add(cancel, 0, 0, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(text, 1, wxEXPAND | wxBOTTOM, 245 - 35 - 202);
    column->Add(buttons, 0, 0, 0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(column, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    top->PrependSpacer(35);
    SetSizer(top);
    fit.Fit();
}

void wxGetInputFromUser::OnSize(wxSizeEvent& event) { fit.OnSize(event); }

void wxGetInputFromUser::OnIdle(wxIdleEvent& event) { fit.OnIdle(event); }

wxString wxGetInputFromUser::GetValue() const { return text->GetValue(); }
