// The pictures a user picks for the background and the button: the search widget shows baseline
// JPEG files only, so anything else is converted to one the user names.
#pragma once

#include "platform/core/strings.h"

struct TIOParamsVals;
class TPxImageIO;

// True for a baseline (not progressive) JPEG in grey or YCbCr, which is used as it is. The test is
// on the format read from the content, so a JPEG 2000 file or a renamed PNG is converted.
bool PickedImageServesAsItIs(const TIOParamsVals &Params);
// Loads Source by its content and writes it to Target as a baseline JPEG of quality 80, transparent
// parts laid over white. False, with a message for the user, when the picture cannot be read or the
// file cannot be written; Target is then left as it was.
bool ConvertPickedImage(TPxImageIO &IO, const AnsiString &Source, const AnsiString &Target, AnsiString &Error);
// The name the save window proposes for the converted copy of Source: its folder and base name with
// ".jpg", numbered ("photo-1.jpg", ...) while that name is taken, so that Enter never offers to
// replace the picked file or another picture.
AnsiString ProposedConvertedName(const AnsiString &Source);
