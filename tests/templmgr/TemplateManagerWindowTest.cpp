#include "tests/templmgr/TemplateManagerTestSupport.h"

#include <wx/button.h>
#include <wx/dcscreen.h>
#include <wx/filefn.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/stattext.h>

using tmtest::ExpectMessage;
using tmtest::TemplateManagerTest;

namespace {

class TemplateWindowTest : public TemplateManagerTest {};

TEST_F(TemplateWindowTest, ControlsIdsTextsAndProperties) {
    Open();
    EXPECT_EQ(frame->GetTitle(), "Manage Templates");
    EXPECT_EQ(frame->GetName(), "frame");
    // The design's 360 x 360, grown where the content needs more.
    EXPECT_GE(frame->GetSize().x, 360);
    EXPECT_GE(frame->GetSize().y, 360);
    EXPECT_EQ(frame->GetBackgroundColour(), wxColour(0, 0, 255));

    struct Expected {
        int id;
        const char* label;
    };
    const Expected labelled[] = {
        {ID_TEMPLATES_SERVER_CAPTION, "Server: Templates Available for Download\n"},
        {ID_TEMPLATES_REFRESH, "Refresh"},
        {ID_TEMPLATES_DOWNLOAD, "Download"},
        {ID_TEMPLATES_INSTALLED_CAPTION, "Device: Installed Templates"},
        {ID_TEMPLATES_QUIT, "Quit"},
    };
    for (const Expected& e : labelled) {
        wxWindow* w = frame->FindWindow(e.id);
        ASSERT_NE(w, nullptr) << e.id;
        EXPECT_EQ(w->GetLabel(), e.label) << e.id;
        EXPECT_EQ(w->GetParent(), frame) << e.id;
    }
    EXPECT_EQ(frame->FindWindow(ID_TEMPLATES_SERVER_LIST), frame->serverList);
    EXPECT_EQ(frame->FindWindow(ID_TEMPLATES_STATUS), frame->statusText);
    EXPECT_EQ(frame->FindWindow(ID_TEMPLATES_INSTALLED_LIST), frame->installedList);

    EXPECT_TRUE(frame->serverList->HasFlag(wxLB_SORT));
    EXPECT_TRUE(frame->serverList->HasFlag(wxLB_HSCROLL));
    EXPECT_FALSE(frame->serverList->HasMultipleSelection());
    EXPECT_FALSE(frame->installedList->HasFlag(wxLB_SORT));
    EXPECT_FALSE(frame->installedList->HasMultipleSelection());
    // A status line that shows a long message whole, wrapped, and that the user cannot edit.
    EXPECT_TRUE(frame->statusText->IsMultiLine());
    EXPECT_FALSE(frame->statusText->IsEditable());
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(frame->serverList->GetCount(), 0u);

    EXPECT_EQ(frame->serverCaption->GetForegroundColour(), wxColour(255, 255, 255));
    EXPECT_EQ(frame->installedCaption->GetBackgroundColour(), wxColour(0, 0, 255));
    EXPECT_EQ(frame->statusText->GetBackgroundColour(), wxColour(192, 192, 192));
    EXPECT_EQ(frame->quitButton->GetForegroundColour(), wxColour(35, 35, 142));
    EXPECT_EQ(frame->serverList->GetMinSize(), wxSize(300, 100));
    EXPECT_EQ(frame->statusText->GetMinSize().x, 216);

    EXPECT_EQ(frame->GetTransferState(), TRANSFER_IDLE);
    EXPECT_EQ(frame->GetCurrentTemplate(), "");
}

TEST_F(TemplateWindowTest, LayoutKeepsEveryControlInsideTheWindowTopToBottom) {
    Open();
    const wxSize client = frame->GetClientSize();
    wxWindow* order[] = {frame->serverCaption, frame->serverList,       frame->refreshButton,
                         frame->statusText,    frame->installedCaption, frame->installedList,
                         frame->quitButton};
    int lastTop = -1;
    for (wxWindow* w : order) {
        const wxRect r = w->GetRect();
        EXPECT_GT(r.y, lastTop) << w->GetId();
        EXPECT_GE(r.x, 0) << w->GetId();
        EXPECT_LE(r.GetRight(), client.x) << w->GetId();
        EXPECT_LE(r.GetBottom(), client.y) << w->GetId();
        lastTop = r.y;
    }
    EXPECT_EQ(frame->refreshButton->GetRect().y, frame->downloadButton->GetRect().y);
    // Labels show whole, and the lists stand centred.
    for (wxWindow* w : order)
        EXPECT_GE(w->GetSize().x, w->GetBestSize().x) << w->GetId();
    const wxRect list = frame->serverList->GetRect();
    EXPECT_NEAR(list.x, client.x - list.GetRight() - 1, 2);
    EXPECT_LT(frame->refreshButton->GetRect().x, frame->downloadButton->GetRect().x);
}

TEST_F(TemplateWindowTest, InstalledListShowsTemplateFilesOnly) {
    qtest::WriteBytes(Templates("Beta.t"), tmtest::TemplateDoc());
    qtest::WriteBytes(Templates("Alpha.t"), tmtest::TemplateDoc());
    qtest::WriteBytes(Templates("serverTemplatesList"), "Alpha");
    qtest::WriteBytes(Templates("notes.txt"), "x");
    Open();
    std::vector<wxString> shown = Items(frame->installedList);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<wxString>{"Alpha.t", "Beta.t"}));

    // A folder without templates empties the list that showed some.
    wxRemoveFile(Templates("Alpha.t"));
    wxRemoveFile(Templates("Beta.t"));
    frame->SetConfig(&config);
    EXPECT_TRUE(Items(frame->installedList).empty());
}

