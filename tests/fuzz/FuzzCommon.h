#pragma once
// One-time set-up shared by the fuzz targets: the toolkit's base layer (or a whole GUI application
// for the targets that need real controls), a private key folder, no log windows, and scratch files.
#include "tests/fuzz/FuzzBasics.h"

#include <cstddef>
#include <cstdint>
#include <string>

class FormTemplateFrame;
class wxString;

namespace qfuzz {
// The toolkit's base layer only.
void InitOnce();
// A GUI application (needs a display: scripts/fuzz.sh runs such targets under Xvfb). Every modal
// dialog is answered with OK without being shown, so a message the code under test shows never blocks.
// A failed toolkit check aborts (a finding), unless toolkitChecksFatal is false: for input that the
// toolkit itself checks and refuses (the windows of an arbitrary template), only crashes count.
void InitGui(int* argc, char*** argv, bool toolkitChecksFatal = true);
std::string Bytes(const uint8_t* data, size_t size);
// A private folder for this process's scratch files, in memory when /dev/shm is there.
const std::string& ScratchDir();
// A file of the source tree (fixtures), by its path from the top.
std::string SourceFile(const std::string& relative);

// The form of tests/forms/fixtures/all_kinds.xrc (every field kind), saving into incompleteDir;
// ends the run when it cannot be built.
FormTemplateFrame* OpenFixtureForm(const wxString& incompleteDir);
// Writes bytes to path, replacing it; aborts when it cannot (the fuzz run would be meaningless).
void PutFile(const std::string& path, const std::string& bytes);
// A broken promise of the code under test: says what, then aborts so that libFuzzer keeps the input.
[[noreturn]] void Fail(const std::string& what);
inline void Check(bool ok, const char* what) {
    if (!ok)
        Fail(what);
}
// Names of the entries of a folder, "." and ".." left out.
size_t CountEntries(const std::string& dir);
} // namespace qfuzz
