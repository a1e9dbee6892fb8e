#include "image/formats/capture.h"

#include "image/formats/acquisition.h"
#include "platform/core/string_list.h"

TPxDirectShow::TPxDirectShow() : InputPins(std::make_unique<TStringList>()) { PxImageOleInitialize(); }

TPxDirectShow::~TPxDirectShow() {
    Disconnect();
    ClearVideoFormats();
}

void TPxDirectShow::SetNotifyWindow(HWND Window, unsigned NewFrameMessage, unsigned EventMessage) {
    FNotifyWindow = Window;
    FNewFrameMessage = NewFrameMessage;
    FEventMessage = EventMessage;
}

void TPxDirectShow::Connect() {
    // No media graph here: neither a capture device nor a file source can be played.
    FConnected = false;
    LastError = FileInput.empty() ? "No video capture device is present." : "Video playback is not available.";
    FillVideoFormats();
    FillInputPins();
}

void TPxDirectShow::Disconnect() {
    FState = 0;
    FConnected = false;
}

void TPxDirectShow::Pause() {
    if (FConnected)
        FState = 1;
}

void TPxDirectShow::SetTimeFormat(int) {}
void TPxDirectShow::SetPosition(int64_t) {}
void TPxDirectShow::GetBitmap(TPxBitmap &) {}

void TPxDirectShow::FillVideoFormats() { ClearVideoFormats(); }

void TPxDirectShow::FillInputPins() { InputPins->Clear(); }

void TPxDirectShow::ClearVideoFormats() { VideoFormats.clear(); }
