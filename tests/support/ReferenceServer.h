#pragma once
// The reference forms server of server/ (PHP's built-in web server) on a free loopback port, storing
// into a given folder, for the lifetime of the object. Running() is false when php is not installed.
#include <wx/string.h>

#include <string>

namespace qtest {

// The php program along PATH, or "" when there is none.
std::string FindPhp();

class ReferenceServer {
public:
    explicit ReferenceServer(const wxString& dataDir);
    ~ReferenceServer();
    ReferenceServer(const ReferenceServer&) = delete;
    ReferenceServer& operator=(const ReferenceServer&) = delete;
    bool Running() const { return pid > 0; }
    int Port() const { return port; }
    wxString BaseUrl() const { return wxString::Format("http://127.0.0.1:%d/", port); }

private:
    int pid = 0;
    int port = 0;
};

} // namespace qtest
