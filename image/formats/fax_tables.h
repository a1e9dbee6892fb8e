// The code tables of ITU-T T.4 and T.6, shared by the fax decoder and encoder. Codes are written as
// their bits, most significant first.
#pragma once

namespace fax {

// Run codes of one colour, by table index: 0..63 terminating codes for runs 0..63, 64..90 make-up
// codes for 64..1728, 91..103 the extended make-up codes for 1792..2560 (shared by both colours).
constexpr int RunCodeCount = 104;
extern const char *const WhiteRunCodes[RunCodeCount];
extern const char *const BlackRunCodes[RunCodeCount];

// The run a table index stands for.
constexpr int RunOfIndex(int Index) {
    return Index < 64 ? Index : Index <= 90 ? (Index - 63) * 64 : 1792 + (Index - 91) * 64;
}

// 2-D mode codes, in the order they are tested: fill (twelve zeros), pass, horizontal, VL3, VL2, VL1,
// V0, VR1, VR2, VR3, 2-D extension, 1-D extension, EOL. Mode VerticalBase + k is the vertical mode with
// offset k - 3.
enum TMode { mFill, mPass, mHorizontal, mVerticalBase, mExtension2D = 10, mExtension1D, mEOL, ModeCount };
extern const char *const ModeCodes[ModeCount];

} // namespace fax