TEST_F(TemplateWindowTest, IconComesFromTheApplicationFolder) {
    wxImage picture(32, 32);
    picture.SetRGB(wxRect(0, 0, 32, 32), 0, 0, 255);
    ASSERT_TRUE(picture.SaveFile(app.File("Forms.ico"), wxBITMAP_TYPE_ICO));
    Open();
    EXPECT_TRUE(frame->GetIcon().IsOk());
}

TEST_F(TemplateWindowTest, ShippedIconLoads) {
    const wxString shipped = qtest::SourceDir() + "/resources/Forms.ico";
    if (!qtest::FileExists(shipped))
        GTEST_SKIP() << "no Forms.ico in resources/";
    ASSERT_TRUE(wxCopyFile(shipped, app.File("Forms.ico")));
    qtest::CapturedLog log;
    Open();
    EXPECT_TRUE(frame->GetIcon().IsOk());
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(TemplateWindowTest, MissingOrUnreadableIconLeavesTheDefaultQuietly) {
    qtest::CapturedLog log;
    Open();
    EXPECT_FALSE(frame->GetIcon().IsOk());
    frame->Destroy();
    frame = nullptr;
    qtest::WriteBytes(app.File("Forms.ico"), "not a picture");
    Open();
    EXPECT_FALSE(frame->GetIcon().IsOk());
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(TemplateWindowTest, StoredListIsReadTrimmedSortedAndFiltered) {
    qtest::WriteBytes(Templates("serverTemplatesList"), " Gamma , Alpha,Beta,../evil,a:b\r\n");
    Open();
    frame->LoadListFile(frame->serverList);
    EXPECT_EQ(Items(frame->serverList), (std::vector<wxString>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(frame->GetTransferState(), TRANSFER_IDLE);
}

TEST_F(TemplateWindowTest, MissingListFileIsCreatedAndEmptiesTheList) {
    Open();
    frame->serverList->Append("Stale");
    frame->LoadListFile(frame->serverList);
    EXPECT_EQ(frame->serverList->GetCount(), 0u);
    EXPECT_TRUE(qtest::FileExists(Templates("serverTemplatesList")));
}

TEST_F(TemplateWindowTest, DownloadWithoutSelectionAsksForOne) {
    qtest::WriteBytes(Templates("serverTemplatesList"), "Alpha,,Beta");
    Open();
    frame->LoadListFile(frame->serverList);
    ASSERT_EQ(frame->serverList->GetCount(), 3u);  // the empty entry is listed

    struct Way {
        const char* what;
        int select;  // index to select, -1 for none
        bool doubleClick;
    };
    const Way ways[] = {{"nothing selected, Download", -1, false},
                        {"empty entry selected, Download", 0, false},
                        {"empty entry double-clicked", 0, true}};
    for (const Way& way : ways) {
        frame->serverList->SetSelection(way.select == -1 ? wxNOT_FOUND : way.select);
        if (way.select == -1)
            frame->serverList->DeselectAll();
        wxString text, caption;
        if (way.doubleClick) {
            wxCommandEvent click(wxEVT_LISTBOX_DCLICK, ID_TEMPLATES_SERVER_LIST);
            click.SetEventObject(frame->serverList);
            wxTEST_DIALOG(frame->serverList->GetEventHandler()->ProcessEvent(click),
                          ExpectMessage(&text, &caption).Describe(way.what));
        } else {
            wxTEST_DIALOG(qtest::Click(frame->downloadButton),
                          ExpectMessage(&text, &caption).Describe(way.what));
        }
        EXPECT_EQ(text, "Please select a form template to download") << way.what;
        EXPECT_EQ(caption, "Message") << way.what;
        EXPECT_FALSE(frame->GetTransfer().IsRunning()) << way.what;
        EXPECT_EQ(frame->GetTransferState(), TRANSFER_IDLE) << way.what;
    }
}

TEST_F(TemplateWindowTest, QuitClosesTheWindow) {
    Open();
    wxWindowID id = frame->GetId();
    qtest::Click(frame->quitButton);
    qtest::Flush();
    EXPECT_EQ(wxWindow::FindWindowById(id), nullptr);
    frame = nullptr;
}

// Saves a picture of the window for a person to look at (build folder, templmgr_window.png).
TEST_F(TemplateWindowTest, Screenshot) {
    qtest::WriteBytes(Templates("serverTemplatesList"), "Customer Survey,Incident Report,Site Inspection");
    qtest::WriteBytes(Templates("Site Inspection.t"), tmtest::TemplateDoc());
    Open();
    frame->LoadListFile(frame->serverList);
    frame->statusText->SetValue("Transfer completed.");
    EXPECT_TRUE(qtest::SaveWindowShot(frame, qtest::BinaryDir() + "/templmgr_window.png"));
}

} // namespace
