// Colour table and the text <-> colour conversions.
#include "platform/graphics/colors.h"

#include "platform/core/properties.h"

#include "platform/core/exceptions.h"
#include "platform/core/sysutils.h"

#include <array>
#include <cstdio>

namespace {

// The classic light scheme.
constexpr std::array<TColorRef, COLOR_ENDCOLORS + 1> SysColors = {
    RGB(0xD4, 0xD0, 0xC8), // scroll bar
    RGB(0x3A, 0x6E, 0xA5), // desktop
    RGB(0x0A, 0x24, 0x6A), // active caption
    RGB(0x80, 0x80, 0x80), // inactive caption
    RGB(0xD4, 0xD0, 0xC8), // menu
    RGB(0xFF, 0xFF, 0xFF), // window
    RGB(0x00, 0x00, 0x00), // window frame
    RGB(0x00, 0x00, 0x00), // menu text
    RGB(0x00, 0x00, 0x00), // window text
    RGB(0xFF, 0xFF, 0xFF), // caption text
    RGB(0xD4, 0xD0, 0xC8), // active border
    RGB(0xD4, 0xD0, 0xC8), // inactive border
    RGB(0x80, 0x80, 0x80), // application workspace
    RGB(0x0A, 0x24, 0x6A), // highlight
    RGB(0xFF, 0xFF, 0xFF), // highlight text
    RGB(0xD4, 0xD0, 0xC8), // button face
    RGB(0x80, 0x80, 0x80), // button shadow
    RGB(0x80, 0x80, 0x80), // grey text
    RGB(0x00, 0x00, 0x00), // button text
    RGB(0xD4, 0xD0, 0xC8), // inactive caption text
    RGB(0xFF, 0xFF, 0xFF), // button highlight
    RGB(0x40, 0x40, 0x40), // 3-D dark shadow
    RGB(0xD4, 0xD0, 0xC8), // 3-D light
    RGB(0x00, 0x00, 0x00), // info text
    RGB(0xFF, 0xFF, 0xE1), // info background
    RGB(0xB5, 0xB5, 0xB5), // (unused index 25)
    RGB(0x00, 0x00, 0x80), // hot light
    RGB(0xA6, 0xCA, 0xF0), // gradient active caption
    RGB(0xC0, 0xC0, 0xC0), // gradient inactive caption
    RGB(0x31, 0x6A, 0xC5), // menu highlight
    RGB(0xD4, 0xD0, 0xC8), // menu bar
};

struct TColorName {
    TColor Color;
    const char *Name;
};

// Standard colours first, then the system colours, as the class library lists them.
constexpr TColorName ColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

} // namespace

TColorRef GetSysColor(int Index) {
    if (Index < 0 || Index > COLOR_ENDCOLORS)
        return 0;
    return SysColors[size_t(Index)];
}

TColorRef ColorToRGB(TColor Color) {
    if (Color == clNone)
        return RGB(0, 0, 0);
    if (Color == clDefault)
        return RGB(0xFF, 0xFF, 0xFF);
    if (Color < 0)
        return GetSysColor(Color & 0xFF);
    return TColorRef(Color) & 0xFFFFFF;
}

bool ColorToIdent(TColor Color, AnsiString &Ident) {
    for (const auto &n : ColorNames)
        if (n.Color == Color) {
            Ident = n.Name;
            return true;
        }
    return false;
}

bool IdentToColor(const AnsiString &Ident, TColor &Color) {
    for (const auto &n : ColorNames)
        if (SameText(Ident, n.Name)) {
            Color = n.Color;
            return true;
        }
    return false;
}

AnsiString ColorToString(TColor Color) {
    AnsiString ident;
    if (ColorToIdent(Color, ident))
        return ident;
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%.8X", static_cast<unsigned>(Color));
    return buf;
}

TColor StringToColor(const AnsiString &S) {
    TColor c = 0;
    if (IdentToColor(S, c))
        return c;
    return StrToInt(S);
}

void GetColorValues(const std::function<void(const AnsiString &)> &Proc) {
    for (const auto &n : ColorNames)
        Proc(n.Name);
}

const TIdentMap &ColorIdentMap() {
    static const TIdentMap map(
        "TColor",
        [](const AnsiString &Name, int64_t &Value) {
            TColor c = 0;
            if (!IdentToColor(Name, c))
                return false;
            Value = c;
            return true;
        },
        [](int64_t Value, AnsiString &Name) { return ColorToIdent(static_cast<TColor>(Value), Name); });
    return map;
}
