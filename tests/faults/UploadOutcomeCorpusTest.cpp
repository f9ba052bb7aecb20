// The upload outcome's fuzz corpus as a normal test: every input keeps the promises of
// tests/fuzz/UploadOutcomeCheck.h, and the regression inputs of the faults found end as they must.
#include "tests/fuzz/UploadOutcomeCheck.h"
#include "tests/support/TestSupport.h"

#include <wx/dir.h>

#include <map>

TEST(UploadOutcomeCorpus, EveryInputKeepsThePromisesAndTheRegressionsEndAsTheyMust) {
    qtest::TempDir dir;
    // Moved or not, and the log afterwards (nullptr: not looked at), for the inputs whose end is known.
    const std::map<wxString, std::pair<bool, const char*>> expected = {
        {"regress-early-200.bin", {false, "Upload received"}},
        {"regress-early-200-no-length.bin", {false, "Upload received"}},
        {"regress-error-500-body-logged.bin", {false, "No file part in the upload."}},
        {"accepted.bin", {true, "Upload received"}},
        {"accepted-201-chunked.bin", {true, "f\r\nUpload received\r\n0\r\n\r\n"}},
        {"redirect-302.bin", {false, ""}},
        {"continue-then-200.bin", {true, "Upload received"}},
        {"cut-reply.bin", {false, "previous"}},
        // A status line that names no status, which libcurl alone takes for a 200.
        {"regress-garbage-status-line.bin", {false, "Upload received"}},
        {"regress-lower-case-http.bin", {false, nullptr}},
    };
    const wxString corpus = qtest::SourceDir() + "/tests/fuzz/corpus/uploadoutcome";
    wxArrayString files;
    wxDir::GetAllFiles(corpus, &files, wxEmptyString, wxDIR_FILES);
    ASSERT_GE(files.size(), expected.size());
    size_t checked = 0;
    for (const wxString& file : files) {
        const wxString name = file.AfterLast('/');
        SCOPED_TRACE(name.utf8_string());
        const uploadcheck::Result r = uploadcheck::Run(qtest::ReadBytes(file), dir.File("upload").utf8_string());
        EXPECT_EQ(r.failure, "") << r.outcome.Text();
        EXPECT_FALSE(r.outcome.cancelled) << "no input of the corpus leaves the upload stuck";
        const auto known = expected.find(name);
        if (known == expected.end())
            continue;
        ++checked;
        EXPECT_EQ(r.moved, known->second.first) << r.outcome.Text() << " status " << r.outcome.status;
        if (known->second.second) {
            EXPECT_EQ(r.log, known->second.second);
        }
    }
    EXPECT_EQ(checked, expected.size());
}
