#include "settings_fixtures.h"

#include "platform/core/streams.h"
#include "platform/core/text_form.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace settings_fixtures {

const TEnumInfo SampleAlignInfo("TSampleAlign", {"saNone", "saTop", "saBottom", "saClient"});
const TEnumInfo SampleStyleInfo("TSampleStyle", {"ssBold", "ssItalic", "ssUnderline"});

const TMetaClass TSampleItem::StaticClass{"TSampleItem", &TCollectionItem::StaticClass, &TSampleItem::Publish,
                                          CollectionItemFactory<TSampleItem>};
const TMetaClass TSampleCheck::StaticClass{"TSampleCheck", &TComponent::StaticClass, &TSampleCheck::Publish,
                                           ComponentFactory<TSampleCheck>};
const TMetaClass TSampleList::StaticClass{"TSampleList", &TComponent::StaticClass, &TSampleList::Publish,
                                          ComponentFactory<TSampleList>};
const TMetaClass TSampleControl::StaticClass{"TSampleControl", &TComponent::StaticClass, &TSampleControl::Publish,
                                             ComponentFactory<TSampleControl>};
const TMetaClass TSampleWindow::StaticClass{"TSampleWindow", &TComponent::StaticClass, &TSampleWindow::Publish};

void TSampleItem::Publish(TPropertyTable &Table) {
    TPublisher<TSampleItem> p(Table);
    p.String("Caption", &TSampleItem::Caption, &TSampleItem::SetCaption);
    p.Integer("Width", &TSampleItem::Width, &TSampleItem::SetWidth).Default(50);
    p.Boolean("Visible", &TSampleItem::Visible, &TSampleItem::SetVisible).Default(true);
    p.Enumeration("Align", SampleAlignInfo, &TSampleItem::Align, &TSampleItem::SetAlign).Default(saNone);
    p.Set("Style", SampleStyleInfo, &TSampleItem::Style, &TSampleItem::SetStyle);
    p.Float("Ratio", &TSampleItem::Ratio, &TSampleItem::SetRatio);
    p.Strings("Lines", &TSampleItem::Lines);
}

void TSampleCheck::Publish(TPropertyTable &Table) {
    TPublisher<TSampleCheck> p(Table);
    p.Boolean("Checked", &TSampleCheck::Checked, &TSampleCheck::SetChecked).Default(false);
}

void TSampleList::Publish(TPropertyTable &Table) {
    TPublisher<TSampleList> p(Table);
    p.Strings("Items", &TSampleList::Items);
}

TSampleControl::TSampleControl(TComponent *AOwner)
    : TComponent(AOwner), FColumns(std::make_unique<TCollection>(&TSampleItem::StaticClass)) {}

void TSampleControl::Publish(TPropertyTable &Table) {
    TPublisher<TSampleControl> p(Table);
    p.Integer("Width", &TSampleControl::Width, &TSampleControl::SetWidth).Default(10);
    p.Float("Ratio", &TSampleControl::Ratio, &TSampleControl::SetRatio);
    p.Enumeration("Align", SampleAlignInfo, &TSampleControl::Align, &TSampleControl::SetAlign).Default(saNone);
    p.Set("Style", SampleStyleInfo, &TSampleControl::Style, &TSampleControl::SetStyle);
    p.String("Text", &TSampleControl::Text, &TSampleControl::SetText);
    p.WideStringProp("Title", &TSampleControl::Title, &TSampleControl::SetTitle);
    p.Char("Letter", &TSampleControl::Letter, &TSampleControl::SetLetter).Default('a');
    p.Object("Buddy", &TSampleControl::Buddy, &TSampleControl::SetBuddy);
    p.Object("Columns", &TSampleControl::Columns);
}

void TSampleControl::DefineProperties(TFiler *Filer) {
    TComponent::DefineProperties(Filer);
    Filer->DefineBinaryProperty(
        "Blob",
        [this](TStream *s) {
            Blob.assign(static_cast<size_t>(s->Size() - s->Position()), '\0');
            if (!Blob.empty())
                s->ReadBuffer(Blob.data(), static_cast<int64_t>(Blob.size()));
        },
        [this](TStream *s) {
            if (!Blob.empty())
                s->WriteBuffer(Blob.data(), static_cast<int64_t>(Blob.size()));
        },
        !Blob.empty());
}

void TSampleWindow::Publish(TPropertyTable &) {}

TSampleWindow::TSampleWindow(const AnsiString &AName) : TComponent(nullptr) {
    SetName(AName);
    CheckBox1 = new TSampleCheck(this);
    CheckBox1->SetName("CheckBox1");
    SxListBox1 = new TSampleList(this);
    SxListBox1->SetName("SxListBox1");
    Control1 = new TSampleControl(this);
    Control1->SetName("Control1");
    Other1 = new TComponent(this);
    Other1->SetName("Other1");
}

TSampleSettings::TSampleSettings(TComponent *AOwner) : TPSettings(AOwner) {
    FCompanyName = "Quillvane Software";
    FSoftwareName = "Quillvane Farrowdex";
}

void TSampleSettings::SaveToRegistry() {
    TPRegistry registry(RootKey());
    WriteSettings(&registry, KeyPath(), SaveAll());
}

void TSampleSettings::RestoreFromRegistry() {
    TPRegistry registry(RootKey());
    ReadSettings(&registry, KeyPath());
}

void TSampleSettings::Remember() {
    for (int i = 0; i < SettingCount(); ++i)
        Setting(i)->RememberLoadedValue();
}

ScopedRegistryFile::ScopedRegistryFile() {
    FPath = (FScratch.Path() / "registry.reg").string();
    ::setenv("FARROWDEX_REGISTRY_FILE", FPath.c_str(), 1);
    ::setenv("FARROWDEX_SYSTEM_REGISTRY_FILE", (FScratch.Path() / "system.reg").string().c_str(), 1);
}

ScopedRegistryFile::~ScopedRegistryFile() {
    ::unsetenv("FARROWDEX_REGISTRY_FILE");
    ::unsetenv("FARROWDEX_SYSTEM_REGISTRY_FILE");
}

std::string ScopedRegistryFile::Text() const {
    std::ifstream in(FPath);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace settings_fixtures
