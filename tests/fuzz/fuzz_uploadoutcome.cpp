// The upload outcome: how much of the body the server takes and what it answers (the fuzzer's bytes
// as they are) decide whether the form moves to the submitted forms. A form moves only when every byte
// of it went out and the answer is a 2xx status, exactly what was sent moves, and nothing is left
// behind either way (tests/fuzz/UploadOutcomeCheck.h).
#include "tests/fuzz/FuzzCommon.h"
#include "tests/fuzz/UploadOutcomeCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::InitOnce();
    // A short wait before the Cancel keeps the fuzzer busy with new answers rather than stuck ones.
    const uploadcheck::Result result = uploadcheck::Run(qfuzz::Bytes(data, size), qfuzz::ScratchDir() + "/upload", 2);
    if (!result.failure.empty())
        qfuzz::Fail(result.failure);
    return 0;
}
