// Child processes of the benchmarks, started with an argument vector (never a shell).
#pragma once

#include <spawn.h>

#include <stdexcept>
#include <string>
#include <vector>

extern char **environ;

inline pid_t Spawn(const std::vector<std::string> &Args) {
    std::vector<char *> argv;
    for (const std::string &a : Args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + Args[0]);
    return pid;
}
