#include "image/views/effects/preset_images.h"

#include "image/formats/format_registry.h"
#include "platform/system/clipboard_formats.h"

namespace {

#include "image/views/effects/preset_frames_data.inc"

int Starts = 0;
std::vector<std::unique_ptr<TPxPresetImage>> List;

// The library's start-up and end: the list and the clipboard format exist for the whole run.
struct TStartUp {
    TStartUp() {
        PresetImagesInitialize();
        PxTextMemoClipboardFormat();
    }
    ~TStartUp() { PresetImagesFinalize(); }
} StartUp;

} // namespace

void PresetImagesInitialize() {
    if (Starts++ > 0)
        return;
    auto add = [](const auto &Png, TRect Inner) {
        List.push_back(std::make_unique<TPxPresetImage>(uint32_t(sizeof(Png)), Png, ioPNG, Inner));
    };
    add(PresetLightPanel, {18, 29, 140, 119});
    add(PresetFilmStrip, {13, 1, 95, 98});
    add(PresetNotebookPage, {30, 14, 147, 92});
    add(PresetMetalFrame, {17, 17, 131, 131});
}

void PresetImagesFinalize() {
    if (Starts == 0 || --Starts > 0)
        return;
    List.clear();
}

const std::vector<std::unique_ptr<TPxPresetImage>> &PxPresetImages() { return List; }

unsigned PxTextMemoClipboardFormat() {
    static const unsigned format = RegisterClipboardFormat("PXIMAGE TEXTMEMO");
    return format;
}
