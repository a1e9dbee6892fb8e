// Small component classes the component, property and form tests share: a box with one property of
// every kind, a sub-object, a collection and a defined binary property, and a form class with
// handler methods and a field.
#pragma once

#include "platform/core/collection.h"
#include "platform/core/component.h"
#include "platform/core/properties.h"
#include "platform/core/streams.h"
#include "platform/core/string_list.h"
#include "platform/core/text_form.h"

#include <memory>
#include <string>
#include <vector>

namespace fixtures {

// What happened, in order: "Loaded Box1", "~Box2", "Notify Box1 opRemove Box2" ...
inline std::vector<std::string> &Log() {
    static std::vector<std::string> log;
    return log;
}

enum TBoxAlign { baNone, baTop, baBottom, baClient };
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;

inline const TEnumInfo BoxAlignInfo("TBoxAlign", {"baNone", "baTop", "baBottom", "baClient"});
inline const TEnumInfo FontStyleInfo("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});

class TTestFont : public TPersistent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    const AnsiString &Name() const { return FName; }
    void SetName(const AnsiString &V) { FName = V; }
    int Size() const { return FSize; }
    void SetSize(int V) { FSize = V; }
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles V) { FStyle = V; }
    static void Publish(TPropertyTable &Table);

  private:
    AnsiString FName = "Sans";
    int FSize = 8;
    TFontStyles FStyle;
};

class TTestItem : public TCollectionItem {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TCollectionItem::TCollectionItem;
    const AnsiString &Caption() const { return FCaption; }
    void SetCaption(const AnsiString &V) {
        FCaption = V;
        Changed(false);
    }
    int Width() const { return FWidth; }
    void SetWidth(int V) {
        FWidth = V;
        Changed(false);
    }
    AnsiString DisplayName() const override { return FCaption.empty() ? TCollectionItem::DisplayName() : FCaption; }
    void Assign(const TPersistent *Source) override {
        if (auto *item = dynamic_cast<const TTestItem *>(Source)) {
            FCaption = item->FCaption;
            FWidth = item->FWidth;
            return;
        }
        TCollectionItem::Assign(Source);
    }
    static void Publish(TPropertyTable &Table);

  private:
    AnsiString FCaption;
    int FWidth = 50;
};

// Records every Update call: -1 for the whole list, else the item's ID.
class TTestItems : public TOwnedCollection {
  public:
    using TOwnedCollection::TOwnedCollection;
    std::vector<int> Updates;
    std::vector<TCollectionNotification> Notifications;

  protected:
    void Update(TCollectionItem *Item) override { Updates.push_back(Item ? Item->ID() : -1); }
    void Notify(TCollectionItem *, TCollectionNotification Action) override { Notifications.push_back(Action); }
};

// A component with one published property of every kind. Boxes nest: a box's parent is another
// box, and a box writes the boxes it is the parent of.
class TTestBox : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TTestBox(TComponent *AOwner);
    ~TTestBox() override;

    int Width() const { return FWidth; }
    void SetWidth(int V) { FWidth = V; }
    TBoxAlign Align() const { return FAlign; }
    void SetAlign(TBoxAlign V) { FAlign = V; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool V) { FVisible = V; }
    const AnsiString &Caption() const { return FCaption; }
    void SetCaption(const AnsiString &V) { FCaption = V; }
    const WideString &Hint() const { return FHint; }
    void SetHint(const WideString &V) { FHint = V; }
    double Ratio() const { return FRatio; }
    void SetRatio(double V) { FRatio = V; }
    char Accel() const { return FAccel; }
    void SetAccel(char V) { FAccel = V; }
    TTestFont *Font() const { return FFont.get(); }
    TStringList *Items() const { return FItems.get(); }
    void SetItems(const TStrings *V) { FItems->Assign(V); }
    TTestItems *Columns() const { return FColumns.get(); }
    TTestBox *Buddy() const { return FBuddy; }
    void SetBuddy(TTestBox *V);
    int ReadOnlyCount() const { return 7; }
    // A value kept out of the stream by its stored predicate.
    int Secret() const { return FSecret; }
    void SetSecret(int V) { FSecret = V; }
    bool IsSecretStored() const { return FSecret != 13; }
    std::function<void(TObject *Sender)> OnClick;
    std::function<void(TObject *Sender, bool &Continue)> OnQuery;

    // Streamed through DefineProperties: raw bytes and a list of integers.
    std::string Data;
    std::vector<int> Numbers;

    TTestBox *ParentBox() const { return FParentBox; }
    void SetParentBox(TTestBox *V) { FParentBox = V; }
    bool HasParent() const override { return FParentBox != nullptr; }
    TComponent *GetParentComponent() const override { return FParentBox; }
    void SetParentComponent(TComponent *Value) override { FParentBox = dynamic_cast<TTestBox *>(Value); }
    void GetChildren(const TGetChildProc &Proc, TComponent *Root) override;
    void DefineProperties(TFiler *Filer) override;

    static void Publish(TPropertyTable &Table);

    using TComponent::Notification;
    bool LogNotifications = false;
    // The buddy's name when Loaded ran, to see that references were resolved first.
    AnsiString BuddyAtLoaded;

  protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void Loaded() override;

  private:
    int FWidth = 64;
    TBoxAlign FAlign = baNone;
    bool FVisible = true;
    AnsiString FCaption;
    WideString FHint;
    double FRatio = 0;
    char FAccel = 0;
    std::unique_ptr<TTestFont> FFont = std::make_unique<TTestFont>();
    std::unique_ptr<TStringList> FItems = std::make_unique<TStringList>();
    std::unique_ptr<TTestItems> FColumns;
    TTestBox *FBuddy = nullptr;
    int FSecret = 0;
    TTestBox *FParentBox = nullptr;
};

// A root with handler methods and a field for its component "Box1".
class TTestForm : public TTestBox {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TTestBox::TTestBox;
    TTestBox *Box1 = nullptr;
    int Clicks = 0;
    void Box1Click(TObject *) { ++Clicks; }
    void Box1Query(TObject *, bool &Continue) { Continue = false; }
    static void Publish(TPropertyTable &Table);
};

// Registers the fixture classes for form reading (once).
void RegisterFixtureClasses();

} // namespace fixtures
