// Runs bytes through a reader with a given decoder, for the Unicode tests.
#pragma once

#include "webread/unicode/unicode_reader.h"

#include <string>

inline WideString DecodeAll(const std::string &Bytes, const TWrDecoder &Decoder) {
    TWrUnicodeReader Reader;
    Reader.SetDecoder(Decoder);
    Reader.AttachSourceText(Bytes);
    WideString Out;
    while (Reader.AdvanceChar())
        Out += Reader.CurrentChar();
    return Out;
}
