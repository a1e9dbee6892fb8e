// The RTF reader: turns Rich Text Format into text pieces, each with the font (name, charset,
// size, colour, styles) and the highlight colour in force for it, reported through OnImportText.
//
// The reader is a single pass over the text with no recursion: nesting, entry counts and the input
// size are capped (limits below), every parameter is range-checked and a bad one is ignored, and
// the font table may be missing. Text comes out as UTF-8: 8-bit bytes and \'XX escapes are read in
// the Windows Latin code page, \uN as a signed 16-bit unit (surrogate pairs joined) followed by
// \ucN skipped fallback characters. Paragraph and line breaks come out as their own "\r\n" piece,
// tabs and cells as "\t"; other text with the same attributes is joined into one piece.
#pragma once

#include "platform/core/exceptions.h"
#include "platform/core/object.h"
#include "platform/core/strings.h"
#include "platform/graphics/colors.h"

#include <cstdint>
#include <functional>
#include <string_view>

class TStream;
class TFont;

// Larger inputs are refused rather than read: no editor document comes near it.
constexpr std::int64_t MaxRtfImportSize = std::int64_t(512) << 20;
// RTF blocks read from other programs through the clipboard.
constexpr std::int64_t MaxClipboardRtfSize = std::int64_t(16) << 20;
// Groups nested deeper share the attributes of the deepest record (word processors stay below 50).
constexpr int MaxRtfGroupDepth = 256;
// Font and colour tables larger than this keep their first entries only.
constexpr int MaxRtfTableEntries = 32768;

class ERtfImportError : public Exception {
  public:
    using Exception::Exception;
};

class TEdImporter : public TObject {
  public:
    using TImportTextEvent =
        std::function<void(TEdImporter *Sender, const AnsiString &Text, TFont *Font, TColor BackColor)>;
    TImportTextEvent OnImportText;

    virtual void DoImport(const AnsiString &Text, TFont *Font, TColor BackColor);
    virtual bool CanImport(TStream *Stream) = 0;
    virtual void Import(std::string_view Text) = 0;
};

class TEdRtfImporter : public TEdImporter {
  public:
    // The font name of text that no font-table entry covers (a document without a font table):
    // the importing memo sets its own, so such text is not given a font the document never named.
    AnsiString DefaultFontName;
    // True when the stream starts with "{\rtf" (case-sensitive); the position goes back to 0.
    bool CanImport(TStream *Stream) override;
    // Raises ERtfImportError for a text above MaxRtfImportSize.
    void Import(std::string_view Text) override;
};
