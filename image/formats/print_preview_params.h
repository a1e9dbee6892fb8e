// Print-preview settings the image I/O component carries for its image. Nothing prints from them
// yet; they only keep their defaults until a preview reads them.
#pragma once

#include "platform/core/object.h"

#include <cstdint>

class TIOPrintPreviewParams : public TObject {
  public:
    // Margins in inches.
    double MarginLeft = 1.0;
    double MarginTop = 1.0;
    double MarginRight = 1.0;
    double MarginBottom = 1.0;
    uint8_t Size = 4;     // how the picture fills the page
    uint8_t Position = 1; // where it sits on the page
    // Page size in inches for a fixed-size print, and the gamma the printer gets.
    double Width = 6.0;
    double Height = 4.0;
    double Gamma = 1.0;
};
