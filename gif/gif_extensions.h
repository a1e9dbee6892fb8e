// Extension blocks in front of a frame (introducer $21, label, data): graphic control, plain text,
// comment and application blocks, with the looping application block and a keeper for unknown ones.
#pragma once

#include "gif/gif_blocks.h"
#include "gif/gif_image.h"

class TGIFGraphicControlExtension : public TGIFExtension {
  public:
    explicit TGIFGraphicControlExtension(TGIFSubImage *Frame);
    ~TGIFGraphicControlExtension() override;
    static const TGIFExtensionClass Class;
    uint8_t GetLabel() const override { return gif::GraphicControlLabel; }
    void SaveToStream(TStream *Stream) override;
    void LoadFromStream(TStream *Stream) override;

    bool Transparent() const { return (FData[1] & 1) != 0; }
    void SetTransparent(bool Value);
    int TransparentColorIndex() const { return FData[4]; }
    void SetTransparentColorIndex(int Value);
    int Delay() const { return FData[2] | FData[3] << 8; }
    void SetDelay(int Value);
    bool UserInput() const { return (FData[1] & 2) != 0; }
    int Disposal() const { return (FData[1] >> 2) & 7; }
    void SetDisposal(int Value) { FData[1] = uint8_t((FData[1] & ~0x1C) | ((Value & 7) << 2)); }
    const std::array<uint8_t, 6> &Data() const { return FData; }

  private:
    std::array<uint8_t, 6> FData{4, 0, 0, 0, 0, 0};
};

class TGIFTextExtension : public TGIFExtension {
  public:
    using TGIFExtension::TGIFExtension;
    static const TGIFExtensionClass Class;
    uint8_t GetLabel() const override { return gif::PlainTextLabel; }
    void SaveToStream(TStream *Stream) override;
    void LoadFromStream(TStream *Stream) override;
    std::array<uint8_t, 13> Header{12};
    std::vector<AnsiString> Text;
};

class TGIFCommentExtension : public TGIFExtension {
  public:
    using TGIFExtension::TGIFExtension;
    static const TGIFExtensionClass Class;
    uint8_t GetLabel() const override { return gif::CommentLabel; }
    void SaveToStream(TStream *Stream) override;
    void LoadFromStream(TStream *Stream) override;
    std::vector<AnsiString> Comment;
};

class TGIFApplicationExtension : public TGIFExtension {
  public:
    using TGIFExtension::TGIFExtension;
    static const TGIFExtensionClass Class;
    uint8_t GetLabel() const override { return gif::ApplicationLabel; }
    void SaveToStream(TStream *Stream) override;
    void LoadFromStream(TStream *Stream) override;
    std::array<uint8_t, 11> Identifier{};
    AnsiString IdentifierText() const { return AnsiString(reinterpret_cast<const char *>(Identifier.data()), 11); }

  protected:
    virtual void SaveData(TStream *Stream) = 0;
    virtual void LoadData(TStream *Stream) = 0;
};

class TGIFAppExtNSLoop : public TGIFApplicationExtension {
  public:
    explicit TGIFAppExtNSLoop(TGIFSubImage *Frame);
    static const TGIFExtensionClass Class;
    int Loops = 0;
    uint32_t BufferSize = 0;

  protected:
    void SaveData(TStream *Stream) override;
    void LoadData(TStream *Stream) override;
};

class TGIFUnknownAppExtension : public TGIFApplicationExtension {
  public:
    using TGIFApplicationExtension::TGIFApplicationExtension;
    static const TGIFExtensionClass Class;
    std::vector<std::vector<uint8_t>> Blocks;

  protected:
    void SaveData(TStream *Stream) override;
    void LoadData(TStream *Stream) override;
};

// Keeps a block of a label no class is registered for (GIF89a: decoders skip unknown extensions), so
// that saving writes it back unchanged.
class TGIFUnknownExtension : public TGIFExtension {
  public:
    using TGIFExtension::TGIFExtension;
    static const TGIFExtensionClass Class;
    uint8_t GetLabel() const override { return Label; }
    void SaveToStream(TStream *Stream) override;
    void LoadFromStream(TStream *Stream) override;
    uint8_t Label = 0;
    std::vector<std::vector<uint8_t>> Blocks;
};

// Looks up the class for the block in front of the stream (the position is kept); nullptr for none.
const TGIFExtensionClass *ReadExtensionClass(TStream *Stream);
// Registers a class for a label, or for an 11-byte application identifier; a later registration wins.
void RegisterExtension(uint8_t Label, const TGIFExtensionClass *Class);
void RegisterAppExtension(const AnsiString &Identifier, const TGIFExtensionClass *Class);

void ReadTextBlocks(TStream *Stream, std::vector<AnsiString> &Lines);
void WriteTextBlocks(TStream *Stream, const std::vector<AnsiString> &Lines);
