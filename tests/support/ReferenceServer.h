#pragma once
// The reference forms server of server/ on a free loopback port, storing into a data folder, for the
// lifetime of the object. Two ways to run it:
//   - PhpBuiltIn: PHP's built-in web server with server/router.php;
//   - Nginx: nginx in front of a php-fpm pool, as a real deployment has it (nginx re-frames what the
//     scripts send), both from the system's packages, unprivileged, with every runtime file (config,
//     pid, socket, temporary bodies) in a scratch folder of their own.
//
//     qtest::ReferenceServer srv(qtest::ReferenceServer::Nginx);   // own data folder, gone afterwards
//     ASSERT_TRUE(srv.Running()) << srv.Problem();
//     config.serverUrl = srv.BaseUrl();
//
// The servers' logs go to DataDir()/server.log. Running() is false when a program is missing or does not
// start; Problem() says which and why.
#include <wx/string.h>

#include <sys/types.h>

#include <functional>
#include <string>

namespace qtest {

// The program `name` along PATH (then /usr/sbin, /usr/local/sbin), or "" when there is none.
std::string FindProgram(const std::string& name);
// php (command line), nginx, and php-fpm (Debian names it php-fpmX.Y); "" when missing.
std::string FindPhp();
std::string FindNginx();
std::string FindPhpFpm();

class ReferenceServer {
public:
    enum Kind { PhpBuiltIn, Nginx };

    // With a data folder of its own, removed with the server.
    explicit ReferenceServer(Kind kind = PhpBuiltIn);
    // Stores into dataDir (made when missing, kept afterwards).
    explicit ReferenceServer(const wxString& dataDir, Kind kind = PhpBuiltIn);
    ~ReferenceServer();
    ReferenceServer(const ReferenceServer&) = delete;
    ReferenceServer& operator=(const ReferenceServer&) = delete;

    bool Running() const { return port > 0; }
    int Port() const { return port; }
    wxString BaseUrl() const { return wxString::Format("http://127.0.0.1:%d/", port); }
    const wxString& DataDir() const { return dataDir; }
    Kind GetKind() const { return kind; }
    // Why the server is not running ("" when it is).
    const std::string& Problem() const { return problem; }

    // The folder the server keeps for one user (private templates in templates/, submissions in uploads/):
    // DataDir()/users/ followed by UserFolderName.
    wxString UserDir(const std::string& orgCode, const std::string& accountId, const std::string& userName) const;
    // The server's folder name for a user: organisation code, account id and user name, each with every byte
    // outside [A-Za-z0-9._~-] percent-encoded (upper-case hex), joined by ","; a leading "." as "%2E".
    static std::string UserFolderName(const std::string& orgCode, const std::string& accountId,
                                      const std::string& userName);

    static const char* KindName(Kind kind) { return kind == Nginx ? "nginx + php-fpm" : "PHP built-in server"; }

private:
    void Start();
    bool StartBuiltIn();
    bool StartNginx();
    // Runs the server on a free loopback port, on another one when that was taken in the meantime.
    // spawnOn(port) starts it there: its process, or -1 to give up.
    bool ListenOnFreePort(const std::function<pid_t(int port)>& spawnOn);
    void Fail(const std::string& why);

    Kind kind;
    std::string scratch;   // runtime files; removed on destruction
    wxString dataDir;
    std::string data;      // dataDir as bytes
    std::string problem;
    pid_t serverPid = 0;   // php -S, or the nginx master
    pid_t fpmPid = 0;      // the php-fpm master (Nginx)
    int port = 0;
};

} // namespace qtest
