#include "exchange/GetInputFromUser.h"

#include <wx/button.h>
#include <wx/textctrl.h>

#include <algorithm>

wxGetInputFromUser::wxGetInputFromUser(wxWindow* parent, const wxString& title, const wxPoint& pos,
                                       const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, pos, size, wxDEFAULT_DIALOG_STYLE) {
    text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(5, 35), wxSize(384, 202), wxTE_MULTILINE);
    new wxButton(this, wxID_OK, "OK", wxPoint(5, 245), wxSize(70, 25));
    new wxButton(this, wxID_CANCEL, "Cancel", wxPoint(242, 245), wxSize(70, 25));
    // Where the window manager's decorations eat into the given size, grow so the buttons show.
    const wxSize need(394, 275);
    const wxSize client = GetClientSize();
    if (client.x < need.x || client.y < need.y)
        SetClientSize(std::max(client.x, need.x), std::max(client.y, need.y));
}

wxString wxGetInputFromUser::GetValue() const { return text->GetValue(); }
