// The text styles of an editor control: style byte i of a line is painted with style i's font,
// text colour and background. "Marked Block" and "Search Match" drive the control's selection and
// match colours.
#pragma once

#include "editor/foundation/named_items.h"
#include "platform/graphics/graphics_objects.h"

#include <memory>

class TCustomEdMemo;

enum TUpdateMemoColors { mcNone, mcText, mcSelection, mcSearchMatch };

// Streamed as "TTextStyle"; the C++ name differs from the styled buttons' text-style enumeration.
class TEdTextStyle : public TEdNamedItem {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TEdTextStyle(TCollection *Collection);

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TFont *Font() const { return FFont.get(); }
    void SetFont(const TFont *Value) { FFont->Assign(Value); }
    bool UseMemoColor() const { return FUseMemoColor; }
    void SetUseMemoColor(bool Value);
    bool UseMemoFont() const { return FUseMemoFont; }
    void SetUseMemoFont(bool Value);
    TUpdateMemoColors UpdateMemoColors() const { return FUpdate; }
    void SetUpdateMemoColors(TUpdateMemoColors Value);
    bool UpperCase() const { return FUpperCase; }
    void SetUpperCase(bool Value);
    // Passes the colours this style drives to the owning control.
    void ApplyToMemo();
    // Copies the control's Color (and, with UseMemoFont, its font) again.
    void RefreshFromMemo();
    TCustomEdMemo *Memo() const;

  private:
    void FontChanged();
    TColor FColor = clWindow;
    std::unique_ptr<TFont> FFont;
    bool FUseMemoColor = true;
    bool FUseMemoFont = true;
    TUpdateMemoColors FUpdate = mcNone;
    bool FUpperCase = false;
    bool FInit = true;
    bool FRefreshing = false;
};

class TTextStyles : public TEdNamedItems {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TTextStyles(TPersistent *AOwner);
    TEdTextStyle *Items(int Index) const { return static_cast<TEdTextStyle *>(TCollection::Items(Index)); }
    // The 25 default styles.
    void SetDefaults();
    void RefreshFromMemo();
    // Changes between these report once, at the outermost end, when the owner control re-measures.
    void BeginStylesUpdate() { BeginUpdate(); }
    void EndStylesUpdate() { EndUpdate(); }
    // The largest average character width and "Wg" height among the styles' fonts; -1 when empty.
    // The fixed grid is made that wide and high so that no style's characters are cut.
    int MaxCharWidth() const;
    int MaxTextHeight() const;
    // Colour schemes as files (*.RGB) in the component text form, through the open and save
    // dialogs; false when cancelled. A saved scheme always gets the extension ".RGB".
    bool LoadFromFileDialog();
    bool SaveToFileDialog();
};
