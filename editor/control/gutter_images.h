// The pictures the editor control shows in its gutter: glyph i marks the lines that carry marker i,
// and a glyph with a BookmarkIndex marks the line of that bookmark.
#pragma once

#include "editor/foundation/named_items.h"
#include "platform/graphics/bitmap.h"

#include <memory>

enum TGutterImgsAlign { iaLeft, iaRight };

class TGutterImage : public TEdNamedItem {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TGutterImage(TCollection *Collection);
    ~TGutterImage() override;

    TBitmap *Glyph() const { return FGlyph.get(); }
    void SetGlyph(const TBitmap *Value) { FGlyph->Assign(Value); }
    // The bookmark (0..9) this glyph marks; -1 for none.
    int BookmarkIndex() const { return FBookmarkIndex; }
    void SetBookmarkIndex(int Value);
    TNotifyEvent OnClick;

  private:
    std::unique_ptr<TBitmap> FGlyph;
    int FBookmarkIndex = -1;
};

class TEdGutterImages : public TEdNamedItems {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TEdGutterImages(TPersistent *AOwner);
    TGutterImage *Items(int Index) const { return static_cast<TGutterImage *>(TCollection::Items(Index)); }
    // The control's eleven: "BreakPoint", then "Bookmark0" .. "Bookmark9" for bookmarks 0..9.
    void SetDefaults();
};
