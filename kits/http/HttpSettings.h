#pragma once
// Proxy and server-authentication records of the HTTP kit, with their load and save to the
// toolkit's default configuration store (wxConfig::Get()). Passwords are kept there protected
// for the current user (kits/protect); a clear-text value placed there by hand is still read. A
// protected one that the user's key cannot open is never used as the password: the record's password
// stays empty, and the stored value is written back as it was until a new password is given.
#include <wx/string.h>

class wxConfigBase;

// Where and how a request reaches its proxy.
class wxProxySettings {
public:
    wxProxySettings() = default;

    // Reads "RequiresAuth", "UseProxy", "ProxyPort", "ProxyExceptions", "ProxyExceptionsDelim",
    // "ProxyHostname", "ProxyUsername", "ProxyPassword"; absent values keep what the record holds.
    // config null: wxConfig::Get(). Returns false when there is no store.
    bool LoadFromConfig(wxConfigBase* config = nullptr);
    // Writes the same values, in that order; the password protected (written empty when it
    // cannot be protected, never in clear).
    bool SaveToConfig(wxConfigBase* config = nullptr) const;

    // True when host (of a request address) matches one of the exception entries: each entry,
    // trimmed, is looked for in the host, case-insensitively; empty entries match nothing.
    bool IsException(const wxString& host) const;

    wxString proxyHostname;
    wxString proxyUsername;
    wxString proxyPassword;
    wxString unreadablePassword;  // the stored protected value that could not be opened
    wxString proxyExceptions;
    wxString proxyExceptionsDelim = ",";
    long proxyPort = 8080;   // 0 means the standard HTTP port 80
    bool useProxy = false;
    bool requiresAuth = false;
};

// Credentials for Basic server authentication.
class wxHTTPAuthSettings {
public:
    enum { wxHTTP_AUTH_NONE = 0, wxHTTP_AUTH_BASIC = 1 };

    wxHTTPAuthSettings() = default;

    void Copy(const wxHTTPAuthSettings& other) { *this = other; }

    // Reads "AuthType", "RememberPasswd" (absent: true when the type read is not 0),
    // "AuthUsername", "AuthPassword". config null: wxConfig::Get().
    bool LoadFromConfig(wxConfigBase* config = nullptr);
    // Writes the four values in that order. The password is stored (protected) only when
    // rememberPasswd is set; otherwise "AuthPassword" is written empty.
    bool SaveToConfig(wxConfigBase* config = nullptr) const;

    wxString username;
    wxString password;
    wxString unreadablePassword;  // the stored protected value that could not be opened
    int authType = wxHTTP_AUTH_NONE;
    bool rememberPasswd = false;
};
