// Signature capture: exit code 0 when "tmpsig.gif" was saved in the current folder, 1 otherwise.
#include "tools/capture/CaptureApp.h"

int main(int argc, char** argv) { return capture::RunCaptureProgram(argc, argv, capture::SignatureKind()); }
