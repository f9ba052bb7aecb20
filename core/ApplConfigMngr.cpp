/*
 * Loads and saves the application configuration. Initialize derives the folder and server fields
 * from appFolder and makes the folder tree. It then sorts what is at the configuration path into
 * missing, unreadable or loaded, and hands the bytes of a readable file to ReadConfigBytes.
 * Reading and saving both walk kSettings, so element names and their order come from one table.
 * The proxy password alone goes through ReadProxyPassword and SaveConfig, which share
 * ppxUnreadable and ppxProblem.
 */
#include "core/ApplConfigMngr.h"

#include "core/Messages.h"
#include "core/Paths.h"
#include "core/ServerProtocol.h"
#include "kits/file/AtomicFile.h"
#include "kits/protect/Protect.h"
#include "kits/xml/XmlKit.h"

#include <wx/filename.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#ifndef QUORVAN_SERVER_URL
#define QUORVAN_SERVER_URL "http://localhost:8080/"
#endif

wxString DefaultServerUrl() { return wxString::FromUTF8(QUORVAN_SERVER_URL); }

namespace {

// Pairs an element name with the AppSettingsData field it fills; every setting is a wxString, so
// one pointer-to-member type serves all.
struct SettingSlot {
    const char* name;
    wxString AppSettingsData::*member;
};

// File order of the ten settings.
const SettingSlot kSettings[] = {
    {"userName", &AppSettingsData::userName},         {"px", &AppSettingsData::px},
    {"orgCode", &AppSettingsData::orgCode},           {"accountId", &AppSettingsData::accountId},
    {"useProxy", &AppSettingsData::useProxy},         {"proxyHost", &AppSettingsData::proxyHost},
    {"proxyPort", &AppSettingsData::proxyPort},       {"useProxyAuth", &AppSettingsData::useProxyAuth},
    {"proxyUserName", &AppSettingsData::proxyUserName}, {"ppx", &AppSettingsData::ppx},
};

bool IsFolder(const wxString& path) { return wxFileName::DirExists(path); }

bool MakeFolder(const wxString& path) {
    // mkdir is not recursive, so the parent must already exist. A failure still counts as success
    // when the path is a folder by then, and the mode is further narrowed by the process umask.
    return ::mkdir(path.utf8_str(), 0777) == 0 || IsFolder(path);
}

} // namespace

wxString ApplConfigMngr::ConfigPath() const { return JoinPath(appFolder, "forms_cfg.ini"); }

int ApplConfigMngr::Initialize(wxString* problem) {
    if (problem)
        problem->clear();
    const wxString forms = JoinPath(appFolder, "forms");
    templatesDir = JoinPath(forms, "templates");
    incompleteDir = JoinPath(forms, "incomplete");
    submittedDir = JoinPath(forms, "submitted");
    templatesListFile = PathSep() + "serverTemplatesList";
    transferLogFile = PathSep() + "uploadDownload.log";

    // The addresses are reset to the built-ins on every call, so a caller that wants another
    // server sets it after Initialize.
    serverUrl = DefaultServerUrl();
    listTemplatesScript = serverproto::kListTemplatesScript;
    downloadTemplateScript = serverproto::kDownloadTemplateScript;
    uploadFormsScript = serverproto::kUploadFormsScript;

    // A tree with a missing subfolder would fail later saves and downloads, so each is made when missing.
    for (const wxString& folder : {forms, incompleteDir, submittedDir, templatesDir}) {
        // forms comes first in the list, so it exists before the three folders inside it are made
        // with the non-recursive mkdir.
        if (!IsFolder(folder) && !MakeFolder(folder))
            return CONFIG_NO_FOLDERS;
    }

    const wxString path = ConfigPath();
    struct stat st;
    const bool found = ::stat(path.utf8_str(), &st) == 0;
    // Only ENOENT means nothing is there. Any other stat failure, such as permission denied on a
    // parent folder, becomes the unreadable case with strerror's words.
    if (!found && errno == ENOENT)
        return CONFIG_MISSING;
    // Something is there: only a file that can be read is the configuration; anything else is told,
    // never taken for a first run whose SAVE would replace it.
    wxString why;
    std::string bytes;
    filekit::ReadProblem readProblem = filekit::ReadProblem::NONE;
    if (!found)
        why = wxString::FromUTF8(std::strerror(errno));
    else if (S_ISDIR(st.st_mode))
        why = "it is a folder, not a file";
    else if (!S_ISREG(st.st_mode))
        why = "it is not a regular file";
    else {
        // One larger than the limit is never read: it could be gigabytes.
        filekit::ReadLimits limits;
        limits.maxBytes = kMaxConfigBytes;
        if (!filekit::ReadFileBytes(path, &bytes, &why, limits, &readProblem) && why.empty())
            why = "it cannot be opened";
    }
    // Checked before why, so a file over the limit gets the size message even when the reader also
    // set a reason.
    if (readProblem == filekit::ReadProblem::TOO_LARGE) {
        if (problem)
            *problem = OversizeConfigText(path, kMaxConfigBytes);
        return CONFIG_UNREADABLE;
    }
    if (!why.empty()) {
        if (problem)
            *problem = UnreadableConfigText(path, why);
        return CONFIG_UNREADABLE;
    }
    wxString messages;
    // Parser messages reach the user only through problem; without it a parse failure goes
    // unreported.
    if (!ReadConfigBytes(bytes, &messages) && problem)
        *problem = UnparsableFileText(messages);
    return CONFIG_LOADED;
}

