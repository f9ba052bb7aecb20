// The Open road of an arbitrary template, as the forms manager takes it with a downloaded one: checked
// and loaded into a holder, the window made from its "Form_frame", the field table registered, the
// window shown and laid out, then destroyed. Nothing may crash, and what passes the check is built in
// bounded time and memory (libFuzzer's -timeout and -rss_limit_mb make a run over them a finding).
// Pictures it may name lie beside it: a small one, and the picture bomb under the name of the list reply
// the program keeps in its templates folder. The toolkit's own checks of what a template asks of its
// controls and sizers (an empty sizer item, say) are its refusals, not findings.
#include "forms/FormInstanceHandler.h"
#include "forms/FormTemplateFrame.h"
#include "tests/fuzz/FuzzCommon.h"
#include "tests/support/HostileTemplates.h"

#include <wx/app.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qfuzz::InitGui(argc, argv, false);
    qfuzz::PutFile(qfuzz::ScratchDir() + "/small.png", qtest::GreyPng(16, 16));
    qfuzz::PutFile(qfuzz::ScratchDir() + "/" + qtest::kPictureBombName, qtest::PictureBomb());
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
    form->Show();
    form->Update();
    wxYield();
    form->Destroy();
    wxTheApp->ProcessIdle();
    return 0;
}
