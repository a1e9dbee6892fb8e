// The bytes that open the blocks of a GIF stream and the labels of its extensions, for every reader
// and writer of the format.
#pragma once

#include <cstdint>

namespace gif {

constexpr uint8_t ExtensionIntroducer = 0x21, ImageSeparator = 0x2C, Trailer = 0x3B;
constexpr uint8_t PlainTextLabel = 0x01, GraphicControlLabel = 0xF9, CommentLabel = 0xFE, ApplicationLabel = 0xFF;

} // namespace gif
