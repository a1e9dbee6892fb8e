#include "component_fixtures.h"

namespace fixtures {

const TMetaClass TTestFont::StaticClass{"TTestFont", &TPersistent::StaticClass, &TTestFont::Publish};
const TMetaClass TTestItem::StaticClass{"TTestItem", &TCollectionItem::StaticClass, &TTestItem::Publish,
                                        CollectionItemFactory<TTestItem>};
const TMetaClass TTestBox::StaticClass{"TTestBox", &TComponent::StaticClass, &TTestBox::Publish,
                                       ComponentFactory<TTestBox>};
const TMetaClass TTestForm::StaticClass{"TTestForm", &TTestBox::StaticClass, &TTestForm::Publish,
                                        ComponentFactory<TTestForm>};

void TTestFont::Publish(TPropertyTable &Table) {
    TPublisher<TTestFont> p(Table);
    p.String("Name", &TTestFont::Name, &TTestFont::SetName).Default("Sans");
    p.Integer("Size", &TTestFont::Size, &TTestFont::SetSize).Default(8);
    p.Set("Style", FontStyleInfo, &TTestFont::Style, &TTestFont::SetStyle);
}

void TTestItem::Publish(TPropertyTable &Table) {
    TPublisher<TTestItem> p(Table);
    p.String("Caption", &TTestItem::Caption, &TTestItem::SetCaption);
    p.Integer("Width", &TTestItem::Width, &TTestItem::SetWidth).Default(50);
}

TTestBox::TTestBox(TComponent *AOwner)
    : TComponent(AOwner), FColumns(std::make_unique<TTestItems>(this, &TTestItem::StaticClass)) {}

TTestBox::~TTestBox() {
    Log().push_back("~" + Name());
    // Children still point at this box as their parent while they die.
    Destroying();
    DestroyComponents();
}

void TTestBox::SetBuddy(TTestBox *V) {
    if (FBuddy == V)
        return;
    if (FBuddy != nullptr)
        FBuddy->RemoveFreeNotification(this);
    FBuddy = V;
    if (FBuddy != nullptr)
        FBuddy->FreeNotification(this);
}

void TTestBox::Notification(TComponent *AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (LogNotifications)
        Log().push_back("Notify " + Name() + (Operation == opInsert ? " opInsert " : " opRemove ") +
                        AComponent->Name());
    if (Operation == opRemove && AComponent == FBuddy)
        FBuddy = nullptr;
}

void TTestBox::Loaded() {
    TComponent::Loaded();
    BuddyAtLoaded = FBuddy != nullptr ? FBuddy->Name() : AnsiString();
    Log().push_back("Loaded " + Name());
}

void TTestBox::GetChildren(const TGetChildProc &Proc, TComponent *Root) {
    TComponent::GetChildren(Proc, Root);
    for (int i = 0; i < Root->ComponentCount(); ++i)
        if (auto *box = dynamic_cast<TTestBox *>(Root->Components(i)); box != nullptr && box->FParentBox == this)
            Proc(box);
}

void TTestBox::DefineProperties(TFiler *Filer) {
    TComponent::DefineProperties(Filer);
    Filer->DefineBinaryProperty(
        "Data",
        [this](TStream *Stream) {
            Data.resize(static_cast<size_t>(Stream->Size()));
            Stream->ReadBuffer(Data.data(), static_cast<int64_t>(Data.size()));
        },
        [this](TStream *Stream) { Stream->WriteBuffer(Data.data(), static_cast<int64_t>(Data.size())); },
        !Data.empty());
    Filer->DefineProperty(
        "Numbers",
        [this](TReader *Reader) {
            Numbers.clear();
            Reader->ReadListBegin();
            while (!Reader->EndOfList())
                Numbers.push_back(Reader->ReadInteger());
            Reader->ReadListEnd();
        },
        [this](TWriter *Writer) {
            Writer->WriteListBegin();
            for (int n : Numbers)
                Writer->WriteInteger(n);
            Writer->WriteListEnd();
        },
        !Numbers.empty());
}

void TTestBox::Publish(TPropertyTable &Table) {
    TPublisher<TTestBox> p(Table);
    p.Integer("Width", &TTestBox::Width, &TTestBox::SetWidth).Default(64);
    p.Enumeration("Align", BoxAlignInfo, &TTestBox::Align, &TTestBox::SetAlign).Default(baNone);
    p.Boolean("Visible", &TTestBox::Visible, &TTestBox::SetVisible).Default(true);
    p.String("Caption", &TTestBox::Caption, &TTestBox::SetCaption);
    p.WideStringProp("Hint", &TTestBox::Hint, &TTestBox::SetHint);
    p.Float("Ratio", &TTestBox::Ratio, &TTestBox::SetRatio);
    p.Char("Accel", &TTestBox::Accel, &TTestBox::SetAccel).Default('\0');
    p.Object("Font", &TTestBox::Font);
    p.Strings("Items", &TTestBox::Items, &TTestBox::SetItems);
    p.Object("Columns", &TTestBox::Columns);
    p.Object("Buddy", &TTestBox::Buddy, &TTestBox::SetBuddy);
    p.Integer("ReadOnlyCount", &TTestBox::ReadOnlyCount);
    p.Integer("Secret", &TTestBox::Secret, &TTestBox::SetSecret).Default(0).Stored(&TTestBox::IsSecretStored);
    p.Event("OnClick", &TTestBox::OnClick);
    p.Event("OnQuery", &TTestBox::OnQuery);
}

void TTestForm::Publish(TPropertyTable &Table) {
    TPublisher<TTestForm> p(Table);
    // A form is wider by default than a box.
    p.Integer("Width", &TTestForm::Width, &TTestForm::SetWidth).Default(300);
    p.Method("Box1Click", &TTestForm::Box1Click);
    p.Method("Box1Query", &TTestForm::Box1Query);
    p.Field("Box1", &TTestForm::Box1);
}

void RegisterFixtureClasses() { RegisterClasses({&TTestBox::StaticClass, &TTestForm::StaticClass}); }

} // namespace fixtures
