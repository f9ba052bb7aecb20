/*
 * Loads a form template into an XML resource loader that has builders only for the classes the
 * template rules allow. The file is checked before the loader sees it. BuildFieldTable then walks
 * the pages of Form_notebook down a fixed chain of container classes and records each page's field
 * controls. Those records drive CurrentEntries, SaveInstance and ClearPage. The order of calls is
 * LoadTemplate, then BuildFieldTable once the frame exists, since AddField records nothing without
 * it. After that the records can be read. The curPage and curField cursors number pages and fields
 * in the order they are found.
 */
#include "forms/FormInstanceHandler.h"

#include "core/FormInstanceFile.h"
#include "core/Messages.h"
#include "core/Paths.h"
#include "core/TemplateCheck.h"
#include "core/TemplateRules.h"

#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xh_bmp.h>
#include <wx/xrc/xh_bmpbt.h>
#include <wx/xrc/xh_bttn.h>
#include <wx/xrc/xh_chckb.h>
#include <wx/xrc/xh_chckl.h>
#include <wx/xrc/xh_choic.h>
#include <wx/xrc/xh_combo.h>
#include <wx/xrc/xh_frame.h>
#include <wx/xrc/xh_gauge.h>
#include <wx/xrc/xh_html.h>
#include <wx/xrc/xh_listb.h>
#include <wx/xrc/xh_listc.h>
#include <wx/xrc/xh_notbk.h>
#include <wx/xrc/xh_panel.h>
#include <wx/xrc/xh_radbt.h>
#include <wx/xrc/xh_radbx.h>
#include <wx/xrc/xh_scwin.h>
#include <wx/xrc/xh_sizer.h>
#include <wx/xrc/xh_slidr.h>
#include <wx/xrc/xh_spin.h>
#include <wx/xrc/xh_statbar.h>
#include <wx/xrc/xh_stbmp.h>
#include <wx/xrc/xh_stbox.h>
#include <wx/xrc/xh_stlin.h>
#include <wx/xrc/xh_sttxt.h>
#include <wx/xrc/xh_text.h>

#include <map>
#include <memory>
#include <set>

