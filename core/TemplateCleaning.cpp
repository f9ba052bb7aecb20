#include "core/TemplateCleaning.h"

#include "kits/file/AtomicFile.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kBlock = 8192;
constexpr size_t kTail = 128;

// How many bytes at the end of the reply follow its last ">" and are to be blanked.
size_t BytesToBlank(wxFFile& in, wxFileOffset size) {
    if (size >= static_cast<wxFileOffset>(kTail)) {
        char tail[kTail];
        if (!in.Seek(size - kTail) || in.Read(tail, kTail) != kTail)
            return 0;
        // Tail byte 0 is never looked at; a ">" there leaves the tail as it is.
        for (size_t j = kTail - 1; j >= 1; --j) {
            if (tail[j] == '>')
                return kTail - 1 - j;
        }
        return 0;
    }
    // A short reply has no 128-byte tail: the whole reply is the tail, searched down to its first byte.
    std::vector<char> tail(static_cast<size_t>(size));
    if (!in.Seek(0) || in.Read(tail.data(), tail.size()) != tail.size())
        return 0;
    for (size_t j = tail.size(); j-- > 0;) {
        if (tail[j] == '>')
            return tail.size() - 1 - j;
    }
    return 0;
}

void RemoveIfThere(const wxString& path) {
    if (wxFileName::FileExists(path))
        wxRemoveFile(path);
}

} // namespace

bool CleanDownloadedTemplate(const wxString& file) {
    wxLogNull quiet;  // the caller tells the user what failed
    if (!wxFileName::FileExists(file))
        return true;  // a failed download leaves nothing to clean
    wxFFile in(file, "rb");
    if (!in.IsOpened())
        return false;
    std::vector<char> block(kBlock);
    size_t got = in.Read(block.data(), kBlock);
    if (got == 0)
        return true;
    const char* lt = static_cast<const char*>(std::memchr(block.data(), '<', got));
    if (!lt || lt == block.data())
        return true;
    const wxFileOffset start = lt - block.data();
    const wxFileOffset size = in.Length();
    const wxFileOffset copied = size - start;
    // A last ">" that stands before the first "<" lies outside the copy; never blank before its start.
    const wxFileOffset blanks = std::min<wxFileOffset>(BytesToBlank(in, size), copied);

    // Half a copy must not replace the reply: the cleaned file takes its place whole or not at all.
    filekit::AtomicFile out;
    if (!in.Seek(start) || !out.Open(file))
        return false;
    for (wxFileOffset left = copied - blanks; left > 0; left -= static_cast<wxFileOffset>(got)) {
        got = in.Read(block.data(), static_cast<size_t>(std::min<wxFileOffset>(left, kBlock)));
        if (got == 0 || !out.Write(block.data(), got))
            return false;
    }
    in.Close();
    return out.Write(std::string(static_cast<size_t>(blanks), ' ')) && out.Commit();
}

bool IsTemplateDocument(const wxString& path) {
    if (!wxFileName::FileExists(path))
        return false;
    wxLogNull quiet;  // a reply that is no XML is an expected outcome, not a toolkit error
    wxXmlDocument doc;
    if (!doc.Load(path))
        return false;
    const wxXmlNode* root = doc.GetRoot();
    return root && root->GetName() == "resource";
}

TemplateInstall InstallDownloadedTemplate(const wxString& downloaded, const wxString& target) {
    wxLogNull quiet;  // the result tells the caller what failed
    if (!CleanDownloadedTemplate(downloaded)) {
        RemoveIfThere(downloaded);
        return TemplateInstall::NotMoved;
    }
    if (!IsTemplateDocument(downloaded)) {
        RemoveIfThere(downloaded);
        return TemplateInstall::NoTemplate;
    }
    // Rename replaces the old template in one step; across file systems the toolkit copies instead.
    if (!wxRenameFile(downloaded, target, true)) {
        RemoveIfThere(downloaded);
        return TemplateInstall::NotMoved;
    }
    return TemplateInstall::Installed;
}
