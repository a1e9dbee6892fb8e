// Small components with published properties of every kind, for the settings tests: a window
// ("winStupid") owning a check box, a list box and a control that carries the other kinds, and a
// bare container that keeps its settings under the window's name.
#pragma once

#include "platform/core/collection.h"
#include "platform/core/properties.h"
#include "platform/core/string_list.h"
#include "platform/testing/scratch_dir.h"
#include "support/settings.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace settings_fixtures {

enum TSampleAlign { saNone, saTop, saBottom, saClient };
enum TSampleStyle { ssBold, ssItalic, ssUnderline };
using TSampleStyles = TSet<TSampleStyle>;

class TSampleItem : public TCollectionItem {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TCollectionItem::TCollectionItem;
    AnsiString Caption() const { return FCaption; }
    void SetCaption(const AnsiString &V) { FCaption = V; }
    int Width() const { return FWidth; }
    void SetWidth(int V) { FWidth = V; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool V) { FVisible = V; }
    TSampleAlign Align() const { return FAlign; }
    void SetAlign(TSampleAlign V) { FAlign = V; }
    TSampleStyles Style() const { return FStyle; }
    void SetStyle(TSampleStyles V) { FStyle = V; }
    double Ratio() const { return FRatio; }
    void SetRatio(double V) { FRatio = V; }
    TStrings *Lines() const { return FLines.get(); }

  private:
    AnsiString FCaption;
    int FWidth = 50;
    bool FVisible = true;
    TSampleAlign FAlign = saNone;
    TSampleStyles FStyle;
    double FRatio = 0;
    std::unique_ptr<TStringList> FLines = std::make_unique<TStringList>();
};

class TSampleCheck : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TComponent::TComponent;
    bool Checked() const { return FChecked; }
    void SetChecked(bool V) { FChecked = V; }

  private:
    bool FChecked = false;
};

class TSampleList : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TComponent::TComponent;
    TStrings *Items() const { return FItems.get(); }

  private:
    std::unique_ptr<TStringList> FItems = std::make_unique<TStringList>();
};

// Every other kind, plus a stream-only binary property "Blob".
class TSampleControl : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSampleControl(TComponent *AOwner);

    int Width() const { return FWidth; }
    void SetWidth(int V) { FWidth = V; }
    double Ratio() const { return FRatio; }
    void SetRatio(double V) { FRatio = V; }
    TSampleAlign Align() const { return FAlign; }
    void SetAlign(TSampleAlign V) { FAlign = V; }
    TSampleStyles Style() const { return FStyle; }
    void SetStyle(TSampleStyles V) { FStyle = V; }
    AnsiString Text() const { return FText; }
    void SetText(const AnsiString &V) { FText = V; }
    WideString Title() const { return FTitle; }
    void SetTitle(const WideString &V) { FTitle = V; }
    char Letter() const { return FLetter; }
    void SetLetter(char V) { FLetter = V; }
    TComponent *Buddy() const { return FBuddy; }
    void SetBuddy(TComponent *V) { FBuddy = V; }
    TCollection *Columns() const { return FColumns.get(); }
    std::string Blob;
    void DefineProperties(TFiler *Filer) override;

  private:
    int FWidth = 10;
    double FRatio = 0;
    TSampleAlign FAlign = saNone;
    TSampleStyles FStyle;
    AnsiString FText;
    WideString FTitle;
    char FLetter = 'a';
    TComponent *FBuddy = nullptr;
    std::unique_ptr<TCollection> FColumns;
};

// The window: owns CheckBox1, SxListBox1 and Control1 (and Other1, a component to refer to).
class TSampleWindow : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSampleWindow(const AnsiString &AName = "winStupid");
    TSampleCheck *CheckBox1 = nullptr;
    TSampleList *SxListBox1 = nullptr;
    TSampleControl *Control1 = nullptr;
    TComponent *Other1 = nullptr;
};

// A container that keeps its settings under "Software\<company>\<software>\<window name>".
class TSampleSettings : public TPSettings {
  public:
    explicit TSampleSettings(TComponent *AOwner);
    void SaveToUser() override {}
    void RestoreFromUser() override {}
    void SetCompanyName(const AnsiString &Value) override { FCompanyName = Value; }
    void SetSoftwareName(const AnsiString &Value) override { FSoftwareName = Value; }
    void SetSoftwareVersion(const AnsiString &Value) override { FSoftwareVersion = Value; }
    void SetRegistryRootKey(TPRootKeyType Value) override { FRegistryRootKey = Value; }
    AnsiString KeyPath() override { return BaseKeyPath() + Window()->Name(); }
    void SaveToRegistry() override;
    void RestoreFromRegistry() override;
    void Remember();
};

// Points the registry store at a fresh file for one test and back afterwards.
class ScopedRegistryFile {
  public:
    ScopedRegistryFile();
    ~ScopedRegistryFile();
    const std::string &Path() const { return FPath; }
    // The store's text, for looking at the layout.
    std::string Text() const;

  private:
    testsupport::TScratchFolder FScratch{"settings-test"};
    std::string FPath;
};

} // namespace settings_fixtures
