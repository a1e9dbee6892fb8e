// The canvas GetDC, GetWindowDC and BeginPaint hand out: it remembers the visible region of the
// window it was made for, so that a control canvas attached to it keeps the same clip.
#pragma once

#include "platform/graphics/canvas.h"

#include <utility>

namespace ui {

class TWindowDC : public TCanvas {
  public:
    TWindowDC(const TSurfaceView &Surface, TPoint Origin, TRegion Clip) : TCanvas(Surface), FClip(std::move(Clip)) {
        SetOrigin(Origin);
        SetDeviceClip(FClip);
    }
    // Surface coordinates.
    const TRegion &DeviceClip() const { return FClip; }

  private:
    TRegion FClip;
};

} // namespace ui
