// The canvas GetDC, GetWindowDC and BeginPaint hand out: it remembers the visible region of the
// window it was made for, so that a control canvas attached to it keeps the same clip.
#pragma once

#include "platform/graphics/canvas.h"

namespace ui {

class TWindowDC : public TCanvas {
  public:
    TWindowDC(const TSurfaceView &Surface, TPoint Origin, const TRegion &Clip) : TCanvas(Surface), FClip(Clip) {
        SetOrigin(Origin);
        SetDeviceClip(Clip);
    }
    // Surface coordinates.
    const TRegion &DeviceClip() const { return FClip; }

  private:
    TRegion FClip;
};

} // namespace ui
