// The form window built from an arbitrary template, as the forms manager builds it from a
// downloaded one: loaded into a holder, the window made from its "Form_frame", the field table
// registered, the window destroyed. Nothing may crash. The toolkit's own checks of what a template
// asks of its controls and sizers (an empty sizer item, say) are its refusals, not findings.
#include "forms/FormInstanceHandler.h"
#include "forms/FormTemplateFrame.h"
#include "tests/fuzz/FuzzCommon.h"

#include <wx/app.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qfuzz::InitGui(argc, argv, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = qfuzz::ScratchDir() + "/input.t";
    qfuzz::PutFile(path, qfuzz::Bytes(data, size));
    auto* holder = new FormInstanceHandler();
    if (!holder->LoadTemplate(wxString::FromUTF8(path))) {
        delete holder;
        return 0;
    }
    auto* form = new FormTemplateFrame(nullptr, holder);
    const FormInstanceRecord& r = form->Handler()->record;
    qfuzz::Check(r.pageCount >= 0 && r.pageCount <= MAX_FORM_PAGES, "page count out of bounds");
    form->Destroy();
    wxTheApp->ProcessIdle();
    return 0;
}
