#include "exchange/GetInputFromUser.h"

#include <wx/button.h>
#include <wx/textctrl.h>

wxGetInputFromUser::wxGetInputFromUser(wxWindow* parent, const wxString& title, const wxPoint& pos,
                                       const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, pos, size, wxDEFAULT_DIALOG_STYLE) {
    text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(5, 35), wxSize(384, 202), wxTE_MULTILINE);
    new wxButton(this, wxID_OK, "OK", wxPoint(5, 245), wxSize(70, 25));
    new wxButton(this, wxID_CANCEL, "Cancel", wxPoint(242, 245), wxSize(70, 25));
}

wxString wxGetInputFromUser::GetValue() const { return text->GetValue(); }
