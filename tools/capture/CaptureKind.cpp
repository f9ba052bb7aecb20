/*
 * The two kinds differ only in data; the braced values follow the order of CaptureKind's fields.
 */
#include "tools/capture/CaptureKind.h"

namespace capture {

CaptureKind SignatureKind() {
    return {"Signature", "Sign with the mouse in the white strip, then press Save.", wxSize(520, 150), 2,
            "tmpsig.gif"};
}

CaptureKind SketchKind() {
    return {"Sketch", "Draw with the mouse (left button held down), then press Save.", wxSize(640, 440), 3,
            "tmpsketch.gif"};
}

} // namespace capture
