// Effects for thumbnails: a separable Gaussian blur in 16.16 fixed point, a soft drop shadow made
// from the alpha channel, rounded corners cut into the alpha channel, and the named 3 x 3 filter
// presets.
#pragma once

#include "image/core/proc/geometry.h"

#include <string>
#include <vector>

struct TGaussKernel {
    int Radius = 1; // 1..100
    double Weights[201] = {};
    int32_t Fixed[201] = {}; // sums to about 65536; index 100 is offset 0
};

void GaussKernel(TGaussKernel &Kernel, double X);
void BlurRow24(const TGaussKernel &Kernel, const uint8_t *Source, uint8_t *Target, int N);
void BlurRow8(const TGaussKernel &Kernel, const uint8_t *Source, uint8_t *Target, int N);
// px8g and px24RGB only; nothing for Radius <= 0.
void GaussianBlur(TPxBitmap &Bitmap, TObject *Sender, const TPxProgressEvent &Progress, double Radius);
// Shadow is packed red << 16 | green << 8 | blue.
void AddSoftShadow(TPxBitmap &Bitmap, int OffsetX, int OffsetY, TObject *Sender, const TPxProgressEvent &Progress,
                   uint32_t Shadow, bool Enlarge, double Radius);
void RoundImageCorners(TPxBitmap &Bitmap, int RadiusX, int RadiusY);

struct TFilterPreset {
    int32_t Values[9];
    int32_t Divisor;
};
// The presets, "None" first; an application may add its own.
const std::vector<TFilterPreset> &FilterPresets();
const std::vector<std::string> &FilterPresetNames();
int RegisterFilterPreset(const TFilterPreset &Preset, const std::string &Name);
