// Appending little-endian numbers to a byte vector, for the tag blocks the codecs build.
#pragma once

#include <cstdint>
#include <vector>

inline void Put16(std::vector<uint8_t> &Out, uint32_t V) {
    Out.push_back(uint8_t(V));
    Out.push_back(uint8_t(V >> 8));
}
inline void Put32(std::vector<uint8_t> &Out, uint32_t V) {
    Put16(Out, V & 0xFFFF);
    Put16(Out, V >> 16);
}
