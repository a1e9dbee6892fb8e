// Layout of the regular-expression engine's node program, shared by its compiler and matcher.
//
// The program starts with a magic byte. Every node is an opcode byte, a 4-byte signed offset to the
// next node counted from the start of this node (0 = no next node, negative = jump back), then its
// operand. Literal strings carry a length byte in front (at most 255 characters per node) so that
// a NUL byte can be a literal like any other.
#pragma once

#include <cstdint>
#include <cstring>

namespace regex {

enum Op : uint8_t {
    opEnd = 0,
    opInputStart = 1,
    opInputEnd = 2,
    opAnyChar = 3,
    opAnyOfBuild = 4,  // compiler-only: plain class under construction
    opAnyButBuild = 5, // compiler-only: negated class under construction
    opBranch = 6,
    opBack = 7,
    opExactly = 8,
    opNothing = 9,
    opStar = 10,
    opPlus = 11,
    opAnyDigit = 12,
    opNotDigit = 13,
    opBraces = 18,
    opComment = 19,
    opExactlyCI = 20,
    opAnyOfCIBuild = 21,  // compiler-only
    opAnyButCIBuild = 22, // compiler-only
    opLoopEntry = 23,
    opLoop = 24,
    opAnyOf3 = 25,
    opAnyBut3 = 26,
    opAnyOfSet = 27,
    opBackRef = 28,
    opBackRefCI = 29,
    opStarNG = 30,
    opPlusNG = 31,
    opBracesNG = 32,
    opLoopNG = 33,
    opLineStart = 34,
    opLineEnd = 35,
    opAnyInLine = 36,
    opWordBound = 37,
    opNotWordBound = 38,
    opOpen1 = 40,  // Open1..Open14 = 40..53
    opClose1 = 55, // Close1..Close14 = 55..68
    opLast = 68,
};

constexpr uint8_t kMagic = 0xD8;
constexpr int kNodeSize = 5;      // opcode + next offset
constexpr int kBracesOperand = 8; // minimum, maximum
constexpr int kLoopOperand = 12;  // minimum, maximum, offset to the loop body
constexpr int kSetSize = 32;      // 256 bits
constexpr int kMaxLiteral = 255;  // characters in one literal node
constexpr int32_t kInfinite = 2147483647;
constexpr int32_t kLoopInfinite = 2147483646;

inline int32_t ReadInt(const uint8_t *p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void WriteInt(uint8_t *p, int32_t v) { std::memcpy(p, &v, sizeof v); }

inline bool IsOpen(uint8_t op) { return op >= opOpen1 && op < opOpen1 + 14; }
inline bool IsClose(uint8_t op) { return op >= opClose1 && op < opClose1 + 14; }
inline bool InSet(const uint8_t *set, uint8_t c) { return (set[c >> 3] >> (c & 7)) & 1; }

} // namespace regex
