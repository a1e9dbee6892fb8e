// An SSH server on a loopback port for the upload tests: the system's own sshd, started with a
// configuration and host keys made in a folder of the test's, password logins on (no account of
// the test's can log in: the tests check what happens before and at the login). Available() is
// false without openssh-server; every wait is bounded and the destructor stops the server.
#pragma once

#include "platform/testing/loopback_server.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace testsupport {

class TSshTestServer {
  public:
    explicit TSshTestServer(const std::filesystem::path &Folder) : FFolder(Folder) {
        const char *sshd = "/usr/sbin/sshd";
        if (::access(sshd, X_OK) != 0 || std::system("command -v ssh-keygen >/dev/null 2>&1") != 0)
            return;
        FInstalled = true;
        if (::geteuid() == 0)
            std::filesystem::create_directories("/run/sshd"); // sshd started by root insists on it
        std::filesystem::create_directories(Folder);
        for (const char *key : {"server_key", "other_key"}) {
            const std::string cmd =
                "ssh-keygen -q -t ed25519 -N '' -f '" + (Folder / key).string() + "' </dev/null >/dev/null";
            if (std::system(cmd.c_str()) != 0)
                return;
        }
        {
            TLoopbackServer probe; // borrows a free port
            FPort = probe.Port();
        }
        std::ofstream(Folder / "sshd_config")
            << "Port " << FPort << "\nListenAddress 127.0.0.1\nHostKey " << (Folder / "server_key").string()
            << "\nPidFile " << (Folder / "pid").string()
            << "\nUsePAM no\nPasswordAuthentication yes\nSubsystem sftp internal-sftp\n";
        std::vector<std::string> args = {sshd, "-D", "-E", (Folder / "log").string(), "-f",
                                         (Folder / "sshd_config").string()};
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&FPid, sshd, nullptr, nullptr, argv.data(), environ) != 0) {
            FPid = -1;
            return;
        }
        FUp = WaitForListener(FPort, 500, 10);
    }
    ~TSshTestServer() {
        if (FPid > 0) {
            ::kill(FPid, SIGTERM);
            ::waitpid(FPid, nullptr, 0);
        }
    }
    TSshTestServer(const TSshTestServer &) = delete;
    TSshTestServer &operator=(const TSshTestServer &) = delete;

    // openssh-server is installed (else the tests skip).
    bool Available() const { return FInstalled; }
    // Listening on Port().
    bool Up() const { return FUp; }
    int Port() const { return FPort; }
    // How a known-hosts file names this server: "[127.0.0.1]:port".
    std::string HostEntry() const { return "[127.0.0.1]:" + std::to_string(FPort); }
    // A known-hosts line for this server with its own key, or with another key ("other_key").
    std::string KnownHostsLine(const char *Key = "server_key") const {
        std::ifstream in(FFolder / (std::string(Key) + ".pub"));
        const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return HostEntry() + " " + line.substr(0, line.find(' ', line.find(' ') + 1)) + "\n"; // no comment
    }

  private:
    std::filesystem::path FFolder;
    int FPort = 0;
    pid_t FPid = -1;
    bool FInstalled = false, FUp = false;
};

} // namespace testsupport
