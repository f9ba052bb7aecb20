#pragma once
// Faults for the file tests: a folder that cannot be written (also for a test run as root) and the
// entries a folder holds.
#include "tests/support/TestSupport.h"

#include <wx/dir.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qfault {

// Makes a folder read-only for the calling thread. Permission bits do not stop root, so a test run
// as root also takes an unprivileged file-system identity for the thread (setfsuid drops the
// capabilities that override permissions); everything is restored on destruction. Holds() tells
// whether the folder really refuses a new file (a test skips when it does not).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const wxString& folder) : path(folder.utf8_string()) {
        // The unprivileged identity must be able to reach the folder.
        for (std::string p = path; p.size() > 1; p = p.substr(0, p.rfind('/'))) {
            struct stat st;
            if (stat(p.c_str(), &st) == 0 && (st.st_mode & 0005) != 0005 && st.st_uid == geteuid()) {
                opened.push_back({p, st.st_mode & 07777});
                chmod(p.c_str(), (st.st_mode & 07777) | 0005);
            }
        }
        chmod(path.c_str(), 0555);
        if (geteuid() == 0) {
            setfsgid(65534);
            setfsuid(65534);
            dropped = true;
        }
    }
    ~ReadOnlyFolder() {
        if (dropped) {
            setfsuid(0);
            setfsgid(0);
        }
        chmod(path.c_str(), 0755);
        for (auto it = opened.rbegin(); it != opened.rend(); ++it)
            chmod(it->first.c_str(), it->second);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool Holds() const {
        const std::string probe = path + "/.probe";
        FILE* f = std::fopen(probe.c_str(), "w");
        if (!f)
            return true;
        std::fclose(f);
        std::remove(probe.c_str());
        return false;
    }

private:
    std::string path;
    std::vector<std::pair<std::string, mode_t>> opened;
    bool dropped = false;
};

// Names of the files of a folder (hidden ones too), sorted.
inline std::vector<wxString> Entries(const wxString& folder) {
    std::vector<wxString> names;
    wxArrayString found;
    wxDir::GetAllFiles(folder, &found, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN | wxDIR_NO_FOLLOW);
    for (const wxString& f : found)
        names.push_back(f.AfterLast('/'));
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace qfault

#define SKIP_UNLESS_READ_ONLY(guard)                                                   \
    if (!(guard).Holds())                                                               \
    GTEST_SKIP() << "this system lets the test write into a read-only folder"
