#pragma once
// The one configuration object: folders, server addresses and the ten stored settings of "forms_cfg.ini".
#include <wx/string.h>

#include <cstdint>
#include <string>

struct ServerUrls {
    wxString serverUrl;
    wxString listTemplatesScript;
    wxString downloadTemplateScript;
    wxString uploadFormsScript;
};

struct FormFolders {
    wxString templatesDir;
    wxString incompleteDir;
    wxString submittedDir;
    wxString templatesListFile;  // begins with the separator; appended to templatesDir
    wxString transferLogFile;    // begins with the separator; appended to templatesDir
};

struct AppSettingsData {
    wxString userName;
    wxString px;            // kept as loaded, never shown or sent
    wxString orgCode;
    wxString accountId;
    wxString useProxy;      // only "1" counts as on
    wxString proxyHost;
    wxString proxyPort;
    wxString useProxyAuth;  // only "1" counts as on
    wxString proxyUserName;
    wxString ppx;           // clear in memory, protected in the file
};

struct ApplConfigData : ServerUrls, FormFolders, AppSettingsData {};

// The largest "forms_cfg.ini" that is read: ten short settings take a few hundred bytes, so anything
// near this is no configuration of ours and is refused before it is read.
constexpr uint64_t kMaxConfigBytes = 1024 * 1024;

class ApplConfigMngr : public ApplConfigData {
public:
    // Results of Initialize. CONFIG_UNREADABLE: a "forms_cfg.ini" is there but cannot be read (no
    // permission, a folder in its place); it must not be taken for a missing one and replaced.
    enum { CONFIG_LOADED = 1, CONFIG_MISSING = 2, CONFIG_NO_FOLDERS = 3, CONFIG_UNREADABLE = 4 };

    ApplConfigMngr() = default;
    virtual ~ApplConfigMngr() = default;

    // Derives folders and addresses from appFolder, makes the folder tree, loads "forms_cfg.ini".
    // A file that is there but cannot be parsed still counts as loaded and changes no setting; one
    // that cannot be read, or is larger than kMaxConfigBytes, gives CONFIG_UNREADABLE and changes no setting. problem (optional) then
    // gets the words for the user, and is emptied otherwise.
    int Initialize(wxString* problem = nullptr);
    // The reading rules on a file's bytes; false (with the parser's messages) when no document results.
    bool ReadConfigBytes(const std::string& bytes, wxString* messages);
    // True when the file was written whole; why (optional) tells what failed.
    bool SaveConfig(const wxString& path, wxString* why = nullptr);

    // appFolder + separator + "forms_cfg.ini"
    wxString ConfigPath() const;

    // A stored "ppx" in the protected form that the user's key cannot open (a lost or damaged key
    // file) is never used nor protected again as if it were the password: ppx stays empty, the stored
    // text goes back to the file as it was until a new password is entered, and the words for the user
    // (naming the key file, asking for the password again) are in ppxProblem. Both empty otherwise.
    bool ProxyPasswordUnreadable() const { return !ppxUnreadable.empty(); }
    wxString ppxUnreadable;
    wxString ppxProblem;

    wxString appFolder;

private:
    void ReadProxyPassword(const wxString& stored);
};

// The built-in server base address, fixed by the build.
wxString DefaultServerUrl();
