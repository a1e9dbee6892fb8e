// TGraphic, the base of every picture class, and TPicture, which holds one graphic of any registered
// class. The picture-format registry maps a file extension to a graphic class, so that subsystems
// register their own formats (GIF, ...) at start-up and TPicture::LoadFromFile picks by extension.
#pragma once

#include "platform/core/object.h"
#include "platform/graphics/types.h"

#include <functional>
#include <memory>
#include <vector>

class TCanvas;
class TStream;

class EInvalidGraphic : public Exception {
  public:
    using Exception::Exception;
};

// A drawing request the graphic cannot serve (a scan line outside the bitmap, ...).
class EInvalidGraphicOperation : public Exception {
  public:
    using Exception::Exception;
};

class TGraphic : public TPersistent {
  public:
    AnsiString ClassName() const override { return "TGraphic"; }

    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int Value) = 0;
    virtual void SetHeight(int Value) = 0;
    virtual bool Transparent() const { return FTransparent; }
    virtual void SetTransparent(bool Value);
    bool Modified() const { return FModified; }
    // Marking a graphic modified tells its listeners, as any other change does.
    void SetModified(bool Value) {
        if (Value)
            Changed();
        else
            FModified = false;
    }

    // Draws the whole graphic stretched into R.
    virtual void Draw(TCanvas *ACanvas, const TRect &R) = 0;
    // Reads or writes the graphic's file format.
    virtual void LoadFromStream(TStream *Stream) = 0;
    virtual void SaveToStream(TStream *Stream) = 0;
    virtual void LoadFromFile(const AnsiString &FileName);
    virtual void SaveToFile(const AnsiString &FileName);
    // Forms carry a graphic as "Data": its own file format, written when not empty.
    void DefineProperties(TFiler *Filer) override;

    std::function<void(TObject *Sender)> OnChange;

  protected:
    virtual void Changed();

  private:
    bool FTransparent = false;
    bool FModified = false;
};

using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

// Registers a graphic class for a file extension (without the dot, case-insensitive). A later
// registration of the same extension replaces the earlier one.
void RegisterFileFormat(const AnsiString &Extension, const AnsiString &Description, const AnsiString &ClassName,
                        TGraphicFactory Factory);
// Drops every extension registered for the class.
void UnregisterGraphicClass(const AnsiString &ClassName);

struct TFileFormat {
    AnsiString Extension;
    AnsiString Description;
    AnsiString ClassName;
};
std::vector<TFileFormat> GraphicFileFormats();
// "All (*.bmp;*.jpg)|*.bmp;*.jpg|Bitmaps (*.bmp)|*.bmp|..." as the picture dialogs show it.
AnsiString GraphicFilter(const AnsiString &ClassName = "");

class TBitmap;

class TPicture : public TPersistent {
  public:
    TPicture();
    ~TPicture() override;
    AnsiString ClassName() const override { return "TPicture"; }
    void Assign(const TPersistent *Source) override;

    TGraphic *Graphic() const { return FGraphic.get(); }
    // Copies Value (nullptr empties the picture).
    void SetGraphic(const TGraphic *Value);
    // Takes ownership of a graphic.
    void SetGraphic(std::unique_ptr<TGraphic> Value);
    // The graphic as a bitmap: replaces any other graphic with an empty bitmap, as the class library does.
    TBitmap *Bitmap();
    int Width() const;
    int Height() const;

    // Picks the graphic class by the file's extension; raises EInvalidGraphic for an unknown one.
    void LoadFromFile(const AnsiString &FileName);
    void SaveToFile(const AnsiString &FileName);
    // Forms carry a picture as "Data": a byte with the length of the graphic's class name, the
    // name, then the graphic in its own format. An unknown class raises EInvalidGraphic.
    void DefineProperties(TFiler *Filer) override;

    std::function<void(TObject *Sender)> OnChange;

  protected:
    void AssignTo(TPersistent *Dest) const override;

  private:
    std::unique_ptr<TGraphic> FGraphic;
    void Changed();
};
