// The picture headers the template check reads from files of the templates folder before anything
// decodes them: over arbitrary bytes it never reads past them, and what it tells holds together (a kind
// with at least one frame, nothing at all for bytes it cannot read).
#include "core/PictureHeader.h"
#include "tests/fuzz/FuzzCommon.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the bytes given, so that a read past them is found.
    const std::vector<unsigned char> bytes(data, data + size);
    const PictureHeader h = ReadPictureHeader(bytes.data(), bytes.size());
    if (h.type == PictureType::Unknown) {
        qfuzz::Check(h.frames == 0 && h.pixels == 0, "an unknown picture with frames or pixels");
        return 0;
    }
    qfuzz::Check(h.frames >= 1, "a picture without frames");
    return 0;
}
