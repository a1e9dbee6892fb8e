// Forward declarations of the image core's types, for headers that only pass them around.
#pragma once

#include <cstdint>

enum TPxPixelFormat : uint8_t;
enum TPxLocation : uint8_t;
enum TMsgLanguage : uint8_t;
struct TRGB;
class TPxBaseBitmap;
class TPxBitmap;
class TPxDibbitmap;
class TPxWorkBitmap;
class TPxFileBuffer;
class TPxMemStream;
class TPxMask;
class TPxQuantizer;
class TPxList;
class TPxByteArray;
class TNulStream;
class THash1;
class IPxView;
class IPxImageView;
class IPxImageMView;
class IPxPreviewsDialog;
