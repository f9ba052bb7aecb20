#include "tests/support/TestSupport.h"

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>
#include <wx/evtloop.h>
#include <wx/stopwatch.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qtest {

TempDir::TempDir() {
    wxString base = wxFileName::GetTempDir() + "/qtest-XXXXXX";
    std::string tmpl = base.utf8_string();
    char* made = mkdtemp(tmpl.data());
    path = made ? wxString::FromUTF8(made) : wxString();
}

TempDir::~TempDir() {
    if (!path.empty())
        wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE);
}

std::string ReadBytes(const wxString& path) {
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool WriteBytes(const wxString& path, const std::string& bytes) {
    std::ofstream out(path.utf8_string(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool FileExists(const wxString& path) { return wxFileName::FileExists(path); }

static wxString EnvOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return wxString::FromUTF8(v ? v : fallback);
}

wxString SourceDir() { return EnvOr("QUORVAN_SOURCE_DIR", "."); }
wxString BinaryDir() { return EnvOr("QUORVAN_BINARY_DIR", "."); }

CapturedLog::CapturedLog() { previous = wxLog::SetActiveTarget(this); }

CapturedLog::~CapturedLog() { wxLog::SetActiveTarget(previous); }

bool CapturedLog::Contains(const wxString& text) const {
    for (const auto& m : messages)
        if (m.Contains(text))
            return true;
    return false;
}

void CapturedLog::DoLogTextAtLevel(wxLogLevel, const wxString& msg) { messages.push_back(msg); }

void Settle(int ms) {
    wxStopWatch sw;
    do {
        if (wxTheApp)
            wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(5);
    } while (sw.Time() < ms);
}

bool SettleUntil(const std::function<bool()>& cond, int timeoutMs) {
    wxStopWatch sw;
    while (!cond()) {
        if (sw.Time() > timeoutMs)
            return false;
        Settle(20);
    }
    return true;
}

} // namespace qtest
