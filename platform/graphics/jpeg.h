// TJPEGImage: JPEG pictures on libjpeg. The compressed data is kept as loaded and decoded on first
// use; saving re-encodes from the bitmap only after the picture was changed or assigned.
#pragma once

#include "platform/graphics/bitmap.h"

#include <vector>

enum TJPEGPerformance { jpBestQuality, jpBestSpeed };
enum TJPEGScale { jsFullSize, jsHalf, jsQuarter, jsEighth };

class EJPEG : public EInvalidGraphic {
  public:
    using EInvalidGraphic::EInvalidGraphic;
};

class TJPEGImage : public TGraphic {
  public:
    TJPEGImage();
    ~TJPEGImage() override;
    AnsiString ClassName() const override { return "TJPEGImage"; }
    // Takes a TBitmap (compressing on save) or another TJPEGImage.
    void Assign(const TPersistent *Source) override;

    bool Empty() const override;
    int Width() const override;
    int Height() const override;
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    void Draw(TCanvas *ACanvas, const TRect &R) override;
    void LoadFromStream(TStream *Stream) override;
    void SaveToStream(TStream *Stream) override;
    void LoadFromBytes(const uint8_t *Data, size_t Size);
    std::vector<uint8_t> SaveToBytes();

    int CompressionQuality() const { return FQuality; }
    void SetCompressionQuality(int Value);
    bool ProgressiveEncoding() const { return FProgressiveEncoding; }
    void SetProgressiveEncoding(bool Value) { FProgressiveEncoding = Value; }
    // True when the loaded data is progressive.
    bool ProgressiveDisplay() const { return FProgressive; }
    bool Grayscale() const { return FGrayscale; }
    void SetGrayscale(bool Value);
    TJPEGPerformance Performance() const { return FPerformance; }
    void SetPerformance(TJPEGPerformance Value) { FPerformance = Value; }
    TJPEGScale Scale() const { return FScale; }
    void SetScale(TJPEGScale Value);

    // Decodes (when needed) and returns the picture as a 24-bit bitmap.
    TBitmap *Bitmap();
    void Compress();
    void DIBNeeded() { Bitmap(); }
    void JPEGNeeded();

  protected:
    void AssignTo(TPersistent *Dest) const override;

  private:
    std::vector<uint8_t> FData;
    std::unique_ptr<TBitmap> FBitmap;
    int FWidth = 0;
    int FHeight = 0;
    int FQuality = 90;
    bool FProgressiveEncoding = false;
    bool FProgressive = false;
    bool FGrayscale = false;
    TJPEGPerformance FPerformance = jpBestQuality;
    TJPEGScale FScale = jsFullSize;
    void ReadHeader();
};
