#include "image/formats/codec_params.h"

#include "image/formats/format_registry.h"

void TCommonCodecParams::SetCodecDefaults() {
    *this = TCommonCodecParams{};
    GIFLZWDecoder = reinterpret_cast<TGIFLZWDecoder>(GIFDecodeProc);
    GIFLZWEncoder = reinterpret_cast<TGIFLZWEncoder>(GIFEncodeProc);
}