namespace {

// Cursor value meaning no page or field yet; the first page or field found moves it to 0.
constexpr int NO_CURSOR = 0xffff;

// A node without a class attribute gives an empty string, which matches no level and no kind.
wxString ClassOf(const wxXmlNode* node) { return node->GetAttribute("class", wxString()); }

// The chain of classes between a notebook page (level 1) and the field control (level 10).
bool MatchesLevel(const wxString& cls, int level) {
    // The levels are the depth below a notebookpage. For example: wxPanel(2) > wxBoxSizer(3) >
    // sizeritem(4) > wxScrolledWindow(5) > wxFlexGridSizer(6) > sizeritem(7) > wxFlexGridSizer(8)
    // > sizeritem(9) > wxTextCtrl(10). Any other class at a level ends the walk down that branch.
    switch (level) {
    case 2: return cls == "wxPanel";
    case 3: return cls == "wxBoxSizer";
    case 4: return cls == "sizeritem";
    case 5: return cls == "wxScrolledWindow" || cls == "wxPanel";
    case 6: return cls == "wxFlexGridSizer";
    case 7: return cls == "sizeritem";
    case 8: return cls == "wxFlexGridSizer";
    case 9: return cls == "sizeritem";
    default: return false;
    }
}

int KindOfClass(const wxString& cls) {
    if (cls == "wxTextCtrl") return FIELD_TEXT;
    if (cls == "wxComboBox") return FIELD_COMBO;
    if (cls == "wxRadioBox") return FIELD_RADIO;
    if (cls == "wxListCtrl") return FIELD_LIST;
    if (cls == "wxCheckBox") return FIELD_CHECK;
    return FIELD_NONE;
}

// A control is recorded only if its real class matches the kind, which makes the static_casts in
// ReadControl, SaveInstance and ClearPage hold.
bool WindowIsOfKind(wxWindow* w, int kind) {
    switch (kind) {
    case FIELD_TEXT: return w->IsKindOf(wxCLASSINFO(wxTextCtrl));
    case FIELD_COMBO: return w->IsKindOf(wxCLASSINFO(wxComboBox));
    case FIELD_RADIO: return w->IsKindOf(wxCLASSINFO(wxRadioBox));
    case FIELD_LIST: return w->IsKindOf(wxCLASSINFO(wxListCtrl));
    case FIELD_CHECK: return w->IsKindOf(wxCLASSINFO(wxCheckBox));
    default: return false;
    }
}

// The toolkit's builder of each class a form may hold; one builder makes the classes of one family.
struct Builder {
    // Several class names share one family. For example, wxBoxSizer and sizeritem are both
    // "sizer", so they get a single wxSizerXmlHandler.
    const char* family;
    wxXmlResourceHandler* (*make)();
};
template <class Handler>
wxXmlResourceHandler* Make() {
    return new Handler;
}
const std::map<std::string, Builder>& Builders() {
    // Built once, on first use.
    static const std::map<std::string, Builder> builders = {
        {"wxFrame", {"frame", Make<wxFrameXmlHandler>}},
        {"wxPanel", {"panel", Make<wxPanelXmlHandler>}},
        {"wxScrolledWindow", {"scrolled", Make<wxScrolledWindowXmlHandler>}},
        {"wxNotebook", {"notebook", Make<wxNotebookXmlHandler>}},
        {"notebookpage", {"notebook", Make<wxNotebookXmlHandler>}},
        {"wxBoxSizer", {"sizer", Make<wxSizerXmlHandler>}},
        {"wxStaticBoxSizer", {"sizer", Make<wxSizerXmlHandler>}},
        {"wxGridSizer", {"sizer", Make<wxSizerXmlHandler>}},
        {"wxFlexGridSizer", {"sizer", Make<wxSizerXmlHandler>}},
        {"sizeritem", {"sizer", Make<wxSizerXmlHandler>}},
        {"spacer", {"sizer", Make<wxSizerXmlHandler>}},
        {"wxStaticText", {"statictext", Make<wxStaticTextXmlHandler>}},
        {"wxStaticLine", {"staticline", Make<wxStaticLineXmlHandler>}},
        {"wxStaticBox", {"staticbox", Make<wxStaticBoxXmlHandler>}},
        {"wxStaticBitmap", {"staticbitmap", Make<wxStaticBitmapXmlHandler>}},
        {"wxButton", {"button", Make<wxButtonXmlHandler>}},
        {"wxBitmapButton", {"bitmapbutton", Make<wxBitmapButtonXmlHandler>}},
        {"wxTextCtrl", {"text", Make<wxTextCtrlXmlHandler>}},
        {"wxComboBox", {"combo", Make<wxComboBoxXmlHandler>}},
        {"wxChoice", {"choice", Make<wxChoiceXmlHandler>}},
        {"wxListBox", {"listbox", Make<wxListBoxXmlHandler>}},
        {"wxCheckListBox", {"checklistbox", Make<wxCheckListBoxXmlHandler>}},
        {"wxRadioBox", {"radiobox", Make<wxRadioBoxXmlHandler>}},
        {"wxRadioButton", {"radiobutton", Make<wxRadioButtonXmlHandler>}},
        {"wxCheckBox", {"checkbox", Make<wxCheckBoxXmlHandler>}},
        {"wxListCtrl", {"list", Make<wxListCtrlXmlHandler>}},
        {"listcol", {"list", Make<wxListCtrlXmlHandler>}},
        {"listitem", {"list", Make<wxListCtrlXmlHandler>}},
        {"wxSpinCtrl", {"spin", Make<wxSpinCtrlXmlHandler>}},
        {"wxSlider", {"slider", Make<wxSliderXmlHandler>}},
        {"wxGauge", {"gauge", Make<wxGaugeXmlHandler>}},
        {"wxHtmlWindow", {"html", Make<wxHtmlWindowXmlHandler>}},
        {"wxStatusBar", {"statusbar", Make<wxStatusBarXmlHandler>}},
        {"wxBitmap", {"bitmap", Make<wxBitmapXmlHandler>}},
        {"wxIcon", {"icon", Make<wxIconXmlHandler>}},
    };
    return builders;
}

} // namespace

// Templates are never reloaded behind our back: the holder checks a file once, when it loads it. No
// template may have the toolkit build a class of its own choosing in place of a control: that class is
// then used as the control it stands for. The toolkit gets the builders of the classes a form may hold
// (core/TemplateRules.h) and no other, so that it builds nothing the template check does not know.
FormInstanceHandler::FormInstanceHandler(int flags, const wxString& /*domain*/)
    : wxXmlResource(flags | wxXRC_NO_RELOADING | wxXRC_NO_SUBCLASSING, wxString()) {
    // Families already given a handler, so each builder is added at most once.
    std::set<std::string> added;
    for (const templaterules::Class& cls : templaterules::Classes()) {
        const auto builder = Builders().find(cls.name);
        // A rule class with no entry here gets no builder; ClassesWithoutBuilder lists such
        // classes.
        if (builder != Builders().end() && added.insert(builder->second.family).second)
            AddHandler(builder->second.make());
    }
    ResetCursor();
}

std::vector<std::string> FormInstanceHandler::ClassesWithoutBuilder() {
    std::vector<std::string> missing;
    for (const templaterules::Class& cls : templaterules::Classes())
        if (Builders().find(cls.name) == Builders().end())
            missing.push_back(cls.name);
    return missing;
}

