// The instance reader: identity and data of arbitrary bytes read into the real controls of a form
// built from a template. Whatever was read, saving it must give a file that reopens into the same
// values (saving again gives the same bytes), so a hostile file can neither crash the reader nor
// make the user's next save unreadable.
#include "core/FormInstanceFile.h"
#include "forms/FormInstanceHandler.h"
#include "forms/FormInstanceReader.h"
#include "forms/FormOpen.h"
#include "forms/FormTemplateFrame.h"
#include "tests/fuzz/FuzzCommon.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

namespace {

FormTemplateFrame* form = nullptr;
wxString incompleteDir;

// Puts every control and the identity back as they were, so each input starts alike.
void Reset(FormInstanceHandler* h) {
    FormInstanceRecord& r = h->record;
    r.templateId = r.instanceName = r.collectDate = wxString();
    r.formName = "AllKinds";
    r.userName = "jo";
    r.orgCode = "ORG1";
    r.accountId = "1001";
    for (int p = 0; p < r.pageCount; ++p) {
        for (int f = 0; f < r.pages[p].fieldCount; ++f) {
            FormFieldRecord& field = r.pages[p].fields[f];
            switch (field.kind) {
            case FIELD_TEXT: static_cast<wxTextCtrl*>(field.control)->SetValue(wxString()); break;
            case FIELD_COMBO: static_cast<wxComboBox*>(field.control)->SetValue(wxString()); break;
            case FIELD_RADIO: static_cast<wxRadioBox*>(field.control)->SetSelection(0); break;
            case FIELD_LIST: {
                auto* list = static_cast<wxListCtrl*>(field.control);
                for (long i = 0; i < list->GetItemCount(); ++i)
                    list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
                break;
            }
            case FIELD_CHECK: static_cast<wxCheckBox*>(field.control)->SetValue(false); break;
            default: break;
            }
        }
    }
}

std::string SaveAndRead(FormInstanceHandler* h, const char* name) {
    qfuzz::Check(h->SaveInstance(name), "an instance read from a file cannot be saved again");
    return qfuzz::GetFile((incompleteDir + "/" + name + ".i").utf8_string());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qfuzz::InitGui(argc, argv);
    incompleteDir = wxString::FromUTF8(qfuzz::ScratchDir());
    form = qfuzz::OpenFixtureForm(incompleteDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FormInstanceHandler* h = form->Handler();
    Reset(h);
    const std::string path = qfuzz::ScratchDir() + "/input.i";
    qfuzz::PutFile(path, qfuzz::Bytes(data, size));

    FormInstanceReader reader;
    const bool read = reader.ReadInfo(&h->record, wxString::FromUTF8(path));
    reader.ReadData(&h->record);
    if (!read)
        return 0;

    const std::string first = SaveAndRead(h, "first");
    Reset(h);
    FormInstanceReader again;
    qfuzz::Check(again.ReadInfo(&h->record, incompleteDir + "/first.i"), "a saved instance does not reopen");
    again.ReadData(&h->record);
    const std::string second = SaveAndRead(h, "second");
    qfuzz::Check(first == second, "a saved instance does not reopen into the values it saved");
    return 0;
}