bool ApplConfigMngr::ReadConfigBytes(const std::string& bytes, wxString* messages) {
    xmlkit::XmlDocument doc;
    if (!doc.Parse(bytes, messages))
        return false;
    xmlkit::XmlNode settings = doc.Root().FindDescendant("appSettings");
    if (!settings)
        return true;
    for (xmlkit::XmlNode n = settings.FirstChild(); n; n = n.Next()) {
        // Nodes that are not elements are skipped and names not in kSettings are ignored; a name
        // given twice ends with its last value.
        if (!n.IsElement())
            continue;
        const wxString name = n.Name();
        for (const SettingSlot& slot : kSettings) {
            if (name == slot.name) {
                const wxString text = n.FirstChildText();
                if (slot.member == &AppSettingsData::ppx)
                    ReadProxyPassword(text);
                else
                    this->*slot.member = text;
                break;
            }
        }
    }
    return true;
}

void ApplConfigMngr::ReadProxyPassword(const wxString& stored) {
    // A value as typed (a hand-edited file) is the password; the next save protects it.
    const protect::Unprotected value = protect::Unprotect(stored);
    ppx = value.text;
    // A value that unprotects clears any earlier unreadable state. One that does not keeps the
    // stored text verbatim, so SaveConfig can write it back.
    ppxUnreadable = value.Usable() ? wxString() : stored;
    ppxProblem =
        value.Usable() ? wxString() : UnreadablePasswordText(value.status, protect::KeyFile(), value.keyTrouble);
}

bool ApplConfigMngr::SaveConfig(const wxString& path, wxString* why) {
    wxString storedPpx;
    // Example: with ppxUnreadable holding stored text and no password typed, that text is written
    // back as it was; a typed password is protected instead.
    if (ppx.empty() && ProxyPasswordUnreadable()) {
        storedPpx = ppxUnreadable;  // not entered again yet: kept for a key that may come back
    } else {
        protect::KeyProblem problem = protect::KeyProblem::None;
        wxString trouble;
        storedPpx = protect::ProtectText(ppx, &problem, &trouble);
        if (problem != protect::KeyProblem::None) {
            if (why)
                *why = PasswordNotStoredText(problem, protect::KeyFile(), trouble);
            return false;
        }
    }
    xmlkit::XmlWriter out;
    out.Open("ApplConfig");
    out.Comment("QuorvanForms Application Configuration");
    out.Open("appSettings");
    for (const SettingSlot& slot : kSettings)
        out.Text(slot.name, slot.member == &AppSettingsData::ppx ? storedPpx : this->*slot.member);
    out.Close();
    out.Close();
    if (!filekit::WriteFileAtomic(path, out.Bytes(), why))
        return false;
    // Equal only when the kept text was written back, so the problem stays for the next prompt. A
    // newly protected password differs, and the old state goes.
    if (storedPpx != ppxUnreadable) {
        ppxUnreadable.clear();
        ppxProblem.clear();
    }
    return true;
}
