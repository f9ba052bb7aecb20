/*
 * Tests that drive the form manager window made by the fixture's NewManager. Each test writes
 * files into the templates, incomplete and submitted folders, opens the window, and compares the
 * three notebook lists with the names it expects. Button presses go through Click, and dialogs are
 * answered inside wxTEST_DIALOG with ExpectMessage. qtest::Flush lets pending events run after a
 * page change or a close. The checks cover when the folders are read, whether a selection survives
 * a refresh, confirmed and refused deletes, warnings when nothing is picked, the splash hint,
 * quitting and layout, and some tests save screenshots into the binary folder.
 */
#include "tests/manager/ManagerFixture.h"

#include <wx/filefn.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/splash.h>

using mtest::ExpectMessage;
using mtest::ManagerTest;

namespace {

using Names = std::vector<wxString>;

// Only files ending in ".t" are expected: notes.txt, x.t.bak and the directory folder.t stay out.
// C.t after b.t shows that the order ignores case.
TEST_F(ManagerTest, ListsShowTheMatchingFilesSorted) {
    for (const char* name : {"b.t", "a.t", "C.t", "notes.txt", "x.t.bak"})
        qtest::WriteBytes(Templates(name), "<resource/>");
    ASSERT_TRUE(wxMkdir(Templates("folder.t")));
    qtest::WriteBytes(Incomplete("job2.i"), "x");
    qtest::WriteBytes(Incomplete("job1.i"), "x");
    // The signature picture sits in the incomplete folder but is not expected in the list, which
    // holds only the .i files.
    qtest::WriteBytes(Incomplete("job1_sig.gif"), "x");
    qtest::WriteBytes(Submitted("done.i"), "x");

    ManageFormsFrame* frame = NewManager();
    EXPECT_EQ(Items(frame->templatesList), (Names{"a.t", "b.t", "C.t"}));  // the toolkit's sort
    EXPECT_EQ(Items(frame->incompleteList), (Names{"job1.i", "job2.i"}));
    EXPECT_EQ(Items(frame->submittedList), (Names{"done.i"}));
    EXPECT_EQ(frame->GetTitle(), "QuorvanForms");
    EXPECT_EQ(frame->notebook->GetPageCount(), 3u);
    EXPECT_EQ(frame->notebook->GetPageText(0), "Templates");
    EXPECT_EQ(frame->notebook->GetPageText(1), "Incomplete");
    EXPECT_EQ(frame->notebook->GetPageText(2), "Submitted");
    EXPECT_EQ(frame->notebook->GetSelection(), 0);
}

// The folders are read when the window opens and on Refresh; a page change reads nothing, so that
// a click on a tab never waits for thousands of files.
TEST_F(ManagerTest, ListsAreReadOnRefreshNotOnAPageChange) {
    ManageFormsFrame* frame = NewManager();
    EXPECT_TRUE(Items(frame->templatesList).empty());
    qtest::WriteBytes(Templates("new.t"), "x");
    qtest::WriteBytes(Incomplete("new.i"), "x");
    qtest::WriteBytes(Submitted("old.i"), "x");

    // Visits every page, ending back on the first, and flushes after each change so any
    // page-change handler has run before the lists are checked.
    for (int page : {2, 1, 0}) {
        frame->notebook->SetSelection(page);
        qtest::Flush();
    }
    EXPECT_TRUE(Items(frame->templatesList).empty()) << "lists change only by this window's own actions";
    EXPECT_TRUE(Items(frame->incompleteList).empty());
    EXPECT_TRUE(Items(frame->submittedList).empty());

    Click(frame->refreshButton);
    EXPECT_EQ(Items(frame->templatesList), (Names{"new.t"}));
    EXPECT_EQ(Items(frame->incompleteList), (Names{"new.i"}));
    EXPECT_EQ(Items(frame->submittedList), (Names{"old.i"}));

    wxRemoveFile(Incomplete("new.i"));
    Click(frame->refreshButton);
    EXPECT_TRUE(Items(frame->incompleteList).empty()) << "an emptied folder empties its list";
}

// A refresh shows exactly the folder, whether a few names came and went (the others stay where they
// are) or many did (the list is set anew); the entry picked stays picked.
TEST_F(ManagerTest, RefreshFollowsFewAndManyChanges) {
    auto name = [](int i) { return wxString::Format("job%03d.i", i); };
    auto expected = [&](int from, int to) {
        Names names;
        for (int i = from; i < to; ++i)
            names.push_back(name(i));
        return names;
    };
    // With 150 files at the start, the first refresh sees one name gone and one added (a few
    // changes). The second sees 120 gone and 30 added (many changes), so both ways of updating the
    // list are exercised. The zero-padded names make text order match number order.
    for (int i = 0; i < 150; ++i)
        qtest::WriteBytes(Incomplete(name(i)), "x");
    ManageFormsFrame* frame = NewManager();
    ASSERT_EQ(Items(frame->incompleteList), expected(0, 150));
    Select(frame->incompleteList, name(100));

    wxRemoveFile(Incomplete(name(0)));
    qtest::WriteBytes(Incomplete(name(150)), "x");
    Click(frame->refreshButton);
    EXPECT_EQ(Items(frame->incompleteList), expected(1, 151));
    // job100 stays picked even though removing job000 moved it from index 100 to 99.
    EXPECT_EQ(frame->incompleteList->GetStringSelection(), name(100));

    for (int i = 1; i < 121; ++i)
        wxRemoveFile(Incomplete(name(i)));
    for (int i = 151; i < 181; ++i)
        qtest::WriteBytes(Incomplete(name(i)), "x");
    // The selection moves to job150 because job100 is among the files removed just before this
    // refresh.
    Select(frame->incompleteList, name(150));
    Click(frame->refreshButton);
    EXPECT_EQ(Items(frame->incompleteList), expected(121, 181));
    EXPECT_EQ(frame->incompleteList->GetStringSelection(), name(150));
}

TEST_F(ManagerTest, DeleteAsksWithTheFullPathAndOnlyYesRemoves) {
    qtest::WriteBytes(Incomplete("job.i"), "x");
    ManageFormsFrame* frame = NewManager();
    frame->notebook->SetSelection(1);
    qtest::Flush();

    // Neither No nor Cancel may remove the file, and the question must name the file's full path,
    // not just the list entry.
    for (int answer : {wxNO, wxCANCEL}) {
        Select(frame->incompleteList, "job.i");
        wxTEST_DIALOG(Click(frame->deleteButton),
                      ExpectMessage(answer, wxString::Format("Delete file %s ?", Incomplete("job.i"))));
        EXPECT_TRUE(qtest::FileExists(Incomplete("job.i")));
    }

    // other.i is written without a refresh, so seeing it in the list afterwards shows that the
    // delete itself rereads the folder.
    qtest::WriteBytes(Incomplete("other.i"), "x");
    Select(frame->incompleteList, "job.i");
    wxTEST_DIALOG(Click(frame->deleteButton), ExpectMessage(wxYES, "Delete file " + Incomplete("job.i") + " ?"));
    EXPECT_FALSE(qtest::FileExists(Incomplete("job.i")));
    EXPECT_TRUE(qtest::FileExists(Incomplete("other.i")));
    EXPECT_EQ(Items(frame->incompleteList), (Names{"other.i"})) << "the list is read again after a delete";
}

TEST_F(ManagerTest, DeleteActsOnTheListOfThePageShown) {
    qtest::WriteBytes(Templates("form.t"), "x");
    qtest::WriteBytes(Submitted("sent.i"), "x");
    ManageFormsFrame* frame = NewManager();
    // Entries are picked in both the templates and submitted lists, so only the list on the shown
    // page can decide which file goes.
    Select(frame->templatesList, "form.t");
    Select(frame->submittedList, "sent.i");

    frame->notebook->SetSelection(2);
    qtest::Flush();
    Select(frame->submittedList, "sent.i");
    wxTEST_DIALOG(Click(frame->deleteButton), ExpectMessage(wxYES, Submitted("sent.i")));
    EXPECT_FALSE(qtest::FileExists(Submitted("sent.i")));
    EXPECT_TRUE(qtest::FileExists(Templates("form.t")));
}

TEST_F(ManagerTest, NothingSelectedTellsTheUserAndTouchesNothing) {
    qtest::WriteBytes(Templates("form.t"), "x");
    qtest::WriteBytes(Incomplete("job.i"), "x");
    ManageFormsFrame* frame = NewManager();
    // The top-level window count is taken here so the final check shows that no prompt-free
    // window, such as an editor, was left open.
    const size_t windows = wxTopLevelWindows.size();

    wxTEST_DIALOG(Click(frame->openButton), ExpectMessage(wxOK, "select"));
    wxTEST_DIALOG(Click(frame->deleteButton), ExpectMessage(wxOK, "select"));
    frame->notebook->SetSelection(1);
    qtest::Flush();
    frame->incompleteList->SetSelection(wxNOT_FOUND);  // the page's list may take a selection with the focus
    wxTEST_DIALOG(Click(frame->deleteButton), ExpectMessage(wxOK, "select"));
    wxTEST_DIALOG(Click(frame->openButton), ExpectMessage(wxOK, "select"));

    EXPECT_TRUE(qtest::FileExists(Templates("form.t")));
    EXPECT_TRUE(qtest::FileExists(Incomplete("job.i")));
    // The incomplete folder itself must survive a delete pressed with nothing picked.
    EXPECT_TRUE(wxDirExists(cfg.incompleteDir));
    EXPECT_EQ(wxTopLevelWindows.size(), windows);
}

TEST_F(ManagerTest, ActionsOtherThanOpenAndDeleteDoNothing) {
    qtest::WriteBytes(Templates("form.t"), "x");
    ManageFormsFrame* frame = NewManager();
    Select(frame->templatesList, "form.t");
    const size_t windows = wxTopLevelWindows.size();
    // Action codes 2 and -1 fall outside open and delete, so the file stays and no window opens.
    frame->ActOnTemplate(2);
    frame->ActOnTemplate(-1);
    qtest::Flush();
    EXPECT_TRUE(qtest::FileExists(Templates("form.t")));
    EXPECT_EQ(wxTopLevelWindows.size(), windows);
}

// Returns the first splash screen among the top-level windows, skipping any already being deleted,
// since a destroyed splash can stay in the list until idle time.
wxSplashScreen* FindSplash() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* splash = dynamic_cast<wxSplashScreen*>(w); splash && !splash->IsBeingDeleted())
            return splash;
    return nullptr;
}

