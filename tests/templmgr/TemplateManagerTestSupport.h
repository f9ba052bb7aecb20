#pragma once
// Shared set-up of the template manager's window tests: an application folder with its folder tree,
// the configuration pointing at a given server, and the window.
#include "exchange/TemplateManagementFrame.h"
#include "core/ApplConfigMngr.h"
#include "tests/support/TestSupport.h"

#include <wx/dir.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tmtest {

// A message box: remembers its text and caption and answers OK.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
public:
    ExpectMessage(wxString* text, wxString* caption) : text(text), caption(caption) {}

protected:
    int OnInvoked(wxMessageDialog* dlg) const override {
        *text = dlg->GetMessage();
        *caption = dlg->GetTitle();
        return wxID_OK;
    }

private:
    wxString* text;
    wxString* caption;
};

class TemplateManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        config.appFolder = app.Path();
        ASSERT_NE(config.Initialize(), ApplConfigMngr::CONFIG_NO_FOLDERS);
        config.userName = "demo";
        config.orgCode = "ORG1";
        config.accountId = "1001";
    }
    void TearDown() override {
        if (frame)
            frame->Destroy();
        qtest::Flush();
    }
    // Opens the window the way the forms manager does.
    void Open() {
        frame = new TemplateManagementFrame(nullptr, -1, wxEmptyString);
        frame->SetConfig(&config);
        frame->Show();
        qtest::Flush();
    }
    wxString Templates(const wxString& name) const { return config.templatesDir + "/" + name; }
    wxString Status() const { return frame->statusText->GetValue(); }
    static std::vector<wxString> Items(wxListBox* list) {
        std::vector<wxString> out;
        for (unsigned i = 0; i < list->GetCount(); ++i)
            out.push_back(list->GetString(i));
        return out;
    }
    // Files of the templates folder, hidden ones included, sorted.
    std::vector<wxString> FolderFiles() const;
    // Runs the event loop until the transfer has ended (false: a hung test).
    bool WaitForIdle() {
        const bool ended = qtest::SettleUntil([&] { return !frame->GetTransfer().IsRunning(); });
        qtest::Flush();
        return ended;
    }
    void SelectOffered(const wxString& name) {
        const int at = frame->serverList->FindString(name, true);
        ASSERT_NE(at, wxNOT_FOUND) << name.utf8_string();
        frame->serverList->SetSelection(at);
    }

    qtest::TempDir app;
    ApplConfigMngr config;
    TemplateManagementFrame* frame = nullptr;
};

inline std::vector<wxString> TemplateManagerTest::FolderFiles() const {
    std::vector<wxString> names;
    wxArrayString found;
    wxDir::GetAllFiles(config.templatesDir, &found, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    for (const wxString& path : found)
        names.push_back(path.AfterLast('/'));
    std::sort(names.begin(), names.end());
    return names;
}

// A template document longer than 128 bytes.
inline std::string TemplateDoc(const std::string& title = "Fixture form") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.5.3.0\">\n"
           "  <object class=\"wxFrame\" name=\"Form_frame\">\n"
           "    <title>" + title + "</title>\n"
           "  </object>\n"
           "</resource>";
}

} // namespace tmtest
