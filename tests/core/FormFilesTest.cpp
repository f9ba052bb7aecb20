// The files of the forms folders without windows: which form names may name a template, what a
// folder lists, and a form's private pictures (kept apart, saved, and cleared after a killed run).
#include "core/FormFiles.h"
#include "core/FormInstanceFile.h"
#include "core/FormPictures.h"
#include "tests/support/TestSupport.h"

#include <wx/filefn.h>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(FormNames, OnlyNamesThatStayInTheTemplatesFolder) {
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"SiteSurvey", true},  {"my.test", true},   {"", true},  // "" names ".t", as a form without a name always did
        {".hidden", true},     {"a\\b", true},      {"..", false}, {".", false}, {"...", false},
        {"../x", false},       {"x/..", false},     {"/etc/x", false}, {"a\nb", false}, {"a\tb", false},
        {"a\x7f", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeFormName(wxString::FromUTF8(c.name)), c.safe) << '"' << c.name << '"';
}

TEST(FolderListing, RegularFilesThatMatchOnly) {
    qtest::TempDir dir;
    for (const char* name : {"a.i", ".hidden.i", "b.t", "c.i.bak"})
        ASSERT_TRUE(qtest::WriteBytes(dir.File(name), "x"));
    ASSERT_TRUE(wxMkdir(dir.File("folder.i")));
    ASSERT_EQ(::mkfifo(dir.File("pipe.i").utf8_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", dir.File("zero.i").utf8_str()), 0);
    ASSERT_EQ(::symlink(dir.File("a.i").utf8_str(), dir.File("link.i").utf8_str()), 0);
    ASSERT_EQ(::symlink(dir.File("gone").utf8_str(), dir.File("dangling.i").utf8_str()), 0);
    std::vector<wxString> names;
    ASSERT_TRUE(ListFolder(dir.Path(), "*.i", &names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<wxString>{".hidden.i", "a.i", "link.i"}));
    EXPECT_FALSE(ListFolder(dir.File("missing"), "*.i", &names));
    EXPECT_TRUE(names.empty());
}

TEST(FolderListing, RemovingAnInstanceTakesItsPicturesOnly) {
    qtest::TempDir dir;
    for (const char* name : {"Job 7.i", "Job 7_sig.gif", "Job 7_sketch.gif", "Job 70_sig.gif", "Job 7.t"})
        ASSERT_TRUE(qtest::WriteBytes(dir.File(name), "x"));
    EXPECT_TRUE(RemoveInstanceWithPictures(dir.File("Job 7.i")));
    EXPECT_FALSE(qtest::FileExists(dir.File("Job 7.i")));
    EXPECT_FALSE(qtest::FileExists(dir.File("Job 7_sig.gif")));
    EXPECT_FALSE(qtest::FileExists(dir.File("Job 7_sketch.gif")));
    EXPECT_TRUE(qtest::FileExists(dir.File("Job 70_sig.gif")));
    EXPECT_TRUE(qtest::FileExists(dir.File("Job 7.t")));
    wxString why;
    EXPECT_FALSE(RemoveInstanceWithPictures(dir.File("Job 7.i"), &why));
    EXPECT_FALSE(why.empty());
}

// The temporary folder of these tests is one of their own.
class PicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TMPDIR");
        previous = old ? old : "";
        hadPrevious = old != nullptr;
        setenv("TMPDIR", temp.Path().utf8_str(), 1);
    }
    void TearDown() override {
        if (hadPrevious)
            setenv("TMPDIR", previous.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    qtest::TempDir temp;
    qtest::TempDir store;
    std::string previous;
    bool hadPrevious = false;
};

TEST_F(PicturesTest, KeptApartFromTheirSourceAndSavedUnderTheName) {
    ASSERT_TRUE(qtest::WriteBytes(store.File("tmpsig.gif"), "GIF89a one"));
    wxString folder;
    {
        FormPictures pictures;
        EXPECT_FALSE(pictures.Has(PictureKind::SIGNATURE));
        ASSERT_TRUE(pictures.Take(PictureKind::SIGNATURE, store.File("tmpsig.gif")));
        folder = pictures.Folder();
        EXPECT_TRUE(folder.StartsWith(temp.Path() + "/quorvan-form-")) << folder;
        struct stat st;
        ASSERT_EQ(::stat(folder.utf8_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        // The source changes (another form's capture) or goes: the form keeps what it took.
        ASSERT_TRUE(qtest::WriteBytes(store.File("tmpsig.gif"), "GIF89a two"));
        wxString why;
        EXPECT_FALSE(pictures.Take(PictureKind::SIGNATURE, store.File("missing.gif"), &why));
        EXPECT_FALSE(why.empty());
        EXPECT_TRUE(pictures.Has(PictureKind::SIGNATURE));

        ASSERT_TRUE(qtest::WriteBytes(store.File("Job_sketch.gif"), "old sketch"));
        ASSERT_TRUE(pictures.SaveAs(store.Path(), "Job", false));
        EXPECT_EQ(qtest::ReadBytes(store.File("Job_sig.gif")), "GIF89a one");
        EXPECT_EQ(qtest::ReadBytes(store.File("Job_sketch.gif")), "old sketch") << "kept without dropOthers";
        ASSERT_TRUE(pictures.SaveAs(store.Path(), "Job", true));
        EXPECT_FALSE(qtest::FileExists(store.File("Job_sketch.gif"))) << "dropped with dropOthers";
    }
    EXPECT_FALSE(wxDirExists(folder)) << "the private folder goes with the object";
}

TEST_F(PicturesTest, AReopenedInstanceBringsItsPictures) {
    ASSERT_TRUE(qtest::WriteBytes(store.File("Job 7.i"), "<Forms/>"));
    ASSERT_TRUE(qtest::WriteBytes(store.File("Job 7_sketch.gif"), "sketch"));
    FormPictures pictures;
    EXPECT_TRUE(pictures.TakeFrom(store.File("Job 7.i")));
    EXPECT_FALSE(pictures.Has(PictureKind::SIGNATURE));
    EXPECT_TRUE(pictures.Has(PictureKind::SKETCH));
    EXPECT_EQ(qtest::ReadBytes(pictures.HeldPath(PictureKind::SKETCH)), "sketch");
}

// A link planted as a form's picture is not followed: what it points at would become the form's
// picture, saved with it and sent with it.
TEST_F(PicturesTest, APictureThatIsALinkIsNotTaken) {
    ASSERT_TRUE(qtest::WriteBytes(temp.File("secret"), "not a picture of this form"));
    ASSERT_TRUE(qtest::WriteBytes(store.File("Job 7.i"), "<Forms/>"));
    ASSERT_EQ(::symlink(temp.File("secret").utf8_str(), store.File("Job 7_sig.gif").utf8_str()), 0);
    ASSERT_TRUE(qtest::WriteBytes(store.File("Job 7_sketch.gif"), "sketch"));
    FormPictures pictures;
    wxString why;
    EXPECT_FALSE(pictures.TakeFrom(store.File("Job 7.i"), &why));
    EXPECT_EQ(why, store.File("Job 7_sig.gif") + ": it is a symbolic link, not a regular file");
    EXPECT_FALSE(pictures.Has(PictureKind::SIGNATURE));
    EXPECT_TRUE(pictures.Has(PictureKind::SKETCH));
    EXPECT_FALSE(pictures.Take(PictureKind::SIGNATURE, store.File("Job 7_sig.gif")));
    EXPECT_FALSE(pictures.Has(PictureKind::SIGNATURE));
}

// A program killed with a form open leaves its private folder; the next form clears it, never one
// of a program still running.
TEST_F(PicturesTest, FoldersOfKilledProgramsAreCleared) {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    const wxString dead = temp.File(wxString::Format("quorvan-form-%ld-Ab12Cd", long(child)));
    const wxString alive = temp.File(wxString::Format("quorvan-form-%ld-Ef34Gh", long(getppid())));
    for (const wxString& folder : {dead, alive}) {
        ASSERT_TRUE(wxMkdir(folder, 0700));
        ASSERT_TRUE(qtest::WriteBytes(folder + "/signature.gif", "left behind"));
    }
    ASSERT_TRUE(qtest::WriteBytes(store.File("tmpsig.gif"), "GIF89a"));
    FormPictures pictures;
    ASSERT_TRUE(pictures.Take(PictureKind::SIGNATURE, store.File("tmpsig.gif")));
    EXPECT_FALSE(wxDirExists(dead));
    EXPECT_TRUE(wxDirExists(alive));
}

// What may be sent as a form: a regular file named ".i" that reads as an instance, of at most the
// largest size an instance may have (a larger one is refused before it is read).
TEST(InstanceFiles, OnlyARegularFileNamedIThatReadsAsAFormIsOne) {
    qtest::TempDir dir;
    ASSERT_TRUE(qtest::WriteBytes(dir.File("Job.i"), "<Forms><instanceInfo><formName>Job</formName></instanceInfo></Forms>"));
    ASSERT_TRUE(qtest::WriteBytes(dir.File("Job_sig.gif"), "GIF89a"));
    ASSERT_TRUE(qtest::WriteBytes(dir.File("notes.i"), "not a form"));
    ASSERT_TRUE(qtest::WriteBytes(dir.File("huge.i"), "<Forms>"));
    ASSERT_EQ(::truncate(dir.File("huge.i").utf8_str(), static_cast<off_t>(kMaxInstanceBytes) + 1), 0);
    ASSERT_TRUE(wxMkdir(dir.File("folder.i")));
    const struct {
        const char* name;
        InstanceFileCheck check;
    } cases[] = {
        {"Job.i", InstanceFileCheck::Instance},         {"gone.i", InstanceFileCheck::Missing},
        {"folder.i", InstanceFileCheck::NotAFile},      {"Job_sig.gif", InstanceFileCheck::NotNamedI},
        {"huge.i", InstanceFileCheck::TooLarge},        {"notes.i", InstanceFileCheck::NotAnInstance},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckInstanceFile(dir.File(c.name)), c.check) << c.name;
}

} // namespace