// Three cases in turn: no picture file, a valid PNG copied from the source resources, and a file
// that is not a picture; only the valid PNG may produce a splash.
TEST_F(ManagerTest, NewFormHintShowsThePictureFromTheAppFolder) {
    ManageFormsFrame* frame = NewManager();
    frame->ShowNewFormHint();
    EXPECT_EQ(FindSplash(), nullptr) << "no picture, no splash";

    ASSERT_TRUE(wxCopyFile(qtest::SourceDir() + "/resources/NewFormHint.png", app.File("NewFormHint.png")));
    frame->ShowNewFormHint();
    wxSplashScreen* splash = FindSplash();
    ASSERT_NE(splash, nullptr);
    qtest::SaveWindowShot(splash, qtest::BinaryDir() + "/manager_hint.png");
    // The hint closes by itself after 4000 ms, has no parent window and stays above other windows.
    EXPECT_EQ(splash->GetTimeout(), 4000);
    EXPECT_EQ(splash->GetParent(), nullptr);
    EXPECT_TRUE(splash->HasFlag(wxSTAY_ON_TOP));
    splash->Destroy();

    qtest::WriteBytes(app.File("NewFormHint.png"), "not a picture");
    frame->ShowNewFormHint();
    EXPECT_EQ(FindSplash(), nullptr);
}

