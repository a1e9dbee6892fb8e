// Replaying damaged copies of good input through a parser: every cut-off copy (each length from
// nothing to the whole) and every copy with one bit flipped. Whatever the parser reads from outside
// must meet each of them with a result or our Exception; anything else fails the test and names the
// copy (a crash or a hang shows under the sanitizers and the test time limit).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct TDamagedCopy {
    std::string Bytes;
    std::string What; // "cut at 12", "bit 3 of byte 7 flipped"
};

// Every cut-off copy, then every byte with one of its bits flipped (bit i % 8 of byte i).
std::vector<TDamagedCopy> DamagedCopies(std::string_view Good);

// Hands each damaged copy of Good to Parse; Parse may return or throw an Exception. Parse may use
// gtest assertions of its own (for instance that what loads saves and loads again).
void ReplayDamagedCopies(std::string_view Good, const std::function<void(const std::string &Bytes)> &Parse);

// The files of a folder of malformed samples (tests/data/malformed), sorted by name; empty when the
// folder does not exist.
std::vector<std::string> MalformedSamples(const std::string &Folder);

} // namespace testsupport
