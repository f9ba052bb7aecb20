// The server's list reply: decoding by its byte-order mark and the split into offered names.
// Every name offered must be a plain, trimmed file name without a comma.
#include "core/TemplateList.h"
#include "tests/fuzz/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::InitOnce();
    const wxString text = DecodeListText(qfuzz::Bytes(data, size));
    for (const wxString& name : ParseTemplateList(text)) {
        qfuzz::Check(IsPlainTemplateName(name), "an offered name is not a plain file name");
        qfuzz::Check(name.find(',') == wxString::npos, "an offered name holds a comma");
        wxString trimmed = name;
        trimmed.Trim(true).Trim(false);
        qfuzz::Check(trimmed == name, "an offered name is not trimmed");
    }
    return 0;
}
