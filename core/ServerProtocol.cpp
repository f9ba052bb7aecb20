/*
 * Builds the forms server's request addresses from the configuration and fills a proxy record from
 * the configuration's texts. Each URL is the base address, a script path and a user query with
 * percent-encoded values. The download URL adds the template name after that query.
 * ParseWholeNumber decides whether the port text is taken.
 */
#include "core/ServerProtocol.h"

#include "core/ApplConfigMngr.h"

namespace serverproto {

const char* const kListTemplatesScript = "forms/manager/listTemplates.php";
const char* const kDownloadTemplateScript = "forms/manager/downloadTemplate.php";
const char* const kUploadFormsScript = "forms/manager/uploadSubmittedForms.php";
const char* const kUploadFieldName = "uploaded";

wxString UserQuery(const wxString& userName, const wxString& orgCode, const wxString& accountId) {
    return "?userName=" + PercentEncode(userName) + "&orgCode=" + PercentEncode(orgCode) + "&accountId=" +
           PercentEncode(accountId);
}

wxString ScriptUrl(const wxString& base, const wxString& script, const wxString& userName,
                   const wxString& orgCode, const wxString& accountId) {
    // Plain concatenation adds no separator, so base must end in "/" and script must not start
    // with one, or the path gets a doubled or missing slash.
    return base + script + UserQuery(userName, orgCode, accountId);
}

wxString ListTemplatesUrl(const ApplConfigMngr& c) {
    return ScriptUrl(c.serverUrl, c.listTemplatesScript, c.userName, c.orgCode, c.accountId);
}

wxString DownloadTemplateUrl(const ApplConfigMngr& c, const wxString& templateName) {
    // The user query already opened with "?", so the template name joins with "&".
    return ScriptUrl(c.serverUrl, c.downloadTemplateScript, c.userName, c.orgCode, c.accountId) +
           "&templateName=" + PercentEncode(templateName);
}

wxString UploadFormsUrl(const ApplConfigMngr& c) {
    return ScriptUrl(c.serverUrl, c.uploadFormsScript, c.userName, c.orgCode, c.accountId);
}

bool ParseWholeNumber(const wxString& text, long* value) {
    size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        i = 1;
    }
    long v = 0;
    for (; i < text.length(); ++i) {
        wxUniChar c = text[i];
        if (c < '0' || c > '9')
            return false;
        // Checked before multiplying: v may be at most 214748363 here, so the largest accepted
        // result is 214748363*10+9 = 2147483639. "2147483640" is refused even though it would fit
        // in 32 bits.
        if (v > (0x7fffffffL - 9) / 10)   // keeps absurd lengths from overflowing
            return false;
        v = v * 10 + (c.GetValue() - '0');
    }
    // value may be null to only test the text. "", "+" and "-" all pass as 0.
    if (value)
        *value = negative ? -v : v;
    return true;
}

void FillProxySettings(wxProxySettings& s, const wxString& host, const wxString& userName,
                       const wxString& password, const wxString& portText, const wxString& useProxy,
                       const wxString& useProxyAuth) {
    s.proxyHostname = host;
    s.proxyUsername = userName;
    s.proxyPassword = password;
    long port = 0;
    // An unparsable port leaves proxyPort as it was, so the caller's default stays.
    if (ParseWholeNumber(portText, &port))
        s.proxyPort = port;
    s.useProxy = useProxy == "1";
    s.requiresAuth = useProxyAuth == "1";
}

void FillProxySettings(wxProxySettings& s, const ApplConfigMngr& c) {
    FillProxySettings(s, c.proxyHost, c.proxyUserName, c.ppx, c.proxyPort, c.useProxy, c.useProxyAuth);
}

} // namespace serverproto