FormInstanceHandler::~FormInstanceHandler() = default;

void FormInstanceHandler::ResetCursor() {
    curField = NO_CURSOR;
    curPage = NO_CURSOR;
}

bool FormInstanceHandler::LoadTemplate(const wxString& path, wxString* why) {
    auto fail = [&](const wxString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    // A holder takes one template; templatePath is set only after a successful load.
    if (HasTemplate())
        return fail(wxString::Format("This form holds the template \"%s\" already.", templatePath));
    if (!wxFileName::FileExists(path))
        return fail(wxString::Format("The form template \"%s\" does not exist.", path));

    // The template is checked and its tree built in one pass, before the toolkit sees any of it: the
    // toolkit then loads exactly what was checked.
    auto doc = std::make_unique<wxXmlDocument>();
    const TemplateCheck check = CheckTemplateFile(path, doc.get());
    if (!check.Passed()) {
        wxString reason = wxString::Format("The form template \"%s\" ", path) + TemplateProblemText(check);
        if (check.problem == TemplateProblem::NotXml && !check.detail.empty())
            reason += "\n" + (check.line > 0 ? wxString::Format("line %d: ", check.line) : wxString()) + check.detail;
        return fail(reason);
    }
    bool loaded;
    {
        // The toolkit's own log messages are silenced; the failure is reported only through why.
        wxLogNull quiet;
        // LoadDocument takes ownership of the document, hence release().
        loaded = LoadDocument(doc.release(), path);
    }
    if (!loaded)
        return fail(wxString::Format("The form template \"%s\" cannot be loaded.", path));
    templatePath = path;
    return true;
}

int FormInstanceHandler::BuildFieldTable() {
    // Searches the whole resource tree for a wxNotebook named Form_notebook; without one no fields
    // are recorded and 0 is returned.
    wxXmlNode* notebook = FindResource("Form_notebook", "wxNotebook", true);
    if (!notebook)
        return 0;
    for (wxXmlNode* page = notebook->GetChildren(); page; page = page->GetNext()) {
        if (page->GetType() != wxXML_ELEMENT_NODE || ClassOf(page) != "notebookpage")
            continue;
        // Pages beyond MAX_FORM_PAGES are skipped without being counted.
        if (record.pageCount >= MAX_FORM_PAGES)
            continue;
        // Field numbering restarts for each page. For example, the third page sets curPage to 2
        // and pageCount to 3.
        curPage = curPage == NO_CURSOR ? 0 : curPage + 1;
        curField = NO_CURSOR;
        record.pageCount = curPage + 1;
        WalkLevel(page, 2);
    }
    return 1;
}

void FormInstanceHandler::WalkLevel(wxXmlNode* parent, int level) {
    for (wxXmlNode* child = parent->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString cls = ClassOf(child);
        // At level 10 only a known field class with a nonzero kind is recorded, and the walk goes
        // no deeper.
        if (level == 10) {
            if (int kind = KindOfClass(cls))
                AddField(kind, child);
        } else if (MatchesLevel(cls, level)) {
            WalkLevel(child, level + 1);
        }
    }
}

void FormInstanceHandler::AddField(int kind, wxXmlNode* object) {
    if (curPage == NO_CURSOR || !frame)
        return;
    FormPageRecord& page = record.pages[curPage];
    if (page.fieldCount >= MAX_PAGE_FIELDS)
        return;
    const wxString name = object->GetAttribute("name", wxString());
    if (name.empty())
        return;
    // The control is looked up in the frame by the XRC id of its name. A missing control or one of
    // the wrong class is skipped, and curField does not advance.
    wxWindow* control = frame->FindWindow(wxXmlResource::GetXRCID(name, wxID_NONE));
    if (!control || !WindowIsOfKind(control, kind))
        return;

    // curField advances only for accepted fields, so the recorded fields stay packed from index 0.
    curField = curField == NO_CURSOR ? 0 : curField + 1;
    page.fieldCount = curField + 1;
    FormFieldRecord& field = page.fields[curField];
    field.control = control;
    field.name = name;
    field.kind = kind;
    field.required.clear();
    // Only the first <required> child counts, and only its first text or CDATA content; without
    // one the field stays empty and is not required.
    for (wxXmlNode* child = object->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "required")
            continue;
        for (wxXmlNode* text = child->GetChildren(); text; text = text->GetNext()) {
            if (text->GetType() == wxXML_TEXT_NODE || text->GetType() == wxXML_CDATA_SECTION_NODE) {
                field.required = text->GetContent();
                break;
            }
        }
        break;
    }
}