TEST_F(ManagerTest, QuitClosesAnIdleWindow) {
    ManageFormsFrame* frame = NewManager();
    // The weak reference turns null once the frame is destroyed, and the flush lets a delayed
    // destruction take place.
    wxWeakRef<wxWindow> watch(frame);
    Click(frame->quitButton);
    qtest::Flush();
    EXPECT_FALSE(watch);
}

} // namespace

namespace {

// Three template names are written so the lists have content while the window is laid out and
// photographed.
TEST_F(ManagerTest, LayoutKeepsEveryButtonVisible) {
    for (const char* name : {"SiteSurvey.t", "Inspection.t", "Daily Report.t"})
        qtest::WriteBytes(Templates(name), "x");
    ManageFormsFrame* frame = NewManager();
    qtest::SaveWindowShot(frame, qtest::BinaryDir() + "/manager_window.png");
    const wxRect client(frame->GetClientSize());
    for (wxWindow* button : {frame->openButton, frame->submitButton, frame->deleteButton, frame->downloadButton,
                             frame->refreshButton, frame->quitButton}) {
        EXPECT_TRUE(client.Contains(button->GetRect())) << button->GetLabel().utf8_string();
        // Each button must lie wholly inside the client area and be at least 24 pixels tall. Quit
        // must start to the right of Refresh, and the notebook must fit inside and be at least 470
        // pixels wide.
        EXPECT_GE(button->GetSize().y, 24);
    }
    EXPECT_GT(frame->quitButton->GetPosition().x, frame->refreshButton->GetRect().GetRight());
    EXPECT_TRUE(client.Contains(frame->notebook->GetRect()));
    EXPECT_GE(frame->notebook->GetSize().x, 470);
}

// A page that spills out of its notebook lies over the buttons and takes their clicks once shown.
TEST_F(ManagerTest, NoPageLiesOverTheButtons) {
    ManageFormsFrame* frame = NewManager();
    // Each page is selected and flushed so it has been shown and laid out. Its screen rectangle
    // must then lie inside the notebook and touch no button.
    for (size_t page = 0; page < frame->notebook->GetPageCount(); ++page) {
        frame->notebook->SetSelection(page);
        qtest::Flush();
        const wxRect shown = frame->notebook->GetPage(page)->GetScreenRect();
        EXPECT_TRUE(frame->notebook->GetScreenRect().Contains(shown)) << page;
        for (wxWindow* button : {frame->openButton, frame->submitButton, frame->deleteButton, frame->downloadButton,
                                 frame->refreshButton, frame->quitButton})
            EXPECT_FALSE(shown.Intersects(button->GetScreenRect())) << page << " " << button->GetLabel();
    }
}

} // namespace
