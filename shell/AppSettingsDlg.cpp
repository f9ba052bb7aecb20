#include "shell/AppSettingsDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {
// A control's label measured in its own font. The toolkit's best size can still be that of the font the
// control had before, so the sizes below are checked against this; the design's minimum sizes are kept
// wherever this platform's fonts fit in them.
wxSize LabelExtent(wxWindow* window) {
    wxClientDC dc(window);
    dc.SetFont(window->GetFont());
    return dc.GetMultiLineTextExtent(window->GetLabel());
}

wxSize AtLeast(wxSize size, const wxSize& floor) {
    size.IncTo(floor);
    return size;
}

// The design's frame size; the dialog grows past it wherever its content needs more.
const wxSize kDesignSize(360, 440);
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(AppSettingsDlg, wxDialog)
    EVT_BUTTON(ID_SETTINGS_SAVE, AppSettingsDlg::OnSave)
    EVT_BUTTON(ID_SETTINGS_CLEAR, AppSettingsDlg::OnClear)
    EVT_BUTTON(ID_SETTINGS_CANCEL, AppSettingsDlg::OnCancel)
    EVT_SIZE(AppSettingsDlg::OnSize)
    EVT_IDLE(AppSettingsDlg::OnIdle)
wxEND_EVENT_TABLE()
// clang-format on

AppSettingsDlg::AppSettingsDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long)
    : wxDialog(parent, id, title, pos, size, wxDEFAULT_DIALOG_STYLE), fit(this, kDesignSize, pos) {
    requiredBox = new wxStaticBox(this, wxID_ANY, "Application Setup (REQUIRED)");
    headerText = new wxStaticText(
        this, wxID_ANY, "Enter the 'USERNAME', the 'ORGCODE' and your 'ACCOUNTID' provided by your administrator.",
        wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    userNameLabel = new wxStaticText(this, wxID_ANY, "User Name");
    userNameText = new wxTextCtrl(this, ID_SETTINGS_USERNAME, wxEmptyString);
    orgCodeLabel = new wxStaticText(this, wxID_ANY, "Organization Code");
    orgCodeText = new wxTextCtrl(this, ID_SETTINGS_ORGCODE, wxEmptyString);
    accountIdLabel = new wxStaticText(this, wxID_ANY, "Account ID");
    accountIdText = new wxTextCtrl(this, ID_SETTINGS_ACCOUNTID, wxEmptyString);

    proxyBox = new wxStaticBox(this, wxID_ANY, "Proxy Settings (optional)");
    useProxyCheck = new wxCheckBox(this, ID_SETTINGS_USE_CHECK, "Use Proxy");
    proxyHostLabel = new wxStaticText(this, wxID_ANY, "Proxy Host:");
    proxyHostText = new wxTextCtrl(this, ID_SETTINGS_HOST_OR_USER, wxEmptyString);
    proxyPortLabel = new wxStaticText(this, wxID_ANY, "Proxy Port:");
    proxyPortText = new wxTextCtrl(this, ID_SETTINGS_PORT_OR_PASSWORD, "80");

    proxyAuthBox = new wxStaticBox(this, wxID_ANY, "Proxy Authentication Settings (optional)");
    useProxyAuthCheck = new wxCheckBox(this, ID_SETTINGS_USE_CHECK, "Use Proxy Authentication");
    proxyUserNameLabel = new wxStaticText(this, wxID_ANY, "Proxy Username:");
    proxyUserNameText = new wxTextCtrl(this, ID_SETTINGS_HOST_OR_USER, wxEmptyString);
    proxyPasswordLabel = new wxStaticText(this, wxID_ANY, "Proxy Password:");
    proxyPasswordText = new wxTextCtrl(this, ID_SETTINGS_PORT_OR_PASSWORD, wxEmptyString, wxDefaultPosition,
                                       wxDefaultSize, wxTE_PASSWORD);

    saveButton = new wxButton(this, ID_SETTINGS_SAVE, "SAVE");
    clearButton = new wxButton(this, ID_SETTINGS_CLEAR, "CLEAR");
    cancelButton = new wxButton(this, ID_SETTINGS_CANCEL, "CANCEL");

    SetProperties();
    DoLayout();
}

void AppSettingsDlg::SetProperties() {
    SetTitle("Configure QuorvanForms");
    SetSize(kDesignSize);
    SetBackgroundColour(wxColour(255, 255, 255));
    SetFont(wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, wxEmptyString));

    headerText->SetBackgroundColour(wxColour(122, 189, 255));
    headerText->SetForegroundColour(wxColour(0, 0, 0));
    headerText->SetFont(wxFont(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, wxEmptyString));
    headerText->Wrap(340);
    headerText->SetMinSize(AtLeast(LabelExtent(headerText), wxSize(340, 40)));

    for (wxStaticText* label : {userNameLabel, orgCodeLabel, accountIdLabel, proxyHostLabel, proxyPortLabel,
                                proxyUserNameLabel, proxyPasswordLabel}) {
        label->SetBackgroundColour(wxColour(255, 255, 255));
        label->SetForegroundColour(wxColour(33, 113, 148));
        label->SetFont(wxFont(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, wxEmptyString));
    }
    // The design's minimum widths; the heights are the controls' own, which in this toolkit are known
    // only once the dialog is on the screen (the window fit measures them again then).
    for (wxTextCtrl* text : {userNameText, orgCodeText, accountIdText, proxyHostText, proxyPortText,
                             proxyUserNameText, proxyPasswordText})
        text->SetMinSize(wxSize(std::max(200, text->GetBestSize().x), -1));
    proxyBox->SetMinSize(wxSize(220, 90));
    proxyAuthBox->SetMinSize(wxSize(220, 90));
    fit.beforeMeasure = [this] {
        AlignLabels();
        // A box's label is not part of its sizer's minimum.
        for (wxStaticBox* box : {requiredBox, proxyBox, proxyAuthBox})
            box->SetMinSize(AtLeast(box->GetMinSize(), LabelExtent(box) + wxSize(24, 0)));
    };

    for (wxButton* button : {saveButton, clearButton, cancelButton}) {
        button->SetBackgroundColour(wxColour(0, 0, 0));
        button->SetForegroundColour(wxColour(255, 255, 255));
        button->SetFont(wxFont(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                               "MS Shell Dlg 2"));
    }

    // Return saves and Escape (like the close box) cancels, through the dialog's own buttons.
    saveButton->SetDefault();
    SetAffirmativeId(ID_SETTINGS_SAVE);
    SetEscapeId(ID_SETTINGS_CANCEL);
}

