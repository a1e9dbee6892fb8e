// A TLS web server on a loopback port whose certificate nobody vouches for (openssl's s_server with
// a certificate it signed itself), for the checks that such a server is refused.
#pragma once

#include "platform/testing/loopback_server.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

// A certificate for 127.0.0.1 (its name and its address) that it signed itself, and its key; false
// when openssl could not make them.
inline bool MakeSelfSignedCertificate(const std::string &Cert, const std::string &Key) {
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
                             "subjectAltName=IP:127.0.0.1 -keyout '" +
                             Key + "' -out '" + Cert + "' >/dev/null 2>&1";
    return std::system(make.c_str()) == 0;
}

class TSelfSignedTlsServer {
  public:
    // Folder: where the key and certificate are made. Available() is false without openssl.
    explicit TSelfSignedTlsServer(const std::string &Folder) {
        if (std::system("command -v openssl > /dev/null 2>&1") != 0)
            return;
        FHasOpenssl = true;
        if (std::system(("mkdir -p '" + Folder + "'").c_str()) != 0 ||
            !MakeSelfSignedCertificate(Folder + "/cert.pem", Folder + "/key.pem"))
            return;
        {
            TLoopbackServer probe; // borrows a free port
            FPort = probe.Port();
        }
        FPid = fork();
        if (FPid < 0)
            return;
        if (FPid == 0) {
            const std::string accept = "127.0.0.1:" + std::to_string(FPort);
            const std::string cert = Folder + "/cert.pem", key = Folder + "/key.pem";
            // Only quiets the server; a failure changes nothing a test checks.
            (void)std::freopen("/dev/null", "w", stdout);
            (void)std::freopen("/dev/null", "w", stderr);
            execlp("openssl", "openssl", "s_server", "-accept", accept.c_str(), "-cert", cert.c_str(), "-key",
                   key.c_str(), "-www", static_cast<char *>(nullptr));
            _exit(127);
        }
        // Waits (bounded) until it listens.
        FUp = WaitForListener(FPort, 100, 50);
    }
    ~TSelfSignedTlsServer() {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
        }
    }
    TSelfSignedTlsServer(const TSelfSignedTlsServer &) = delete;
    TSelfSignedTlsServer &operator=(const TSelfSignedTlsServer &) = delete;

    bool Available() const { return FHasOpenssl; }
    // Listening and answering with its certificate.
    bool Up() const { return FUp; }
    std::string Url(const std::string &Path = "/") const {
        return "https://127.0.0.1:" + std::to_string(FPort) + Path;
    }

  private:
    bool FHasOpenssl = false;
    bool FUp = false;
    int FPort = 0;
    pid_t FPid = -1;
};

} // namespace testsupport
