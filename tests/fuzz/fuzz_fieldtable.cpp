// The field-table walk over arbitrary XRC documents: the document is loaded into a holder of its own
// and walked against the real controls of a form built from a fixture template (fields whose names
// match the fixture's controls are registered). The table must stay within its bounds, hold only
// controls of the kind registered, and compose into a well-formed instance file.
#include "core/FormInstanceFile.h"
#include "forms/FormInstanceHandler.h"
#include "forms/FormOpen.h"
#include "forms/FormTemplateFrame.h"
#include "kits/xml/XmlKit.h"
#include "tests/fuzz/FuzzCommon.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

namespace {

FormTemplateFrame* form = nullptr;
wxString incompleteDir;

bool IsOfKind(wxWindow* w, int kind) {
    switch (kind) {
    case FIELD_TEXT: return w->IsKindOf(wxCLASSINFO(wxTextCtrl));
    case FIELD_COMBO: return w->IsKindOf(wxCLASSINFO(wxComboBox));
    case FIELD_RADIO: return w->IsKindOf(wxCLASSINFO(wxRadioBox));
    case FIELD_LIST: return w->IsKindOf(wxCLASSINFO(wxListCtrl));
    case FIELD_CHECK: return w->IsKindOf(wxCLASSINFO(wxCheckBox));
    default: return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qfuzz::InitGui(argc, argv);
    incompleteDir = wxString::FromUTF8(qfuzz::ScratchDir());
    form = qfuzz::OpenFixtureForm(incompleteDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = qfuzz::ScratchDir() + "/input.xrc";
    qfuzz::PutFile(path, qfuzz::Bytes(data, size));

    FormInstanceHandler holder;
    wxString why;
    if (!holder.LoadTemplate(wxString::FromUTF8(path), &why)) {
        qfuzz::Check(!why.empty(), "a refused template gives no reason");
        return 0;
    }
    holder.SetFrame(form);
    holder.BuildFieldTable();

    FormInstanceRecord& r = holder.record;
    qfuzz::Check(r.pageCount >= 0 && r.pageCount <= MAX_FORM_PAGES, "page count out of bounds");
    int registered = 0;
    for (int p = 0; p < r.pageCount; ++p) {
        const FormPageRecord& page = r.pages[p];
        qfuzz::Check(page.fieldCount >= 0 && page.fieldCount <= MAX_PAGE_FIELDS, "field count out of bounds");
        for (int f = 0; f < page.fieldCount; ++f) {
            const FormFieldRecord& field = page.fields[f];
            qfuzz::Check(field.control != nullptr, "a registered field has no control");
            qfuzz::Check(IsOfKind(field.control, field.kind), "a registered control is not of its kind");
            qfuzz::Check(!field.name.empty(), "a registered field has no name");
            ++registered;
        }
    }

    xmlkit::XmlDocument doc;
    wxString messages;
    const std::string bytes = FormInstanceWriter::Compose(&r, "2026-01-01");
    qfuzz::Check(doc.Parse(bytes, &messages) && messages.empty(), "the instance of a walked template is not well-formed");
    int written = 0;
    if (xmlkit::XmlNode data = doc.Root().FindDescendant("instanceData"))
        for (xmlkit::XmlNode page = data.FirstChild(); page; page = page.Next())
            for (xmlkit::XmlNode field = page.FirstChild(); field; field = field.Next())
                written += field.IsElement() ? 1 : 0;
    qfuzz::Check(written == registered, "the instance does not hold one element per registered field");
    return 0;
}
