// EXIF data between its containers and the parameter record: the APP1 block of JPEG files
// ("Exif", two zero bytes, a TIFF structure) and TIFF-structured streams. Bad data never raises: what
// cannot be read keeps its reset value, and a block whose structure cannot be read carries no EXIF.
#pragma once

#include <cstdint>
#include <vector>

class TStream;
struct TIOParamsVals;

// Reads an APP1 block into Params (fields, EXIFPresent, a thumbnail of at most 300 x 300 pixels).
// False when the block is not an EXIF block.
bool LoadEXIFBlock(const void *Data, int64_t Length, TIOParamsVals &Params);
// The APP1 block for the EXIF fields of Params.
std::vector<uint8_t> SaveEXIFBlock(const TIOParamsVals &Params);
// Reads the EXIF data of the TIFF structure starting at the stream's position; the position is kept.
bool LoadEXIFFromTIFFStream(TStream &Stream, TIOParamsVals &Params);
// Copies every EXIF field (not EXIFPresent nor the thumbnail); the orientation and the resolutions go
// through their setters, so the TIFF orientation and the DPI follow.
void CopyEXIFParams(const TIOParamsVals &Source, TIOParamsVals &Target);
// The same; without setters the orientation and resolutions are copied as they are.
void CopyEXIFFields(const TIOParamsVals &Source, TIOParamsVals &Target, bool ThroughSetters);
