#pragma once
// Request addresses of the forms server's three scripts and the proxy record the configuration
// gives. Values of the user query are percent-encoded (UTF-8, RFC 3986 unreserved characters
// A-Z a-z 0-9 - . _ ~ kept), so a blank or "&" in a setting cannot break or extend the query;
// the server decodes them as usual.
#include "kits/http/HttpSettings.h"
#include "kits/http/UrlEncoding.h"

#include <wx/string.h>

#include <cstdint>

class ApplConfigMngr;

namespace serverproto {

// The forms server's scripts, below its base address, and the file part that carries an upload.
extern const char* const kListTemplatesScript;     // "forms/manager/listTemplates.php"
extern const char* const kDownloadTemplateScript;  // "forms/manager/downloadTemplate.php"
extern const char* const kUploadFormsScript;       // "forms/manager/uploadSubmittedForms.php"
extern const char* const kUploadFieldName;         // "uploaded"
// The most of the server's answer to an upload that the transfer log keeps: its head, read no further.
constexpr uint64_t kMaxUploadReplyBytes = 1024 * 1024;

// RFC 3986 percent-encoding of text as UTF-8 ("a b&c" -> "a%20b%26c").
using httpenc::PercentEncode;

// "?userName=" U "&orgCode=" O "&accountId=" A, each value percent-encoded; empty values stay empty.
wxString UserQuery(const wxString& userName, const wxString& orgCode, const wxString& accountId);

// serverUrl + listTemplatesScript + user query.
wxString ListTemplatesUrl(const ApplConfigMngr& config);
// serverUrl + downloadTemplateScript + user query + "&templateName=" + encoded name.
wxString DownloadTemplateUrl(const ApplConfigMngr& config, const wxString& templateName);
// serverUrl + uploadFormsScript + user query.
wxString UploadFormsUrl(const ApplConfigMngr& config);

// The same from plain values (base ends with "/", script without leading "/").
wxString ScriptUrl(const wxString& base, const wxString& script, const wxString& userName,
                   const wxString& orgCode, const wxString& accountId);

// True when text is a whole number: optional "+" or "-" then digits only; "" counts, as 0.
bool ParseWholeNumber(const wxString& text, long* value);

// Fills settings from the configuration's proxy texts: host, user name, password; the port only
// when portText is a whole number (else the record keeps its port); use and auth flags are on
// only for "1". Exceptions are left as they are.
void FillProxySettings(wxProxySettings& settings, const wxString& host, const wxString& userName,
                       const wxString& password, const wxString& portText,
                       const wxString& useProxy, const wxString& useProxyAuth);
void FillProxySettings(wxProxySettings& settings, const ApplConfigMngr& config);

} // namespace serverproto
