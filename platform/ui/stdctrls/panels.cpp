#include "platform/ui/stdctrls/panels.h"

#include "platform/core/properties.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"
#include "platform/ui/stdctrls/buttons.h"

#include <algorithm>

const TEnumInfo BevelShapeInfo("TBevelShape", {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine",
                                               "bsRightLine", "bsSpacer"});
const TEnumInfo BevelStyleInfo("TBevelStyle", {"bsLowered", "bsRaised"});
const TEnumInfo ShapeTypeInfo("TShapeType",
                              {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle"});

// --- TCustomPanel -----------------------------------------------------------------------------------

const TMetaClass TCustomPanel::StaticClass("TCustomPanel", &TCustomControl::StaticClass);
const TMetaClass TPanel::StaticClass("TPanel", &TCustomPanel::StaticClass, &TPanel::Publish, &ComponentFactory<TPanel>);

void TPanel::Publish(TPropertyTable &Table) {
    TPublisher<TCustomPanel> p(Table);
    p.Enumeration("Alignment", AlignmentInfo, &TCustomPanel::Alignment, &TCustomPanel::SetAlignment).Default(taCenter);
    p.Enumeration("BevelInner", BevelCutInfo, &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner).Default(bvNone);
    p.Enumeration("BevelOuter", BevelCutInfo, &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter)
        .Default(bvRaised);
    p.Integer("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth).Default(1);
    p.Integer("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth).Default(0);
    p.Enumeration("BorderStyle", BorderStyleInfo, &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle)
        .Default(bsNoBorder);
}

TCustomPanel::TCustomPanel(TComponent *AOwner) : TCustomControl(AOwner) {
    FWidth = 185;
    FHeight = 41;
    FParentColor = true;
    FColor = clBtnFace;
    FControlStyle.Include(csAcceptsControls);
    // Paint fills the whole client area, so no erase is needed before it.
    FControlStyle.Include(csOpaque);
}

#define PANEL_SETTER(Type, Name)                                                                                       \
    void TCustomPanel::Set##Name(Type Value) {                                                                         \
        if (F##Name == Value)                                                                                          \
            return;                                                                                                    \
        F##Name = Value;                                                                                               \
        Realign();                                                                                                     \
        Invalidate();                                                                                                  \
    }
PANEL_SETTER(TBevelCut, BevelInner)
PANEL_SETTER(TBevelCut, BevelOuter)
PANEL_SETTER(int, BevelWidth)
PANEL_SETTER(int, BorderWidth)
PANEL_SETTER(TBorderStyle, BorderStyle)
PANEL_SETTER(TAlignment, Alignment)
#undef PANEL_SETTER

void TCustomPanel::AdjustClientRect(TRect &Rect) {
    int inset = FBorderWidth + (FBorderStyle == bsSingleBorder ? 2 : 0);
    if (FBevelOuter != bvNone)
        inset += FBevelWidth;
    if (FBevelInner != bvNone)
        inset += FBevelWidth;
    InflateRect(Rect, -inset, -inset);
}

void TCustomPanel::Paint() {
    TCanvas *c = Canvas();
    TRect r = ClientRect();
    stdctrls::FillBackground(c, r, Color());
    if (FBorderStyle == bsSingleBorder)
        DrawEdge(c, r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    auto bevel = [&](TBevelCut Cut) {
        if (Cut == bvNone)
            return;
        for (int i = 0; i < FBevelWidth; ++i) {
            if (Cut == bvSpace) {
                InflateRect(r, -1, -1);
                continue;
            }
            DrawEdge(c, r, Cut == bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        }
    };
    bevel(FBevelOuter);
    InflateRect(r, -FBorderWidth, -FBorderWidth);
    bevel(FBevelInner);
    c->SetFont(Font());
    unsigned format = DT_VCENTER | DT_SINGLELINE |
                      (FAlignment == taCenter         ? DT_CENTER
                       : FAlignment == taRightJustify ? DT_RIGHT
                                                      : DT_LEFT);
    stdctrls::DrawCaption(c, Caption(), r, format, Enabled());
}

void TCustomPanel::WndProc(TMessage &Message) {
    if (Message.Msg == CM_TEXTCHANGED)
        Invalidate();
    TCustomControl::WndProc(Message);
}

// --- TCustomGroupBox --------------------------------------------------------------------------------

const TMetaClass TCustomGroupBox::StaticClass("TCustomGroupBox", &TCustomControl::StaticClass);
const TMetaClass TGroupBox::StaticClass("TGroupBox", &TCustomGroupBox::StaticClass, &TGroupBox::Publish,
                                        &ComponentFactory<TGroupBox>);

void TGroupBox::Publish(TPropertyTable &) {}

TCustomGroupBox::TCustomGroupBox(TComponent *AOwner) : TCustomControl(AOwner) {
    FWidth = 185;
    FHeight = 105;
    FParentColor = true;
    FColor = clBtnFace;
    FControlStyle.Include(csAcceptsControls);
}

void TCustomGroupBox::AdjustClientRect(TRect &Rect) {
    TCanvas &m = *Canvas();
    m.SetFont(Font());
    int h = m.TextHeight("0");
    Rect.Top += h;
    InflateRect(Rect, -2, -2);
}

void TCustomGroupBox::Paint() {
    TCanvas *c = Canvas();
    TRect r = ClientRect();
    stdctrls::FillBackground(c, r, Color());
    c->SetFont(Font());
    int h = c->TextHeight("0");
    TRect frame{r.Left, r.Top + h / 2, r.Right, r.Bottom};
    DrawEdge(c, frame, EDGE_ETCHED, BF_RECT);
    if (!Caption().empty()) {
        TRect t{8, 0, 0, h};
        c->DrawText(Caption(), t, DT_CALCRECT | DT_SINGLELINE);
        t.Right += 4;
        t.Left -= 1;
        stdctrls::FillBackground(c, t, Color());
        t.Left += 2;
        stdctrls::DrawCaption(c, Caption(), t, DT_SINGLELINE, Enabled());
    }
}

void TCustomGroupBox::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case CM_TEXTCHANGED:
        Invalidate();
        break;
    case CM_DIALOGCHAR:
        // The accelerator of a group moves the focus into it.
        if (Enabled() && stdctrls::IsAccelerator(char32_t(Message.WParam), Caption())) {
            SelectFirst();
            Message.Result = 1;
            return;
        }
        break;
    case CM_FONTCHANGED:
        Realign();
        break;
    }
    TCustomControl::WndProc(Message);
}

// --- TRadioGroup ------------------------------------------------------------------------------------

const TMetaClass TRadioGroup::StaticClass("TRadioGroup", &TCustomGroupBox::StaticClass, &TRadioGroup::Publish,
                                          &ComponentFactory<TRadioGroup>);

void TRadioGroup::Publish(TPropertyTable &Table) {
    TPublisher<TRadioGroup> p(Table);
    p.Strings("Items", &TRadioGroup::Items, &TRadioGroup::SetItems);
    p.Integer("ItemIndex", &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex).Default(-1);
    p.Integer("Columns", &TRadioGroup::Columns, &TRadioGroup::SetColumns).Default(1);
}

TRadioGroup::TRadioGroup(TComponent *AOwner) : TCustomGroupBox(AOwner), FItems(std::make_unique<TStringList>()) {
    FItems->OnChange = [this](TObject *) {
        if (!ComponentState().Contains(csLoading))
            UpdateButtons();
    };
}

TRadioGroup::~TRadioGroup() { FItems->OnChange = nullptr; }

void TRadioGroup::SetItems(const TStrings *Value) { FItems->Assign(Value); }

void TRadioGroup::SetItemIndex(int Value) {
    if (ComponentState().Contains(csLoading)) {
        FItemIndex = Value;
        return;
    }
    Value = std::clamp(Value, -1, int(FButtons.size()) - 1);
    if (FItemIndex == Value)
        return;
    FItemIndex = Value;
    FUpdating = true;
    for (size_t i = 0; i < FButtons.size(); ++i)
        FButtons[i]->SetStateRadio(int(i) == Value ? cbChecked : cbUnchecked);
    FUpdating = false;
    TCustomGroupBox::Click();
}

void TRadioGroup::SetColumns(int Value) {
    Value = std::clamp(Value, 1, 16);
    if (FColumns == Value)
        return;
    FColumns = Value;
    ArrangeButtons();
}

void TRadioGroup::Loaded() {
    TCustomGroupBox::Loaded();
    int index = FItemIndex;
    FItemIndex = -1;
    UpdateButtons();
    FUpdating = true;
    if (index >= 0 && index < int(FButtons.size())) {
        FItemIndex = index;
        FButtons[size_t(index)]->SetStateRadio(cbChecked);
    }
    FUpdating = false;
}

void TRadioGroup::Resize() {
    TCustomGroupBox::Resize();
    ArrangeButtons();
}

void TRadioGroup::UpdateButtons() {
    while (int(FButtons.size()) > FItems->Count()) {
        delete FButtons.back();
        FButtons.pop_back();
    }
    while (int(FButtons.size()) < FItems->Count()) {
        auto *b = new TRadioButton(this);
        b->SetParent(this);
        b->OnClick = [this, b](TObject *) {
            if (FUpdating || !b->Checked())
                return;
            for (size_t i = 0; i < FButtons.size(); ++i)
                if (FButtons[i] == b && FItemIndex != int(i)) {
                    FItemIndex = int(i);
                    TCustomGroupBox::Click();
                }
        };
        FButtons.push_back(b);
    }
    for (size_t i = 0; i < FButtons.size(); ++i) {
        FButtons[i]->SetCaption(FItems->Strings(int(i)));
        FButtons[i]->SetTabStop(int(i) == std::max(0, FItemIndex));
    }
    if (FItemIndex >= int(FButtons.size()))
        FItemIndex = -1;
    ArrangeButtons();
}

void TRadioGroup::ArrangeButtons() {
    if (FButtons.empty())
        return;
    TCanvas *c = Canvas();
    c->SetFont(Font());
    int top = c->TextHeight("0") + 2;
    int rows = (int(FButtons.size()) + FColumns - 1) / FColumns;
    int colWidth = (Width() - 10) / FColumns;
    int rowHeight = std::max(17, (Height() - top - 4) / std::max(1, rows));
    for (size_t i = 0; i < FButtons.size(); ++i) {
        int col = int(i) / rows, row = int(i) % rows;
        FButtons[i]->SetBounds(8 + col * colWidth, top + row * rowHeight + (rowHeight - 17) / 2, colWidth - 4, 17);
    }
}

// --- TScrollBox -------------------------------------------------------------------------------------

const TMetaClass TScrollBox::StaticClass("TScrollBox", &TCustomControl::StaticClass, &TScrollBox::Publish,
                                         &ComponentFactory<TScrollBox>);

void TScrollBox::Publish(TPropertyTable &Table) {
    TPublisher<TScrollBox> p(Table);
    p.Enumeration("BorderStyle", BorderStyleInfo, &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle)
        .Default(bsSingleBorder);
}

TScrollBox::TScrollBox(TComponent *AOwner) : TCustomControl(AOwner) {
    FWidth = 185;
    FHeight = 41;
    FParentColor = true;
    FColor = clBtnFace;
    FControlStyle.Include(csAcceptsControls);
}

void TScrollBox::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    if (HandleAllocated())
        RecreateWnd();
}

void TScrollBox::CreateParams(TCreateParams &Params) {
    TCustomControl::CreateParams(Params);
    if (FBorderStyle == bsSingleBorder)
        Params.ExStyle |= WS_EX_CLIENTEDGE;
}

TSize TScrollBox::ContentSize() const {
    int w = 0, h = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl *c = Controls(i);
        if (!c->Visible() || c->Align() != alNone)
            continue;
        w = std::max(w, c->Left() + c->Width() + FScroll.x);
        h = std::max(h, c->Top() + c->Height() + FScroll.y);
    }
    return {w, h};
}

void TScrollBox::UpdateScrollBars() {
    if (!HandleAllocated())
        return;
    TSize content = ContentSize();
    TRect client = ClientRect();
    // Less to scroll than before: the children come back so that none is scrolled past its end
    // (ScrollBy keeps the position in range and comes back here).
    if (FScroll.x > std::max(0, content.cx - client.Width()) || FScroll.y > std::max(0, content.cy - client.Height())) {
        ScrollBy(0, 0);
        return;
    }
    bool needV = content.cy > client.Height();
    bool needH = content.cx > client.Width();
    ShowScrollBar(FHandle, SB_VERT, needV);
    ShowScrollBar(FHandle, SB_HORZ, needH);
    client = ClientRect();
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    si.nMax = std::max(0, content.cy - 1);
    si.nPage = UINT(std::max(0, client.Height()));
    si.nPos = FScroll.y;
    SetScrollInfo(FHandle, SB_VERT, si, true);
    si.nMax = std::max(0, content.cx - 1);
    si.nPage = UINT(std::max(0, client.Width()));
    si.nPos = FScroll.x;
    SetScrollInfo(FHandle, SB_HORZ, si, true);
}

void TScrollBox::ScrollBy(int DeltaX, int DeltaY) {
    TSize content = ContentSize();
    TRect client = ClientRect();
    int nx = std::clamp(FScroll.x + DeltaX, 0, std::max(0, content.cx - client.Width()));
    int ny = std::clamp(FScroll.y + DeltaY, 0, std::max(0, content.cy - client.Height()));
    int dx = nx - FScroll.x, dy = ny - FScroll.y;
    if (dx == 0 && dy == 0) {
        UpdateScrollBars();
        return;
    }
    FScroll = {nx, ny};
    DisableAlign();
    for (int i = 0; i < ControlCount(); ++i) {
        TControl *c = Controls(i);
        c->SetBounds(c->Left() - dx, c->Top() - dy, c->Width(), c->Height());
    }
    EnableAlign();
    UpdateScrollBars();
    Invalidate();
}

void TScrollBox::ScrollInView(TControl *Control) {
    if (!Control || Control->Parent() != this)
        return;
    TRect client = ClientRect();
    int dx = 0, dy = 0;
    if (Control->Left() < 0)
        dx = Control->Left();
    else if (Control->Left() + Control->Width() > client.Width())
        dx = Control->Left() + Control->Width() - client.Width();
    if (Control->Top() < 0)
        dy = Control->Top();
    else if (Control->Top() + Control->Height() > client.Height())
        dy = Control->Top() + Control->Height() - client.Height();
    ScrollBy(dx, dy);
}

void TScrollBox::AlignControls(TControl *AControl, TRect &Rect) {
    TCustomControl::AlignControls(AControl, Rect);
    if (!FControlState.Contains(csAlignmentNeeded))
        UpdateScrollBars();
}

void TScrollBox::Resize() {
    TCustomControl::Resize();
    UpdateScrollBars();
}

bool TScrollBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    ScrollBy(0, -WheelDelta / WHEEL_DELTA * 24);
    return true;
}

void TScrollBox::WndProc(TMessage &Message) {
    if (Message.Msg == WM_VSCROLL || Message.Msg == WM_HSCROLL) {
        bool vert = Message.Msg == WM_VSCROLL;
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        GetScrollInfo(FHandle, vert ? SB_VERT : SB_HORZ, si);
        int cur = vert ? FScroll.y : FScroll.x, target = cur;
        int page = int(si.nPage);
        switch (LOWORD(LPARAM(Message.WParam))) {
        case SB_LINEUP:
            target -= 8;
            break;
        case SB_LINEDOWN:
            target += 8;
            break;
        case SB_PAGEUP:
            target -= page;
            break;
        case SB_PAGEDOWN:
            target += page;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            target = si.nTrackPos;
            break;
        }
        ScrollBy(vert ? 0 : target - cur, vert ? target - cur : 0);
        return;
    }
    TCustomControl::WndProc(Message);
    if (Message.Msg == WM_SIZE || Message.Msg == CM_SHOWINGCHANGED)
        UpdateScrollBars();
}

// --- TBevel -----------------------------------------------------------------------------------------

const TMetaClass TBevel::StaticClass("TBevel", &TGraphicControl::StaticClass, &TBevel::Publish,
                                     &ComponentFactory<TBevel>);

void TBevel::Publish(TPropertyTable &Table) {
    TPublisher<TBevel> p(Table);
    p.Enumeration("Shape", BevelShapeInfo, &TBevel::Shape, &TBevel::SetShape).Default(bsBox);
    p.Enumeration("Style", BevelStyleInfo, &TBevel::Style, &TBevel::SetStyle).Default(bsLowered);
}

TBevel::TBevel(TComponent *AOwner) : TGraphicControl(AOwner) {
    FWidth = 50;
    FHeight = 50;
}

void TBevel::SetShape(TBevelShape Value) {
    FShape = Value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
    FStyle = Value;
    Invalidate();
}

void TBevel::Paint() {
    TCanvas *c = Canvas();
    TRect r = ClientRect();
    TColor dark = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor light = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
    auto line = [&](int x1, int y1, int x2, int y2, TColor col) {
        c->Pen()->SetColor(col);
        c->MoveTo(x1, y1);
        c->LineTo(x2, y2);
    };
    int w = r.Width(), h = r.Height();
    switch (FShape) {
    case bsBox: {
        TRect e = r;
        DrawEdge(c, e, FStyle == bsLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        break;
    }
    case bsFrame: {
        TRect e = r;
        DrawEdge(c, e, FStyle == bsLowered ? EDGE_ETCHED : EDGE_BUMP, BF_RECT);
        break;
    }
    case bsTopLine:
        line(0, 0, w, 0, dark);
        line(0, 1, w, 1, light);
        break;
    case bsBottomLine:
        line(0, h - 2, w, h - 2, dark);
        line(0, h - 1, w, h - 1, light);
        break;
    case bsLeftLine:
        line(0, 0, 0, h, dark);
        line(1, 0, 1, h, light);
        break;
    case bsRightLine:
        line(w - 2, 0, w - 2, h, dark);
        line(w - 1, 0, w - 1, h, light);
        break;
    case bsSpacer:
        break;
    }
}

// --- TShape -----------------------------------------------------------------------------------------

const TMetaClass TShape::StaticClass("TShape", &TGraphicControl::StaticClass, &TShape::Publish,
                                     &ComponentFactory<TShape>);

void TShape::Publish(TPropertyTable &Table) {
    TPublisher<TShape> p(Table);
    p.Enumeration("Shape", ShapeTypeInfo, &TShape::Shape, &TShape::SetShape).Default(stRectangle);
    p.Object("Pen", &TShape::Pen, &TShape::SetPen);
    p.Object("Brush", &TShape::Brush, &TShape::SetBrush);
}

TShape::TShape(TComponent *AOwner)
    : TGraphicControl(AOwner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
    FWidth = 65;
    FHeight = 65;
    FBrush->SetColor(clWhite);
    FPen->OnChange = [this](TObject *) { Invalidate(); };
    FBrush->OnChange = [this](TObject *) { Invalidate(); };
}

TShape::~TShape() {
    FPen->OnChange = nullptr;
    FBrush->OnChange = nullptr;
}

void TShape::SetShape(TShapeType Value) {
    FShape = Value;
    Invalidate();
}
void TShape::SetPen(const TPen *Value) { FPen->Assign(Value); }
void TShape::SetBrush(const TBrush *Value) { FBrush->Assign(Value); }

void TShape::Paint() {
    TCanvas *c = Canvas();
    c->SetPen(FPen.get());
    c->SetBrush(FBrush.get());
    int pw = FPen->Width();
    int x = pw / 2, y = pw / 2;
    int w = Width() - pw + 1, h = Height() - pw + 1;
    if (pw == 0) {
        --w;
        --h;
    }
    if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
        int s = std::min(w, h);
        x += (w - s) / 2;
        y += (h - s) / 2;
        w = h = s;
    }
    switch (FShape) {
    case stRectangle:
    case stSquare:
        c->Rectangle(x, y, x + w, y + h);
        break;
    case stRoundRect:
    case stRoundSquare:
        c->RoundRect(x, y, x + w, y + h, std::min(w, h) / 4, std::min(w, h) / 4);
        break;
    case stEllipse:
    case stCircle:
        c->Ellipse(x, y, x + w, y + h);
        break;
    }
}

// --- TImage -----------------------------------------------------------------------------------------

const TMetaClass TImage::StaticClass("TImage", &TGraphicControl::StaticClass, &TImage::Publish,
                                     &ComponentFactory<TImage>);

void TImage::Publish(TPropertyTable &Table) {
    TPublisher<TImage> p(Table);
    p.Object("Picture", &TImage::Picture, &TImage::SetPicture);
    p.Boolean("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false);
    p.Boolean("Center", &TImage::Center, &TImage::SetCenter).Default(false);
    p.Boolean("Proportional", &TImage::Proportional, &TImage::SetProportional).Default(false);
    p.Boolean("Transparent", &TImage::Transparent, &TImage::SetTransparent).Default(false);
    p.Boolean("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize).Default(false);
}

TImage::TImage(TComponent *AOwner) : TGraphicControl(AOwner), FPicture(std::make_unique<TPicture>()) {
    FWidth = 105;
    FHeight = 105;
    FPicture->OnChange = [this](TObject *) { PictureChanged(); };
}

TImage::~TImage() { FPicture->OnChange = nullptr; }

void TImage::SetPicture(const TPicture *Value) { FPicture->Assign(Value); }

#define IMAGE_SETTER(Name)                                                                                             \
    void TImage::Set##Name(bool Value) {                                                                               \
        if (F##Name == Value)                                                                                          \
            return;                                                                                                    \
        F##Name = Value;                                                                                               \
        PictureChanged();                                                                                              \
    }
IMAGE_SETTER(Stretch)
IMAGE_SETTER(Center)
IMAGE_SETTER(Proportional)
IMAGE_SETTER(Transparent)
IMAGE_SETTER(AutoSize)
#undef IMAGE_SETTER

void TImage::PictureChanged() {
    if (FAutoSize && FPicture->Width() > 0 && FPicture->Height() > 0)
        SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
    if (FPicture->Graphic())
        FPicture->Graphic()->SetTransparent(FTransparent);
    Invalidate();
}

TCanvas *TImage::Canvas() {
    TBitmap *b = FPicture->Bitmap();
    if (b->Empty())
        b->SetSize(Width(), Height());
    return b->Canvas();
}

TRect TImage::DestRect() const {
    int pw = FPicture->Width(), ph = FPicture->Height();
    int cw = Width(), ch = Height();
    if (pw <= 0 || ph <= 0)
        return {0, 0, 0, 0};
    int w = pw, h = ph;
    if (FStretch || (FProportional && (pw > cw || ph > ch))) {
        if (FProportional) {
            // Scale by the tighter side so the whole picture shows undistorted.
            if (int64_t(cw) * ph < int64_t(ch) * pw) {
                w = cw;
                h = int(int64_t(ph) * cw / pw);
            } else {
                h = ch;
                w = int(int64_t(pw) * ch / ph);
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    int x = 0, y = 0;
    if (FCenter) {
        x = (cw - w) / 2;
        y = (ch - h) / 2;
    }
    return Bounds(x, y, w, h);
}

void TImage::Paint() {
    TGraphic *g = FPicture->Graphic();
    if (!g || g->Empty())
        return;
    TCanvas *c = TGraphicControl::Canvas();
    TRect d = DestRect();
    if (d.Width() == g->Width() && d.Height() == g->Height())
        c->Draw(d.Left, d.Top, g);
    else
        c->StretchDraw(d, g);
}
