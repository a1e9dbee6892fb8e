#include "controls/sx_buttons.h"

#include "platform/ui/stdctrls/image_list.h"

const TEnumInfo TextStyleInfo("TTextStyle", {"tsNormal", "tsRaised", "tsRecessed", "tsShadow"});

// --- TSxButton --------------------------------------------------------------------------------------

const TMetaClass TSxButton::StaticClass("TSxButton", &TButton::StaticClass, &TSxButton::Publish,
                                        &ComponentFactory<TSxButton>);

void TSxButton::Publish(TPropertyTable &Table) {
    TPublisher<TSxButton> p(Table);
    p.Enumeration("TextStyle", TextStyleInfo, &TSxButton::TextStyle, &TSxButton::SetTextStyle).Default(tsNormal);
    p.Boolean("ThemeAware", &TSxButton::ThemeAware, &TSxButton::SetThemeAware).Default(true);
    p.Event("OnMouseEnter", &TSxButton::OnMouseEnter);
    p.Event("OnMouseLeave", &TSxButton::OnMouseLeave);
}

TSxButton::TSxButton(TComponent *AOwner) : TButton(AOwner) { SetBounds(Left(), Top(), 75, 25); }

// --- TSxBitBtn --------------------------------------------------------------------------------------

const TMetaClass TSxBitBtn::StaticClass("TSxBitBtn", &TBitBtn::StaticClass, &TSxBitBtn::Publish,
                                        &ComponentFactory<TSxBitBtn>);

void TSxBitBtn::Publish(TPropertyTable &Table) {
    TPublisher<TSxBitBtn> p(Table);
    p.Integer("NumGlyphs", &TSxBitBtn::NumGlyphs, &TSxBitBtn::SetNumGlyphs).Default(1);
    p.Integer("Margin", &TSxBitBtn::Margin, &TSxBitBtn::SetMargin).Default(2);
    p.Object("Images", &TSxBitBtn::Images, &TSxBitBtn::SetImages);
    p.Integer("ImageIndex", &TSxBitBtn::ImageIndex, &TSxBitBtn::SetImageIndex).Default(-1);
    p.Boolean("ThemeAware", &TSxBitBtn::ThemeAware, &TSxBitBtn::SetThemeAware).Default(true);
}

TSxBitBtn::TSxBitBtn(TComponent *AOwner) : TBitBtn(AOwner) { SetBounds(Left(), Top(), 75, 25); }

void TSxBitBtn::SetImages(TCustomImageList *Value) {
    if (sxcontrols::SetWatchedReference(this, FImages, Value))
        Invalidate();
}

void TSxBitBtn::Notification(TComponent *AComponent, TOperation Operation) {
    TBitBtn::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages)
        FImages = nullptr;
}

// --- check and radio --------------------------------------------------------------------------------

const TMetaClass TSxCheckBox::StaticClass("TSxCheckBox", &TCheckBox::StaticClass, &TSxCheckBox::Publish,
                                          &ComponentFactory<TSxCheckBox>);
const TMetaClass TSxRadioButton::StaticClass("TSxRadioButton", &TRadioButton::StaticClass, &TSxRadioButton::Publish,
                                             &ComponentFactory<TSxRadioButton>);

namespace sxcontrols {
namespace {
template <class T> void PublishCheckCommon(TPublisher<T> &p) {
    auto option = [&p](const char *Name, bool TSxCheckOptions::*Member, bool Default) {
        p.Boolean(
             Name, [Member](T *Self) { return Self->Options().*Member; },
             [Member](T *Self, bool Value) { Self->Options().*Member = Value; })
            .Default(Default);
    };
    option("AutoSize", &TSxCheckOptions::AutoSize, false);
    option("WordWrap", &TSxCheckOptions::WordWrap, false);
    option("ThemeAware", &TSxCheckOptions::ThemeAware, true);
    p.Event("OnMouseEnter", &T::OnMouseEnter);
    p.Event("OnMouseLeave", &T::OnMouseLeave);
}
} // namespace
} // namespace sxcontrols

void TSxCheckBox::Publish(TPropertyTable &Table) {
    TPublisher<TSxCheckBox> p(Table);
    sxcontrols::PublishCheckCommon(p);
}

TSxCheckBox::TSxCheckBox(TComponent *AOwner) : TCheckBox(AOwner) {}

void TSxRadioButton::Publish(TPropertyTable &Table) {
    TPublisher<TSxRadioButton> p(Table);
    sxcontrols::PublishCheckCommon(p);
}

TSxRadioButton::TSxRadioButton(TComponent *AOwner) : TRadioButton(AOwner) {}
