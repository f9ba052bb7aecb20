#pragma once
// Shared helpers of the test programs: temp folders, file bytes, captured toolkit log, modal-dialog hook.
#include <gtest/gtest.h>
#include <wx/string.h>
#include <wx/log.h>
#include <wx/testing.h>
#include <functional>
#include <string>
#include <vector>

// Readable wxString values in GoogleTest messages.
inline void PrintTo(const wxString& s, std::ostream* os) { *os << '"' << s.utf8_string() << '"'; }

namespace qtest {

// A fresh folder under the system temp folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const wxString& Path() const { return path; }
    wxString File(const wxString& name) const { return path + "/" + name; }
private:
    wxString path;
};

std::string ReadBytes(const wxString& path);
bool WriteBytes(const wxString& path, const std::string& bytes);
bool FileExists(const wxString& path);
// The source tree (for fixtures), as the build passes it to the tests.
wxString SourceDir();
wxString BinaryDir();

// Replaces the toolkit's log target for its lifetime and keeps every message instead of showing it.
class CapturedLog : public wxLog {
public:
    CapturedLog();
    ~CapturedLog() override;
    std::vector<wxString> messages;
    bool Contains(const wxString& text) const;
protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& msg) override;
private:
    wxLog* previous;
};

// Runs the event loop for a while so that GTK settles after a simulated action.
void Settle(int ms = 50);

// Runs the event loop until cond holds; false when timeoutMs passed first.
bool SettleUntil(const std::function<bool()>& cond, int timeoutMs = 8000);

// Modal dialog hook whose failures fail the running GoogleTest case.
class GTestModalHook : public wxTestingModalHook {
public:
    GTestModalHook(const char* file, int line, const char* func)
        : wxTestingModalHook(file, line, func) {}
protected:
    void ReportFailure(const wxString& msg) override { ADD_FAILURE() << msg.utf8_string(); }
};

} // namespace qtest

#undef wxTEST_DIALOG_HOOK_CLASS
#define wxTEST_DIALOG_HOOK_CLASS qtest::GTestModalHook
