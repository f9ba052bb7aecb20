#pragma once
// What the forms manager tests share: an application folder with its forms tree and message expectations.
#include "forms/ManageFormsFrame.h"
#include "core/ApplConfigMngr.h"
#include "tests/support/TestSupport.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>

#include <cstdlib>
#include <functional>
#include <iostream>

namespace mtest {

// The bytes of a small form instance (it names its form, as every instance does) holding body.
inline std::string FormBytes(const std::string& body) {
    return "<Forms><instanceInfo><formName>Job</formName></instanceInfo>" + body + "</Forms>";
}

// A message box answered with a button, whose text must contain the given words.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
public:
    ExpectMessage(int button, const wxString& words) : answer(wxExpectModal<wxMessageDialog>(button)), words(words) {}

protected:
    int OnInvoked(wxMessageDialog* dlg) const override {
        EXPECT_TRUE(dlg->GetMessage().Contains(words)) << dlg->GetMessage().utf8_string();
        lastText() = dlg->GetMessage();
        return answer.Answer();
    }
    wxString GetDefaultDescription() const override { return "message box with \"" + words + "\""; }

public:
    static wxString& lastText() {
        static wxString text;
        return text;
    }

private:
    // Reuses the toolkit's mapping of wxYES and friends to the dialog's ids.
    struct Answerer : wxExpectModal<wxMessageDialog> {
        explicit Answerer(const wxExpectModal<wxMessageDialog>& e) : wxExpectModal<wxMessageDialog>(e) {}
        int Answer() const { return m_id; }
    } answer;
    wxString words;
};

using qtest::Answer;

// A failed toolkit assertion fails the test instead of waiting for an answer.
inline void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg) {
    ADD_FAILURE() << "wx assert " << cond.utf8_string() << " " << msg.utf8_string() << " in "
                  << func.utf8_string() << " at " << file.utf8_string() << ":" << line;
}

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        wxSetAssertHandler(FailOnAssert);
        setenv("XDG_CONFIG_HOME", keys.Path().utf8_str(), 1);
        cfg.appFolder = app.Path();
        cfg.Initialize();
        cfg.userName = "demo";
        cfg.orgCode = "ORG1";
        cfg.accountId = "1001";
    }
    void TearDown() override {
        // Forms managers left open by a test go before the folders do.
        for (wxWindow* w : wxTopLevelWindows)
            w->Destroy();
        qtest::Flush();
        for (const wxString& m : log.messages)
            std::cerr << "toolkit log: " << m.utf8_string() << "\n";
    }
    ManageFormsFrame* NewManager() {
        auto* frame = new ManageFormsFrame(&cfg, nullptr, -1, "");
        frame->Show();
        qtest::Flush();
        return frame;
    }
    static std::vector<wxString> Items(wxListBox* list) {
        std::vector<wxString> out;
        for (unsigned i = 0; i < list->GetCount(); ++i)
            out.push_back(list->GetString(i));
        return out;
    }
    static void Click(wxWindow* button) {
        qtest::Click(button);
        qtest::Flush();
    }
    static void DoubleClick(wxListBox* list, int at) {
        list->SetSelection(at);
        wxCommandEvent event(wxEVT_LISTBOX_DCLICK, list->GetId());
        event.SetEventObject(list);
        event.SetInt(at);
        event.SetString(list->GetString(at));
        list->GetEventHandler()->ProcessEvent(event);
        qtest::Flush();
    }
    static void Select(wxListBox* list, const wxString& name) {
        const int at = list->FindString(name, true);
        ASSERT_NE(at, wxNOT_FOUND) << name.utf8_string();
        list->SetSelection(at);
    }
    // Opens the entry of a page with the Open button: the one form window it opened, or null (a
    // failure) when it opened none.
    static FormTemplateFrame* OpenFrom(ManageFormsFrame* frame, int page, wxListBox* list, const wxString& name);
    wxString Templates(const wxString& name) const { return cfg.templatesDir + "/" + name; }
    wxString Incomplete(const wxString& name) const { return cfg.incompleteDir + "/" + name; }
    wxString Submitted(const wxString& name) const { return cfg.submittedDir + "/" + name; }

    qtest::CapturedLog log;
    qtest::TempDir keys;
    qtest::TempDir app;
    ApplConfigMngr cfg;
};

} // namespace mtest

#include "forms/FormInstanceHandler.h"
#include "forms/FormTemplateFrame.h"

#include <wx/filefn.h>
#include <wx/textdlg.h>
#include <wx/weakref.h>
#include <wx/dir.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/xrc/xmlres.h>

namespace mtest {

// Answers the instance-name prompt of a form's Done.
class ExpectName : public wxExpectModalBase<wxTextEntryDialog, ExpectName> {
public:
    explicit ExpectName(const wxString& name) : name(name) {}

protected:
    int OnInvoked(wxTextEntryDialog* dlg) const override {
        dlg->SetValue(name);
        return wxID_OK;
    }
    wxString GetDefaultDescription() const override { return "instance name prompt"; }

private:
    wxString name;
};

// The form windows a forms manager has open (its children), oldest first.
inline std::vector<FormTemplateFrame*> FormsOf(wxWindow* manager) {
    std::vector<FormTemplateFrame*> forms;
    for (wxWindow* child : manager->GetChildren())
        if (auto* form = dynamic_cast<FormTemplateFrame*>(child); form && !form->IsBeingDeleted())
            forms.push_back(form);
    return forms;
}

inline FormTemplateFrame* ManagerTest::OpenFrom(ManageFormsFrame* frame, int page, wxListBox* list,
                                                const wxString& name) {
    frame->notebook->SetSelection(page);
    qtest::Flush();
    Select(list, name);
    const size_t before = FormsOf(frame).size();
    Click(frame->openButton);
    const auto forms = FormsOf(frame);
    EXPECT_EQ(forms.size(), before + 1) << name.utf8_string();
    return forms.size() > before ? forms.back() : nullptr;
}

// A control of a form by its XRC name.
template <class T>
T* Control(wxWindow* form, const char* name) {
    T* control = dynamic_cast<T*>(form->FindWindow(wxXmlResource::GetXRCID(name)));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

inline void ClickXrc(wxWindow* form, const char* name) {
    wxWindow* button = form->FindWindow(wxXmlResource::GetXRCID(name));
    ASSERT_NE(button, nullptr) << name;
    qtest::Click(button);
    qtest::Flush();
}

// Copies one of the sample templates that ship with the server into a templates folder.
inline void InstallSample(const wxString& sample, const wxString& templatesDir, const wxString& as = wxString()) {
    ASSERT_TRUE(wxCopyFile(qtest::SourceDir() + "/server/templates/" + sample,
                           templatesDir + "/" + (as.empty() ? sample : as)));
}

} // namespace mtest
