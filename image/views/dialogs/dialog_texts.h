// The texts of the image dialogs that follow from data alone: the filter built from the format
// registry, the filter entry that a file name belongs to, and the information lines about a picked
// picture. Sizes are summed in 64 bits: a many-framed picture passes 4 GB of pixels easily.
#pragma once

#include "image/core/words/dialog_words.h"
#include "platform/core/strings.h"

#include <cstdint>

struct TIOParamsVals;

// "All graphics|*.tif;...;*.avi|TIFF Bitmap (TIF;TIFF;...)|*.tif;...|..." for the open dialog (rows
// with a reader); the entries of the rows with a writer, without an "all" entry, for the save dialog.
AnsiString BuildImageFilter(bool ForSave, TMsgLanguage Language);
// The save dialog's filter before it is rebuilt (the GIF entry only while GIF can be written).
AnsiString FixedSaveFilter();
// 1-based index of the entry whose patterns first hold the file name's extension; 1 when none does.
int FilterIndexFromFileName(const AnsiString &Filter, const AnsiString &FileName);
// The pattern text of entry Index (1-based), "" when there is none.
AnsiString FilterPattern(const AnsiString &Filter, int Index);
// "*.jpg;*.jpeg" gives ".jpg".
AnsiString FirstPatternExtension(const AnsiString &Patterns);
// One trailing "/" is dropped unless the folder is just "/".
AnsiString TrimInitialDir(const AnsiString &Folder);

// "640 x 480 pixel", with " , 3 frames" for several frames.
AnsiString PictureSizeText(int Width, int Height, int Frames);
// "300 x 300 dpi".
AnsiString ResolutionText(int DpiX, int DpiY);
// "16777216 Colors (24 bit)"; counts of 32 bits and more are written as a power ("2^48").
AnsiString ColourCountText(int Samples, int BitsPerSample, TMsgLanguage Language);
// "File: 34 Kb   Mem: 900 Kb": the file's size and the memory the frames take at 1 or 24 bits.
AnsiString FileMemoryText(int64_t FileSize, int Width, int Height, int Samples, int BitsPerSample, int Frames,
                          TMsgLanguage Language);
