#pragma once
// Entry of the signature and sketch programs: one capture window; the exit code says whether a
// picture was saved (0) or not (1).
#include "tools/capture/CaptureKind.h"

namespace capture {

int RunCaptureProgram(int argc, char** argv, const CaptureKind& kind);

} // namespace capture
