/*
 * Loads and saves the proxy and authentication records through a wxConfigBase, defaulting to the
 * global store, and writes passwords only in protected form. Reading goes through ReadPassword,
 * which sets aside a stored value the current key cannot open. Writing goes through
 * ProtectedOrEmpty, which writes that value back unchanged while the record's password stays
 * empty. IsException reads no store; it matches a host against the exception list.
 */
#include "kits/http/HttpSettings.h"

#include "kits/protect/Protect.h"

#include <wx/config.h>
#include <wx/tokenzr.h>

namespace {

// A null config means the global one; callers still check the result and return false when no
// store comes back.
wxConfigBase* Store(wxConfigBase* config) { return config ? config : wxConfig::Get(); }

// A password goes to the store only in protected form; when it cannot be protected it is not kept.
// A stored one that could not be opened goes back as it was while no new one can take its place.
wxString ProtectedOrEmpty(const wxString& password, const wxString& unreadable) {
    // An empty password means there is nothing new to protect, so the kept unreadable value is
    // written instead, and that value may itself be empty.
    if (password.empty())
        return unreadable;
    protect::KeyProblem problem = protect::KeyProblem::None;
    const wxString stored = protect::ProtectText(password, &problem);
    // When protecting fails the new password is dropped and the kept unreadable value is stored in
    // its place.
    return problem == protect::KeyProblem::None ? stored : unreadable;
}

// The password of a stored value; an unreadable protected one leaves it empty and is kept aside.
void ReadPassword(const wxString& stored, wxString* password, wxString* unreadable) {
    // An unusable value keeps the raw stored string so a later save can write it back unchanged; a
    // usable one clears any value kept from an earlier load.
    const protect::Unprotected value = protect::Unprotect(stored);
    *password = value.text;
    *unreadable = value.Usable() ? wxString() : stored;
}

} // namespace

bool wxProxySettings::LoadFromConfig(wxConfigBase* config) {
    wxConfigBase* cfg = Store(config);
    if (!cfg)
        return false;
    // Each Read overwrites its field only when the key exists, so absent keys leave the record's
    // current values.
    long n = 0;
    if (cfg->Read("RequiresAuth", &n))
        requiresAuth = n != 0;
    if (cfg->Read("UseProxy", &n))
        useProxy = n != 0;
    if (cfg->Read("ProxyPort", &n))
        proxyPort = n;
    cfg->Read("ProxyExceptions", &proxyExceptions);
    cfg->Read("ProxyExceptionsDelim", &proxyExceptionsDelim);
    cfg->Read("ProxyHostname", &proxyHostname);
    cfg->Read("ProxyUsername", &proxyUsername);
    wxString stored;
    if (cfg->Read("ProxyPassword", &stored))
        ReadPassword(stored, &proxyPassword, &unreadablePassword);
    return true;
}

bool wxProxySettings::SaveToConfig(wxConfigBase* config) const {
    wxConfigBase* cfg = Store(config);
    if (!cfg)
        return false;
    // Every write is attempted even after one fails; ok is true only if all succeeded, and Flush
    // runs either way.
    bool ok = cfg->Write("RequiresAuth", requiresAuth ? 1L : 0L);
    ok = cfg->Write("UseProxy", useProxy ? 1L : 0L) && ok;
    ok = cfg->Write("ProxyPort", proxyPort) && ok;
    ok = cfg->Write("ProxyExceptions", proxyExceptions) && ok;
    ok = cfg->Write("ProxyExceptionsDelim", proxyExceptionsDelim) && ok;
    ok = cfg->Write("ProxyHostname", proxyHostname) && ok;
    ok = cfg->Write("ProxyUsername", proxyUsername) && ok;
    ok = cfg->Write("ProxyPassword", ProtectedOrEmpty(proxyPassword, unreadablePassword)) && ok;
    cfg->Flush();
    return ok;
}

bool wxProxySettings::IsException(const wxString& host) const {
    if (proxyExceptions.empty() || host.empty())
        return false;
    // An empty delimiter falls back to a comma, and wxTOKEN_STRTOK yields no empty tokens for runs
    // of delimiters.
    wxString delim = proxyExceptionsDelim.empty() ? wxString(",") : proxyExceptionsDelim;
    wxString lowerHost = host.Lower();
    wxStringTokenizer tok(proxyExceptions, delim, wxTOKEN_STRTOK);
    while (tok.HasMoreTokens()) {
        wxString entry = tok.GetNextToken().Trim(true).Trim(false).Lower();
        // This is a substring match: the entry "local" matches both "localhost" and "mylocal.net".
        if (!entry.empty() && lowerHost.Contains(entry))
            return true;
    }
    return false;
}

bool wxHTTPAuthSettings::LoadFromConfig(wxConfigBase* config) {
    wxConfigBase* cfg = Store(config);
    if (!cfg)
        return false;
    // n starts at the current type, so a missing key leaves the type as it was.
    long n = authType;
    if (cfg->Read("AuthType", &n))
        authType = static_cast<int>(n);
    if (cfg->Read("RememberPasswd", &n))
        rememberPasswd = n == 1;
    else
        rememberPasswd = authType == 1;
    cfg->Read("AuthUsername", &username);
    wxString stored;
    if (cfg->Read("AuthPassword", &stored))
        ReadPassword(stored, &password, &unreadablePassword);
    return true;
}

bool wxHTTPAuthSettings::SaveToConfig(wxConfigBase* config) const {
    wxConfigBase* cfg = Store(config);
    if (!cfg)
        return false;
    bool ok = cfg->Write("AuthType", static_cast<long>(authType));
    ok = cfg->Write("RememberPasswd", rememberPasswd ? 1L : 0L) && ok;
    ok = cfg->Write("AuthUsername", username) && ok;
    // A password the user did not ask to remember is not kept at all.
    ok = cfg->Write("AuthPassword", rememberPasswd ? ProtectedOrEmpty(password, unreadablePassword) : wxString()) && ok;
    cfg->Flush();
    return ok;
}
