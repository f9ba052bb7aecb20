// The configuration reader over arbitrary bytes.
#include "core/ApplConfigMngr.h"
#include "tests/fuzz/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::InitOnce();
    ApplConfigMngr cfg;
    wxString messages;
    cfg.ReadConfigBytes(qfuzz::Bytes(data, size), &messages);
    return 0;
}
