// Windows metafiles (WMF, with or without the placeable header) and enhanced metafiles (EMF), read
// and played onto a canvas by our own small player. It draws the shape records pictures are made of
// (rectangles, ellipses, polygons, polylines, lines) with their pens and brushes under the window and
// viewport mapping; text, bitmaps, paths, clipping and the other records are skipped.
#pragma once

#include "platform/core/strings.h"

#include <cstdint>
#include <vector>

class TCanvas;

struct TMetafilePicture {
    bool Enhanced = false;
    // The picture's own size in pixels (96 per inch).
    int Width = 0, Height = 0;
    std::vector<uint8_t> Data;
};

// False when the bytes are not a metafile this player reads (no header, or no size to be had).
bool ReadMetafile(std::vector<uint8_t> Data, TMetafilePicture &Picture);
// Raises the file exceptions when the file cannot be opened.
bool LoadMetafileFile(const AnsiString &FileName, TMetafilePicture &Picture);
// Plays the records so that the picture fills Width x Height from the canvas's top left.
void PlayMetafile(const TMetafilePicture &Picture, TCanvas &Canvas, int Width, int Height);
