#include "forms/FormInstanceFile.h"

#include "forms/FormRecords.h"
#include "kits/xml/XmlKit.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datetime.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

namespace {

bool IsNameStartChar(wxUniChar c) {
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
    if (out.empty() || !IsNameStartChar(out[0]))
        out.insert(0, "_");
    return out;
}

const char* TagOfKind(int kind) {
    switch (kind) {
    case FIELD_TEXT: return "textedit";
    case FIELD_COMBO: return "select";
    case FIELD_RADIO: return "rbContainer";
    case FIELD_LIST: return "select";
    case FIELD_CHECK: return "checkbox";
    default: return nullptr;
    }
}

void SetControl(FormFieldRecord& field, const wxString& text) {
    switch (field.kind) {
    case FIELD_TEXT:
        static_cast<wxTextCtrl*>(field.control)->SetValue(text);
        break;
    case FIELD_COMBO:
        static_cast<wxComboBox*>(field.control)->SetValue(text);
        break;
    case FIELD_RADIO:
        static_cast<wxRadioBox*>(field.control)->SetStringSelection(text);
        break;
    case FIELD_LIST: {
        auto* list = static_cast<wxListCtrl*>(field.control);
        long item = list->FindItem(-1, text);
        if (item != -1)
            list->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        break;
    }
    case FIELD_CHECK:
        static_cast<wxCheckBox*>(field.control)->SetValue(text == "1");
        break;
    default:
        break;
    }
}

void RestorePage(FormPageRecord& page, const xmlkit::XmlNode& element) {
    int k = 0;
    for (xmlkit::XmlNode node = element.FirstChild(); node && k < page.fieldCount; node = node.Next()) {
        if (!node.IsElement())
            continue;
        FormFieldRecord& field = page.fields[k];
        const char* tag = TagOfKind(field.kind);
        if (!tag || !node.Name().StartsWith(tag))
            continue;
        if (field.control)
            SetControl(field, node.FirstChildText());
        ++k;
    }
}

} // namespace

std::string FormInstanceWriter::Compose(FormInstanceRecord* record, const wxString& date) {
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
    if (record->pageCount <= 0) {
        w.Empty("instanceData");
    } else {
        w.Open("instanceData");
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
    const std::string bytes = Compose(record, wxDateTime::Now().FormatISODate());
    return xmlkit::WriteFileAtomic(basePath + ".i", bytes, why);
}

bool CopyFileWhole(const wxString& from, const wxString& target, wxString* why) {
    std::string bytes;
    return xmlkit::ReadFileBytes(from, &bytes, why) && xmlkit::WriteFileAtomic(target, bytes, why);
}

FormInstanceReader::FormInstanceReader() : doc(std::make_unique<xmlkit::XmlDocument>()) {}

FormInstanceReader::~FormInstanceReader() = default;

bool FormInstanceReader::ReadInfo(FormInstanceRecord* record, const wxString& path) {
    toldUser = false;
    std::string bytes;
    wxString error;
    bool loaded = xmlkit::ReadFileBytes(path, &bytes, &error) && doc->Parse(bytes, &error);
    if (!loaded) {
        doc->Clear();
        wxMessageBox(wxString::Format("Couldn't parse the file you chose:\n%s", error), "Error", wxOK | wxCENTRE);
        toldUser = true;
        return false;
    }
    xmlkit::XmlNode info = doc->Root().FindDescendant("instanceInfo");
    if (!info)
        return false;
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

bool FormInstanceReader::ReadData(FormInstanceRecord* record) {
    xmlkit::XmlNode root = doc->Root();
    if (!root)
        return true;
    xmlkit::XmlNode data = root.FindDescendant("instanceData");
    if (!data)
        return true;
    int i = -1;
    for (xmlkit::XmlNode node = data.FirstChild(); node; node = node.Next()) {
        if (!node.IsElement())
            continue;
        wxString rest;
        long n = 0;
        if (!node.Name().StartsWith("Page_", &rest) || !rest.ToLong(&n, 10))
            continue;
        ++i;
        if (n == i && i < record->pageCount && i < MAX_FORM_PAGES)
            RestorePage(record->pages[i], node);
    }
    return true;
}
