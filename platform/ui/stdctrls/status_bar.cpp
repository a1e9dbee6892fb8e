#include "platform/ui/stdctrls/status_bar.h"

#include "platform/core/properties.h"

#include <algorithm>

const TEnumInfo StatusPanelStyleInfo("TStatusPanelStyle", {"psText", "psOwnerDraw"});
const TEnumInfo StatusPanelBevelInfo("TStatusPanelBevel", {"pbNone", "pbLowered", "pbRaised"});

namespace {
constexpr int GripSize = 14;
constexpr int PanelGap = 2;
} // namespace

// --- TStatusPanel -----------------------------------------------------------------------------------

const TMetaClass TStatusPanel::StaticClass("TStatusPanel", &TCollectionItem::StaticClass, &TStatusPanel::Publish,
                                           CollectionItemFactory<TStatusPanel>);

void TStatusPanel::Publish(TPropertyTable &Table) {
    TPublisher<TStatusPanel> p(Table);
    p.Enumeration("Alignment", AlignmentInfo, &TStatusPanel::Alignment, &TStatusPanel::SetAlignment)
        .Default(taLeftJustify);
    p.Enumeration("Bevel", StatusPanelBevelInfo, &TStatusPanel::Bevel, &TStatusPanel::SetBevel).Default(pbLowered);
    p.Enumeration("Style", StatusPanelStyleInfo, &TStatusPanel::Style, &TStatusPanel::SetStyle).Default(psText);
    p.String("Text", &TStatusPanel::Text, &TStatusPanel::SetText);
    p.Integer("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth).Default(50);
}

void TStatusPanel::Assign(const TPersistent *Source) {
    if (auto *p = dynamic_cast<const TStatusPanel *>(Source)) {
        FText = p->FText;
        FWidth = p->FWidth;
        FAlignment = p->FAlignment;
        FStyle = p->FStyle;
        FBevel = p->FBevel;
        Changed(false);
        return;
    }
    TCollectionItem::Assign(Source);
}

#define PANEL_SETTER(Type, Name)                                                                                       \
    void TStatusPanel::Set##Name(Type Value) {                                                                         \
        if (F##Name == Value)                                                                                          \
            return;                                                                                                    \
        F##Name = Value;                                                                                               \
        Changed(false);                                                                                                \
    }
PANEL_SETTER(const AnsiString &, Text)
PANEL_SETTER(int, Width)
PANEL_SETTER(TAlignment, Alignment)
PANEL_SETTER(TStatusPanelStyle, Style)
PANEL_SETTER(TStatusPanelBevel, Bevel)
#undef PANEL_SETTER

const TMetaClass TStatusPanels::StaticClass("TStatusPanels", &TOwnedCollection::StaticClass);

TStatusPanels::TStatusPanels(TStatusBar *Bar) : TOwnedCollection(Bar, &TStatusPanel::StaticClass), FBar(Bar) {}

void TStatusPanels::Update(TCollectionItem *) { FBar->Invalidate(); }

// --- TStatusBar -------------------------------------------------------------------------------------

const TMetaClass TStatusBar::StaticClass("TStatusBar", &TCustomControl::StaticClass, &TStatusBar::Publish,
                                         &ComponentFactory<TStatusBar>);

void TStatusBar::Publish(TPropertyTable &Table) {
    TPublisher<TStatusBar> p(Table);
    p.Object("Panels", &TStatusBar::Panels, &TStatusBar::SetPanels);
    p.Boolean("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel).Default(false);
    p.String("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
    p.Boolean("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip).Default(true);
    p.Event("OnDrawPanel", &TStatusBar::OnDrawPanel);
}

TStatusBar::TStatusBar(TComponent *AOwner) : TCustomControl(AOwner), FPanels(std::make_unique<TStatusPanels>(this)) {
    FWidth = 150;
    FHeight = 19;
    FAlign = alBottom;
    FParentColor = true;
    FColor = clBtnFace;
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetSimplePanel(bool Value) {
    if (FSimplePanel == Value)
        return;
    FSimplePanel = Value;
    Invalidate();
}

void TStatusBar::SetSimpleText(const AnsiString &Value) {
    if (FSimpleText == Value)
        return;
    FSimpleText = Value;
    if (FSimplePanel)
        Invalidate();
}

void TStatusBar::SetSizeGrip(bool Value) {
    if (FSizeGrip == Value)
        return;
    FSizeGrip = Value;
    Invalidate();
}

TRect TStatusBar::PanelRect(int Index) const {
    TRect client = ClientRect();
    int right = client.Right - (FSizeGrip ? GripSize : 0);
    if (FSimplePanel)
        return Index == 0 ? TRect{client.Left, client.Top + 2, right, client.Bottom} : TRect{};
    if (Index < 0 || Index >= FPanels->Count())
        return {};
    int x = client.Left;
    for (int i = 0; i < Index; ++i)
        x += FPanels->Items(i)->Width() + PanelGap;
    int w = Index == FPanels->Count() - 1 ? std::max(0, right - x) : FPanels->Items(Index)->Width();
    return {x, client.Top + 2, std::min(x + w, std::max(x, right)), client.Bottom};
}

void TStatusBar::Paint() {
    TCanvas *c = Canvas();
    TRect client = ClientRect();
    stdctrls::FillBackground(c, client, Color());
    c->SetFont(Font());
    auto drawText = [&](TRect R, const AnsiString &Text, TAlignment Align) {
        InflateRect(R, -3, -1);
        c->Brush()->SetStyle(bsClear);
        c->Font()->SetColor(Font()->Color());
        unsigned format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS |
                          (Align == taCenter         ? DT_CENTER
                           : Align == taRightJustify ? DT_RIGHT
                                                     : DT_LEFT);
        c->DrawText(Text, R, format);
        c->Brush()->SetStyle(bsSolid);
    };
    if (FSimplePanel) {
        TRect r = PanelRect(0);
        DrawEdge(c, r, BDR_SUNKENOUTER, BF_RECT);
        drawText(r, FSimpleText, taLeftJustify);
    } else {
        for (int i = 0; i < FPanels->Count(); ++i) {
            TStatusPanel *p = FPanels->Items(i);
            TRect r = PanelRect(i);
            if (r.IsEmpty())
                continue;
            if (p->Bevel() != pbNone) {
                TRect e = r;
                DrawEdge(c, e, p->Bevel() == pbLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
            }
            if (p->Style() == psOwnerDraw && OnDrawPanel) {
                TRect inner = r;
                InflateRect(inner, -1, -1);
                OnDrawPanel(this, p, inner);
            } else {
                drawText(r, p->Text(), p->Alignment());
            }
        }
    }
    if (FSizeGrip) {
        // Three diagonal ridges in the corner.
        for (int k = 0; k < 3; ++k)
            for (int d = 0; d < 2; ++d) {
                int o = 4 * k + 3 + d;
                c->Pen()->SetColor(d == 0 ? clBtnHighlight : clBtnShadow);
                c->MoveTo(client.Right - o, client.Bottom - 1);
                c->LineTo(client.Right, client.Bottom - o - 1);
            }
    }
}
