// Helpers shared by the regular-expression tests.
#pragma once

#include "support/regex_engine.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace regex_test {

// Group texts of a match: [0] the whole match, then groups 1..n ("<unset>" for an unset group).
using Groups = std::vector<std::string>;

inline std::optional<Groups> Search(TRegexEngine &re, const std::string &input, int groups = 14) {
    if (!re.Exec(input))
        return std::nullopt;
    Groups g;
    for (int n = 0; n <= groups; ++n)
        g.push_back(re.MatchPos(n) < 0 ? std::string("<unset>") : re.Match(n));
    while (g.size() > 1 && g.back() == "<unset>")
        g.pop_back();
    return g;
}

// Lists the program's nodes in byte order, e.g. "Branch Braces(2,2) Exactly(a) End".
inline std::string DumpProgram(const std::vector<uint8_t> &prog) {
    auto readInt = [&](size_t p) {
        int32_t v;
        std::memcpy(&v, prog.data() + p, 4);
        return v;
    };
    std::string out;
    size_t p = 1;
    while (p < prog.size()) {
        const uint8_t op = prog[p];
        std::string name;
        size_t size = 5;
        switch (op) {
        case 0:
            name = "End";
            break;
        case 1:
            name = "InputStart";
            break;
        case 2:
            name = "InputEnd";
            break;
        case 3:
            name = "AnyChar";
            break;
        case 6:
            name = "Branch";
            break;
        case 7:
            name = "Back";
            break;
        case 8:
        case 20:
            name = std::string(op == 8 ? "Exactly(" : "ExactlyCI(") +
                   std::string(reinterpret_cast<const char *>(prog.data() + p + 6), prog[p + 5]) + ")";
            size += 1 + prog[p + 5];
            break;
        case 9:
            name = "Nothing";
            break;
        case 10:
            name = "Star";
            break;
        case 11:
            name = "Plus";
            break;
        case 12:
            name = "AnyDigit";
            break;
        case 13:
            name = "NotDigit";
            break;
        case 18:
        case 32:
            name = std::string(op == 18 ? "Braces(" : "BracesNG(") + std::to_string(readInt(p + 5)) + "," +
                   std::to_string(readInt(p + 9)) + ")";
            size += 8;
            break;
        case 19:
            name = "Comment";
            break;
        case 23:
            name = "LoopEntry";
            break;
        case 24:
        case 33:
            name = std::string(op == 24 ? "Loop(" : "LoopNG(") + std::to_string(readInt(p + 5)) + "," +
                   std::to_string(readInt(p + 9)) + ")";
            size += 12;
            break;
        case 25:
        case 26:
            name = std::string(op == 25 ? "AnyOf3(" : "AnyBut3(") +
                   std::string(reinterpret_cast<const char *>(prog.data() + p + 5), 3) + ")";
            size += 3;
            break;
        case 27:
            name = "AnyOfSet";
            size += 32;
            break;
        case 28:
        case 29:
            name = std::string(op == 28 ? "BackRef(" : "BackRefCI(") + std::to_string(prog[p + 5]) + ")";
            size += 1;
            break;
        case 30:
            name = "StarNG";
            break;
        case 31:
            name = "PlusNG";
            break;
        case 34:
            name = "LineStart";
            break;
        case 35:
            name = "LineEnd";
            break;
        case 36:
            name = "AnyInLine";
            break;
        case 37:
            name = "WordBound";
            break;
        case 38:
            name = "NotWordBound";
            break;
        default:
            if (op >= 40 && op <= 53)
                name = "Open" + std::to_string(op - 39);
            else if (op >= 55 && op <= 68)
                name = "Close" + std::to_string(op - 54);
            else
                name = "?" + std::to_string(op);
        }
        out += (out.empty() ? "" : " ") + name;
        p += size;
    }
    return out;
}

} // namespace regex_test