namespace {

// What a field's control holds now, as SaveInstance gathers it: the text, or the check box state.
void ReadControl(const FormFieldRecord& field, wxString* value, bool* checked) {
    // Check boxes fill only checked, and every other kind fills only value. A list gives its first
    // selected item, or an empty string when none is selected.
    switch (field.kind) {
    case FIELD_TEXT:
        *value = static_cast<wxTextCtrl*>(field.control)->GetValue();
        break;
    case FIELD_COMBO:
        *value = static_cast<wxComboBox*>(field.control)->GetValue();
        break;
    case FIELD_RADIO:
        *value = static_cast<wxRadioBox*>(field.control)->GetStringSelection();
        break;
    case FIELD_LIST: {
        auto* list = static_cast<wxListCtrl*>(field.control);
        long item = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        *value = item == -1 ? wxString() : list->GetItemText(item);
        break;
    }
    case FIELD_CHECK:
        *checked = static_cast<wxCheckBox*>(field.control)->GetValue();
        break;
    default:
        break;
    }
}

// Brings the form's page `page` to the front and puts the cursor in `control`.
void ShowField(wxWindow* control, int page) {
    if (!control)
        return;
    // The nearest book-control ancestor gets the page, if it has that many pages; ChangeSelection
    // sends no page-change events.
    for (wxWindow* w = control->GetParent(); w; w = w->GetParent()) {
        if (auto* book = dynamic_cast<wxBookCtrlBase*>(w)) {
            if (page < static_cast<int>(book->GetPageCount()))
                book->ChangeSelection(page);
            break;
        }
    }
    control->SetFocus();
}

} // namespace

std::vector<wxString> FormInstanceHandler::CurrentEntries() const {
    std::vector<wxString> entries;
    for (int p = 0; p < record.pageCount; ++p) {
        const FormPageRecord& page = record.pages[p];
        for (int f = 0; f < page.fieldCount; ++f) {
            const FormFieldRecord& field = page.fields[f];
            wxString value;
            bool checked = false;
            ReadControl(field, &value, &checked);
            // Gives one entry per recorded field, page by page; check boxes become "1" or "0".
            entries.push_back(field.kind == FIELD_CHECK ? wxString(checked ? "1" : "0") : value);
        }
    }
    return entries;
}

bool FormInstanceHandler::SaveInstance(const wxString& name) {
    for (int p = 0; p < record.pageCount; ++p) {
        FormPageRecord& page = record.pages[p];
        for (int f = 0; f < page.fieldCount; ++f) {
            FormFieldRecord& field = page.fields[f];
            ReadControl(field, &field.value, &field.checked);
            // The modified flag of each text control is cleared as it is read, even if the save
            // then stops.
            if (field.kind == FIELD_TEXT)
                static_cast<wxTextCtrl*>(field.control)->DiscardEdits();
            const bool checkRequired = field.kind == FIELD_TEXT || field.kind == FIELD_RADIO;
            // Only text and radio fields with required "1" are checked. The first empty one ends
            // the save, and the values of the fields before it are already stored in the record.
            if (checkRequired && field.required == "1" && field.value.empty()) {
                // Told over the form itself, which then shows the page with the empty field.
                wxWindow* control = field.control;
                wxMessageBox("Please complete all of the shaded fields", "Incomplete Form Error", wxOK | wxCENTRE,
                             control ? wxGetTopLevelParent(control) : nullptr);
                ShowField(control, p);
                return false;
            }
        }
    }

    // With no folder set, nothing is written.
    if (!basePath) {
        wxMessageBox("The form could not be saved: no folder for incomplete forms is set.", "Error",
                     wxOK | wxCENTRE);
        return false;
    }
    const wxString path = JoinPath(*basePath, name);
    FormInstanceWriter writer;
    wxString why;
    // The record is written with the values just gathered.
    if (!writer.Write(&record, path, &why)) {
        wxMessageBox(wxString::Format("The form could not be saved as \"%s.i\":\n%s", path, why), "Error",
                     wxOK | wxCENTRE);
        return false;
    }
    return true;
}

int FormInstanceHandler::ClearPage(int page) {
    if (page < 0 || page >= record.pageCount)
        return 0;
    FormPageRecord& p = record.pages[page];
    for (int f = 0; f < p.fieldCount; ++f) {
        FormFieldRecord& field = p.fields[f];
        // Text fields are emptied and check boxes unchecked; combo boxes, radio boxes and lists
        // keep their values. An out-of-range page changes nothing.
        if (field.kind == FIELD_TEXT)
            static_cast<wxTextCtrl*>(field.control)->SetValue(wxString());
        else if (field.kind == FIELD_CHECK)
            static_cast<wxCheckBox*>(field.control)->SetValue(false);
    }
    return 0;
}
