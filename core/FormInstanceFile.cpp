/*
 * Turns a form's record into the bytes of an instance file, and reads such a file back. Compose
 * writes "instanceInfo" with the identity strings, then "instanceData" with one Page_<n> element
 * per page holding one element per field, named by ElementName. Write stores those bytes
 * atomically under basePath plus ".i". FormInstanceDocument reads a file through Load, or bytes
 * already read through Parse; ReadIdentity then fills the identity strings, and ForEachSavedValue
 * hands each value to a callback, matching fields by position and by FieldKindTag.
 * CheckInstanceFile runs the same read and parse steps to tell a sendable instance from any other
 * file.
 */
#include "core/FormInstanceFile.h"

#include "core/FormRecords.h"
#include "core/Messages.h"
#include "kits/file/AtomicFile.h"
#include "kits/xml/XmlKit.h"

#include <wx/datetime.h>

#include <sys/stat.h>

namespace {

bool IsNameStartChar(wxUniChar c) {
    // Letters, '_' and ':' may start a name, and so may every code point above 0x7f, so non-ASCII
    // names pass through ElementName unchanged.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c.GetValue() > 0x7f;
}

bool IsNameChar(wxUniChar c) {
    return IsNameStartChar(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A field's XRC name as an element name. Names that XML cannot hold as they are (a blank, "<", a
// leading digit) would make the rest of the file unreadable, so their odd characters become "_";
// the kind prefix that reading matches on stays intact.
wxString ElementName(const wxString& name) {
    wxString out;
    out.reserve(name.length() + 1);
    for (wxString::const_iterator it = name.begin(); it != name.end(); ++it)
        out += IsNameChar(*it) ? wxUniChar(*it) : wxUniChar('_');
    // An empty result, or one whose first character is a digit, '-' or '.', gets a leading '_':
    // "1st name" first becomes "1st_name", then "_1st_name".
    if (out.empty() || !IsNameStartChar(out[0]))
        out.insert(0, "_");
    return out;
}

// The values of one "Page_<n>" element, each to the next registered field whose kind's tag begins
// its element name.
void RestorePage(FormPageRecord& page, const xmlkit::XmlNode& element,
                 const std::function<void(FormFieldRecord&, const wxString&)>& restore) {
    // k counts the fields already given a value. An element whose name does not begin with the
    // current field's tag is skipped without moving k, so an unknown element leaves that field to
    // the next element that matches; once all fieldCount fields are served, later elements are
    // ignored.
    int k = 0;
    for (xmlkit::XmlNode node = element.FirstChild(); node && k < page.fieldCount; node = node.Next()) {
        if (!node.IsElement())
            continue;
        FormFieldRecord& field = page.fields[k];
        // For example, a FIELD_COMBO field takes the next element whose name begins with "select",
        // such as "selectCity".
        const char* tag = FieldKindTag(field.kind);
        if (!tag || !node.Name().StartsWith(tag))
            continue;
        restore(field, node.FirstChildText());
        ++k;
    }
}

} // namespace

// FIELD_COMBO and FIELD_LIST share "select", so elements of those two kinds are told apart only by
// their position within the page.
const char* FieldKindTag(int kind) {
    switch (kind) {
    case FIELD_TEXT: return "textedit";
    case FIELD_COMBO: return "select";
    case FIELD_RADIO: return "rbContainer";
    case FIELD_LIST: return "select";
    case FIELD_CHECK: return "checkbox";
    default: return nullptr;
    }
}

std::string FormInstanceWriter::Compose(FormInstanceRecord* record, const wxString& date) {
    // Each Open is matched by a later Close, giving the nesting Forms > instanceInfo, instanceData
    // > Page_<n> > field elements.
    xmlkit::XmlWriter w;
    w.Open("Forms");
    w.Comment("QuorvanForms instance data");
    w.Open("instanceInfo");
    w.Text("formName", record->formName);
    w.Text("instanceName", record->instanceName);
    w.Text("orgCode", record->orgCode);
    w.Text("accountId", record->accountId);
    w.Text("userName", record->userName);
    w.Text("collectDate", date);
    w.Close();
    // With no pages, "instanceData" is still written as an empty element.
    if (record->pageCount <= 0) {
        w.Empty("instanceData");
    } else {
        w.Open("instanceData");
        // Counts larger than MAX_FORM_PAGES or MAX_PAGE_FIELDS are clipped to the array sizes.
        // Pages are numbered from 0 in their names, the same numbering ForEachSavedValue expects.
        for (int p = 0; p < record->pageCount && p < MAX_FORM_PAGES; ++p) {
            FormPageRecord& page = record->pages[p];
            const wxString pageName = wxString::Format("Page_%d", p);
            if (page.fieldCount <= 0) {
                w.Empty(pageName);
                continue;
            }
            w.Open(pageName);
            for (int f = 0; f < page.fieldCount && f < MAX_PAGE_FIELDS; ++f) {
                FormFieldRecord& field = page.fields[f];
                if (field.kind == FIELD_CHECK)
                    field.value = field.checked ? "1" : "0";
                // Values go out in field order, and reading depends on that order, because fields
                // are matched by position and kind tag, not by their full names.
                w.Text(ElementName(field.name), field.value);
            }
            w.Close();
        }
        w.Close();
    }
    w.Close();
    return w.Bytes();
}

bool FormInstanceWriter::Write(FormInstanceRecord* record, const wxString& basePath, wxString* why) {
    // The date is taken at the moment of writing, in ISO form (YYYY-MM-DD).
    const std::string bytes = Compose(record, wxDateTime::Now().FormatISODate());
    return filekit::WriteFileAtomic(basePath + ".i", bytes, why);
}

bool CopyFileWhole(const wxString& from, const wxString& target, wxString* why) {
    // A link is not followed: what a link planted as a form's picture points at would become the
    // picture, saved and sent with the form.
    filekit::ReadLimits limits;
    limits.followLinks = false;
    std::string bytes;
    // The whole source is read before the target is touched, so a failed read leaves any existing
    // target as it was.
    return filekit::ReadFileBytes(from, &bytes, why, limits) && filekit::WriteFileAtomic(target, bytes, why);
}

InstanceFileCheck CheckInstanceFile(const wxString& path, wxString* detail) {
    // The checks run cheapest first: existence and type through stat, which follows links, then
    // the name, then a size-limited read, and only then a parse.
    struct stat st;
    if (path.empty() || ::stat(path.utf8_str(), &st) != 0)
        return InstanceFileCheck::Missing;
    if (!S_ISREG(st.st_mode))
        return InstanceFileCheck::NotAFile;
    if (!path.EndsWith(".i"))
        return InstanceFileCheck::NotNamedI;
    std::string bytes;
    wxString why;
    filekit::ReadLimits limits;
    limits.maxBytes = kMaxInstanceBytes;
    filekit::ReadProblem problem = filekit::ReadProblem::NONE;
    if (!filekit::ReadFileBytes(path, &bytes, &why, limits, &problem)) {
        // A file that is too large gets no detail; any other read failure passes the reader's
        // reason on to detail.
        if (problem == filekit::ReadProblem::TOO_LARGE)
            return InstanceFileCheck::TooLarge;
        if (detail)
            *detail = why;
        return InstanceFileCheck::Unreadable;
    }
    FormInstanceDocument document;
    FormInstanceRecord identity;
    // The identity read here serves only as a test and is then discarded.
    if (!document.Parse(bytes) || !document.ReadIdentity(&identity))
        return InstanceFileCheck::NotAnInstance;
    return InstanceFileCheck::Instance;
}

FormInstanceDocument::FormInstanceDocument() : doc(std::make_unique<xmlkit::XmlDocument>()) {}

FormInstanceDocument::~FormInstanceDocument() = default;

bool FormInstanceDocument::Load(const wxString& path, wxString* why) {
    std::string bytes;
    wxString error;
    filekit::ReadLimits limits;
    limits.maxBytes = kMaxInstanceBytes;
    filekit::ReadProblem problem = filekit::ReadProblem::NONE;
    if (filekit::ReadFileBytes(path, &bytes, &error, limits, &problem))
        return Parse(bytes, why);
    // For a file that is too large, the reader's message is replaced by OversizeInstanceReason,
    // built from the path and the limit.
    if (problem == filekit::ReadProblem::TOO_LARGE)
        error = OversizeInstanceReason(path, kMaxInstanceBytes);
    // Clearing the document means that one left from an earlier Load or Parse cannot be read as if
    // it came from this file.
    doc->Clear();
    if (why)
        *why = error;
    return false;
}

bool FormInstanceDocument::Parse(const std::string& bytes, wxString* why) {
    wxString error;
    if (doc->Parse(bytes, &error))
        return true;
    doc->Clear();
    if (why)
        *why = error;
    return false;
}

bool FormInstanceDocument::ReadIdentity(FormInstanceRecord* record) const {
    xmlkit::XmlNode info = doc->Root().FindDescendant("instanceInfo");
    if (!info)
        return false;
    // met becomes true for any recognised child, "required" included; "required" is counted but
    // not copied. Names match exactly, and a repeated element overwrites the value taken from the
    // one before it.
    bool met = false;
    for (xmlkit::XmlNode child = info.FirstChild(); child; child = child.Next()) {
        if (!child.IsElement())
            continue;
        const wxString name = child.Name();
        wxString* target = nullptr;
        if (name == "TemplateId") target = &record->templateId;
        else if (name == "formName") target = &record->formName;
        else if (name == "instanceName") target = &record->instanceName;
        else if (name == "userName") target = &record->userName;
        else if (name == "orgCode") target = &record->orgCode;
        else if (name == "accountId") target = &record->accountId;
        else if (name == "collectDate") target = &record->collectDate;
        else if (name != "required") continue;
        met = true;
        if (target)
            *target = child.FirstChildText();
    }
    return met;
}

void FormInstanceDocument::ForEachSavedValue(
    FormInstanceRecord* record, const std::function<void(FormFieldRecord&, const wxString&)>& restore) const {
    xmlkit::XmlNode root = doc->Root();
    if (!root)
        return;
    xmlkit::XmlNode data = root.FindDescendant("instanceData");
    if (!data)
        return;
    // i counts the Page_ elements in document order from 0, and a page is restored only when its
    // number equals that position. With Page_0 followed by Page_2, the second element has position
    // 1 and number 2, so it is skipped, and so is every page after it.
    int i = -1;
    for (xmlkit::XmlNode node = data.FirstChild(); node; node = node.Next()) {
        if (!node.IsElement())
            continue;
        wxString rest;
        long n = 0;
        // Elements not named "Page_" followed by a decimal number are passed over without taking a
        // position.
        if (!node.Name().StartsWith("Page_", &rest) || !rest.ToLong(&n, 10))
            continue;
        ++i;
        if (n == i && i < record->pageCount && i < MAX_FORM_PAGES)
            RestorePage(record->pages[i], node, restore);
    }
}
