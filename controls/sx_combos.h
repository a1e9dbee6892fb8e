// The suite's combo boxes as the program's windows use them: the framed combo box and the font
// combo box, which lists the installed font families and names the chosen one.
#pragma once

#include "controls/sx_framing.h"
#include "platform/ui/stdctrls/combo_box.h"

class TSxComboBox : public TComboBox {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxComboBox(TComponent *AOwner);

    TSxFraming &Framing() { return FFraming; }
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

  protected:
    TSxFraming FFraming;
};

enum TSxFontDevice { fdScreen, fdPrinter };
enum TSxFontType { ftAll, ftTrueType, ftFixedPitch, ftPrinter };
enum TSxShowStyle { ssFontName, ssFontSample, ssFontNameAndSample, ssFontPreview };

// A fixed list of the screen's font families. FontName selects the family of that name (case
// ignored); a name that is not installed is added, so a project's font is never lost.
class TSxFontComboBox : public TSxComboBox {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxFontComboBox(TComponent *AOwner);

    AnsiString FontName() const;
    void SetFontName(const AnsiString &Value);
    int FontSize() const { return FFontSize; }
    void SetFontSize(int Value) { FFontSize = Value; }
    TSxFontDevice FontDevice() const { return FFontDevice; }
    void SetFontDevice(TSxFontDevice Value) { FFontDevice = Value; }
    TSxFontType FontType() const { return FFontType; }
    void SetFontType(TSxFontType Value) { FFontType = Value; }
    bool ShowSymbolFonts() const { return FShowSymbolFonts; }
    void SetShowSymbolFonts(bool Value) { FShowSymbolFonts = Value; }
    TSxShowStyle ShowStyle() const { return FShowStyle; }
    void SetShowStyle(TSxShowStyle Value) { FShowStyle = Value; }
    bool MaintainMRUFonts() const { return FMaintainMRUFonts; }
    void SetMaintainMRUFonts(bool Value) { FMaintainMRUFonts = Value; }

  protected:
    void Loaded() override;

  private:
    void FillFonts();
    int FFontSize = 8;
    TSxFontDevice FFontDevice = fdScreen;
    TSxFontType FFontType = ftAll;
    bool FShowSymbolFonts = true;
    TSxShowStyle FShowStyle = ssFontName;
    bool FMaintainMRUFonts = true;
    AnsiString FPendingName; // a name set while the form is read
};