void AppSettingsDlg::DoLayout() {
    auto* dialogSizer = new wxBoxSizer(wxVERTICAL);

    requiredSizer = new wxStaticBoxSizer(requiredBox, wxVERTICAL);
    requiredSizer->Add(headerText, 0, 0, 0);
    const struct {
        wxStaticText* label;
        wxTextCtrl* text;
    } identityRows[] = {{userNameLabel, userNameText}, {orgCodeLabel, orgCodeText}, {accountIdLabel, accountIdText}};
    for (const auto& r : identityRows) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(r.label, 0, wxALL, 4);
        row->Add(r.text, 0, wxALL, 4);
        requiredSizer->Add(row, 1, wxEXPAND, 0);
    }
    dialogSizer->Add(requiredSizer, 0, wxEXPAND, 0);

    // The two proxy boxes share one shape: the check box, then two label + field rows.
    auto proxyGroup = [](wxStaticBox* box, wxCheckBox* check, wxStaticText* label1, wxTextCtrl* text1,
                         wxStaticText* label2, wxTextCtrl* text2) {
        auto* group = new wxStaticBoxSizer(box, wxVERTICAL);
        group->Add(check, 0, wxALL | wxEXPAND, 10);
        for (const auto& pair : {std::make_pair(label1, text1), std::make_pair(label2, text2)}) {
            auto* row = new wxBoxSizer(wxHORIZONTAL);
            row->Add(pair.first, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 10);
            row->Add(pair.second, 0, wxLEFT, 5);
            group->Add(row, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 5);
        }
        return group;
    };
    proxySizer = proxyGroup(proxyBox, useProxyCheck, proxyHostLabel, proxyHostText, proxyPortLabel, proxyPortText);
    dialogSizer->Add(proxySizer, 0, wxEXPAND, 0);
    proxyAuthSizer = proxyGroup(proxyAuthBox, useProxyAuthCheck, proxyUserNameLabel, proxyUserNameText,
                                proxyPasswordLabel, proxyPasswordText);
    dialogSizer->Add(proxyAuthSizer, 0, wxEXPAND, 0);

    // The buttons stand at the top of the room the boxes leave. While the dialog is short of room
    // (the window manager framing it), the empty space below them gives way, never the buttons.
    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    for (wxButton* button : {saveButton, clearButton, cancelButton})
        buttonRow->Add(button, 0, wxALL, 12);
    dialogSizer->Add(buttonRow, 0, wxEXPAND, 0);
    dialogSizer->AddStretchSpacer(1);

    // The dialog keeps the design's size where its content fits (the buttons then stand at the top of
    // the room the boxes leave) and grows where the content needs more.
    SetAutoLayout(true);
    SetSizer(dialogSizer);
    fit.Fit();
}

