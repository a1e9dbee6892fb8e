// Docked controls share the panel's inside in equal bands, across for panels along the top or
// bottom edge and one above the other elsewhere; a hidden docked control gives its band up.
#include "controls/sx_panel_dock.h"

#include "controls/sx_panels.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/forms.h"

#include <vector>

TSxPanelDockManager::TSxPanelDockManager(TSxPanel *Site)
    : FSite(Site), FCaptionFont(std::make_unique<TFont>()), FButtonFont(std::make_unique<TFont>()) {
    FCaptionFont->SetName("Verdana");
    FCaptionFont->SetSize(8);
    FButtonFont->SetName("Marlett");
    FButtonFont->SetSize(8);
}

TSxPanelDockManager::~TSxPanelDockManager() = default;

bool TSxPanelDockManager::VerticalGrabber() const {
    return FSite->Align() == alTop || FSite->Align() == alBottom;
}

namespace {
std::vector<TControl *> ShownClients(const TSxPanel *Site) {
    std::vector<TControl *> out;
    for (int i = 0; i < Site->DockClientCount(); ++i)
        if (Site->DockClients(i)->Visible() && Site->DockClients(i)->Parent() == Site)
            out.push_back(Site->DockClients(i));
    return out;
}
} // namespace

void TSxPanelDockManager::ResetBounds() {
    const std::vector<TControl *> clients = ShownClients(FSite);
    if (clients.empty())
        return;
    const TRect area = FSite->AdjustRectForBorders(FSite->ClientRect(), true);
    const int n = int(clients.size());
    const bool across = VerticalGrabber();
    const int length = across ? area.Width() : area.Height();
    for (int i = 0; i < n; ++i) {
        const int from = length * i / n, to = length * (i + 1) / n;
        TRect band = across ? TRect{area.Left + from, area.Top, area.Left + to, area.Bottom}
                            : TRect{area.Left, area.Top + from, area.Right, area.Top + to};
        if (across)
            band.Left += GrabberSize;
        else
            band.Top += GrabberSize;
        clients[size_t(i)]->SetBounds(band.Left, band.Top, std::max(0, band.Width()), std::max(0, band.Height()));
    }
}

TRect TSxPanelDockManager::GrabberRect(const TControl *Client) const {
    const TRect r = Client->BoundsRect();
    return VerticalGrabber() ? TRect{r.Left - GrabberSize, r.Top, r.Left, r.Bottom}
                             : TRect{r.Left, r.Top - GrabberSize, r.Right, r.Top};
}

TRect TSxPanelDockManager::CloseRect(const TControl *Client) const {
    const TRect g = GrabberRect(Client);
    return VerticalGrabber() ? TRect{g.Left + 1, g.Top + 1, g.Left + 12, g.Top + 12}
                             : TRect{g.Right - 15, g.Top + 1, g.Right - 2, g.Top + 12};
}

TControl *TSxPanelDockManager::ClientAtGrabber(TPoint P) const {
    for (TControl *c : ShownClients(FSite))
        if (PtInRect(GrabberRect(c), P))
            return c;
    return nullptr;
}

void TSxPanelDockManager::PaintSite(TCanvas *C) const {
    TCustomForm *form = GetParentForm(FSite);
    const TWinControl *focused = form ? form->ActiveControl() : nullptr;
    for (TControl *client : ShownClients(FSite)) {
        const TRect bar = GrabberRect(client);
        if (!FSite->ShowDockClientCaptions()) {
            // A plain grip: two raised lines along the bar.
            C->Brush()->SetColor(FSite->Color());
            C->FillRect(bar);
            C->Brush()->SetColor(clBtnHighlight);
            C->FillRect(VerticalGrabber() ? TRect{bar.Left + 4, bar.Top + 2, bar.Left + 5, bar.Bottom - 2}
                                          : TRect{bar.Left + 2, bar.Top + 4, bar.Right - 2, bar.Top + 5});
            C->Brush()->SetColor(clBtnShadow);
            C->FillRect(VerticalGrabber() ? TRect{bar.Left + 8, bar.Top + 2, bar.Left + 9, bar.Bottom - 2}
                                          : TRect{bar.Left + 2, bar.Top + 8, bar.Right - 2, bar.Top + 9});
            continue;
        }
        // A windowed control with the focus inside shows the active colours.
        const auto *win = dynamic_cast<const TWinControl *>(client);
        const bool active =
            !win || (focused && (focused == win || win->ContainsControl(const_cast<TWinControl *>(focused))));
        C->Brush()->SetColor(active ? clActiveCaption : clInactiveCaption);
        C->FillRect(bar);
        TFont font;
        font.Assign(FCaptionFont.get());
        font.SetColor(active ? clCaptionText : clInactiveCaptionText);
        C->Brush()->SetStyle(bsClear);
        if (VerticalGrabber()) {
            font.SetOrientation(900);
            C->SetFont(&font);
            C->TextOut(bar.Right - 2 - C->TextHeight("Ag"), bar.Bottom - 3, client->Caption());
        } else {
            C->SetFont(&font);
            TRect text{bar.Left + 2, bar.Top, bar.Right - 17, bar.Bottom};
            C->TextRect(text, text.Left, text.Top + (bar.Height() - C->TextHeight("Ag")) / 2, client->Caption());
        }
        // The close glyph: a small cross.
        const TRect x = CloseRect(client);
        C->Pen()->SetColor(font.Color());
        for (int t = 0; t < 2; ++t) {
            C->MoveTo(x.Left + 2 + t, x.Top + 2);
            C->LineTo(x.Right - 2 + t, x.Bottom - 2);
            C->MoveTo(x.Right - 3 + t, x.Top + 2);
            C->LineTo(x.Left - 1 + t, x.Bottom - 1);
        }
        C->Brush()->SetStyle(bsSolid);
    }
}
