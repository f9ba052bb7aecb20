#include "tests/fuzz/FuzzCommon.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstdlib>
#include <unistd.h>

namespace qfuzz {

void InitOnce() {
    static bool done = false;
    if (done)
        return;
    done = true;
    static char keyDir[] = "/tmp/qfuzz-keys-XXXXXX";
    if (mkdtemp(keyDir))
        setenv("XDG_CONFIG_HOME", keyDir, 1);
    static wxInitializer init;
    wxLog::SetActiveTarget(new wxLogStderr);
    wxLog::EnableLogging(false);
}

std::string Bytes(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

} // namespace qfuzz
