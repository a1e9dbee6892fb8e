// Resizing TPxBitmaps: eight filter kernels in a separable two-pass resampler (one 8-bit channel,
// 1-bit into 24-bit grey, 24-bit colour), fixed-point linear resamplers, area-weighted bilinear and
// bicubic resampling of 24-bit pictures, the 1-bit averaging shrink, projection shrinks that keep
// thin black or white lines, and the resize of a picture together with its alpha channel.
// Every resampler reads the size to make from the target, which the caller has allocated.
#pragma once

#include "image/core/proc/geometry.h"

// The order indexes the filter table.
enum TResampleFilter : uint8_t {
    rfNone,
    rfTriangle,
    rfHermite,
    rfBell,
    rfBSpline,
    rfLanczos3,
    rfMitchell,
    rfNearest,
    rfLinear,
    rfFastLinear,
    rfBilinear,
    rfBicubic,
    rfProjectBW,
    rfProjectWB
};

double HermiteFilter(double X);
double TriangleFilter(double X);
double BellFilter(double X);
double BSplineFilter(double X);
double Lanczos3Filter(double X);
double MitchellFilter(double X);
double BoxFilter(double X);
double LinearFilter(double X);
double SincValue(double X);

// Resizes the picture and its alpha channel (fully transparent source pixels become grey 128 first).
// Sources other than px1g and px24RGB are converted to px24RGB for filtering (the target too).
void ResampleWithAlpha(TPxBitmap &Source, TPxBitmap &Target, TResampleFilter Filter, TObject *Sender,
                       const TPxProgressEvent &Progress);
void Resample8bit(TPxBitmap &Source, TPxBitmap &Target, TResampleFilter Filter);
void Resample1bit(TPxBitmap &Source, TPxBitmap &Target, TResampleFilter Filter);
void Resample24bit(TPxBitmap &Source, TPxBitmap &Target, TResampleFilter Filter, TObject *Sender,
                   const TPxProgressEvent &Progress);
void ResampleFastLinear24(TPxBitmap &Source, TPxBitmap &Target, TObject *Sender, const TPxProgressEvent &Progress);
void ResampleFastLinear8bit(TPxBitmap &Source, TPxBitmap &Target, TObject *Sender, const TPxProgressEvent &Progress);
void ResampleFastLinear1bit(TPxBitmap &Source, TPxBitmap &Target, TObject *Sender, const TPxProgressEvent &Progress);
void ResampleBilinearBicubic24(TPxBitmap &Source, TPxBitmap &Target, bool Bicubic, TObject *Sender,
                               const TPxProgressEvent &Progress);
// Cubic convolution (parameter -1) of samples at -1, 0, 1, 2 at position X in 0..1, limited to 0..255.
double BicubicWeight(int Sm1, int S0, int S1, int S2, double X);
// Target pixel = 255 x (set bits) div (pixels) of its area of the source rectangle (inclusive).
void Shrink1bitAveraged(TPxBitmap &Source, int X1, int Y1, int X2, int Y2, TPxBitmap &Target);
void Project1bitTo24(TPxBitmap &Source, TPxBitmap &Target, bool KeepWhite, TObject *Sender,
                     const TPxProgressEvent &Progress);
void Project24bit(TPxBitmap &Source, TPxBitmap &Target, bool KeepWhite, TObject *Sender,
                  const TPxProgressEvent &Progress);
// Every px24RGB pixel whose alpha is 0 gets Colour; other formats are left alone.
void FillTransparentPixels(TPxBitmap &Bitmap, TRGB Colour);
