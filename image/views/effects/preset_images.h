// Sample frame images the image library carries: PNG streams built into the program, each with the
// rectangle inside its frame where a picture goes. The list is made when the library starts (the
// first of any number of nested starts) and freed when the last of them ends.
#pragma once

#include "platform/core/object.h"
#include "platform/graphics/types.h"

#include <cstdint>
#include <memory>
#include <vector>

class TPxPresetImage : public TObject {
  public:
    TPxPresetImage(uint32_t Size, const uint8_t *Stream, int Format, TRect Inner)
        : Size(Size), Stream(Stream), Format(Format), Inner(Inner) {}
    uint32_t Size;
    const uint8_t *Stream; // constant data of the program, not owned
    int Format;            // image format code of the stream (PNG)
    TRect Inner;           // where the picture goes, in pixels of the image
};

// Start and end of the preset list; each start must be matched by an end.
void PresetImagesInitialize();
void PresetImagesFinalize();
// The list while started (empty otherwise).
const std::vector<std::unique_ptr<TPxPresetImage>> &PxPresetImages();

// The clipboard format number of the library's text objects ("PXIMAGE TEXTMEMO"), registered at start.
unsigned PxTextMemoClipboardFormat();