// One width for all labels, the widest one's, so that the fields stand in one column.
void AppSettingsDlg::AlignLabels() {
    const std::initializer_list<wxStaticText*> labels = {userNameLabel,  orgCodeLabel,      accountIdLabel,
                                                         proxyHostLabel, proxyPortLabel,    proxyUserNameLabel,
                                                         proxyPasswordLabel};
    wxSize labelSize(120, 20);
    for (wxStaticText* label : labels) {
        labelSize.IncTo(label->GetBestSize());
        labelSize.IncTo(LabelExtent(label));
    }
    for (wxStaticText* label : labels)
        label->SetMinSize(labelSize);
}

void AppSettingsDlg::OnSize(wxSizeEvent& event) { fit.OnSize(event); }

void AppSettingsDlg::OnIdle(wxIdleEvent& event) { fit.OnIdle(event); }

void AppSettingsDlg::SetUserName(const wxString& value) { userNameText->SetValue(value); }
void AppSettingsDlg::SetOrgCode(const wxString& value) { orgCodeText->SetValue(value); }
void AppSettingsDlg::SetAccountId(const wxString& value) { accountIdText->SetValue(value); }
void AppSettingsDlg::SetUseProxy(bool on) { useProxyCheck->SetValue(on); }
void AppSettingsDlg::SetProxyHost(const wxString& value) { proxyHostText->SetValue(value); }
void AppSettingsDlg::SetProxyPort(const wxString& value) { proxyPortText->SetValue(value); }
void AppSettingsDlg::SetUseProxyAuth(bool on) { useProxyAuthCheck->SetValue(on); }
void AppSettingsDlg::SetProxyUserName(const wxString& value) { proxyUserNameText->SetValue(value); }
void AppSettingsDlg::SetProxyPassword(const wxString& value) { proxyPasswordText->SetValue(value); }

void AppSettingsDlg::OnSave(wxCommandEvent&) {
    userName = userNameText->GetValue();
    orgCode = orgCodeText->GetValue();
    accountId = accountIdText->GetValue();
    useProxy = useProxyCheck->GetValue();
    proxyHost = proxyHostText->GetValue();
    proxyPort = proxyPortText->GetValue();
    useProxyAuth = useProxyAuthCheck->GetValue();
    proxyUserName = proxyUserNameText->GetValue();
    proxyPassword = proxyPasswordText->GetValue();
    EndDialog(wxID_SAVE);
}

void AppSettingsDlg::OnClear(wxCommandEvent&) {
    userNameText->SetValue(wxEmptyString);
    orgCodeText->SetValue(wxEmptyString);
    accountIdText->SetValue(wxEmptyString);
}

void AppSettingsDlg::OnCancel(wxCommandEvent&) { EndDialog(wxID_CANCEL); }
