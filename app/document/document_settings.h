// The settings of the document and its widgets, each declared once: the attribute name the project
// file uses, the object's field behind it, how its value is written and read, and the main
// window's editors that show it. The project file writer and reader and the editors all walk these
// tables, so a setting added here is saved, opened and edited alike.
//
// A table lists its settings in the order the file writes them. The reader has its own order
// (ReadOrder): the setters depend on it, e.g. the fill flags are last-wins, gradient over image
// over solid.
#pragma once

#include "platform/core/strings.h"
#include "platform/graphics/colors.h"
#include "platform/xml/xml_document.h"

#include <functional>
#include <type_traits>
#include <vector>

class FflashMovie;
class FflashTextField;
class FflashButton;

namespace document {

// The main window's width and height spin edits allow no more.
constexpr int MaxDocumentWidth = 1000;
constexpr int MaxDocumentHeight = 5000;

enum class TSettingKind {
    Color,   // "0xRRGGBB"; an empty attribute keeps the colour
    Integer, // decimal, clamped to [Min, Max] when read, Default when missing
    Bool,    // "true" / "false"; anything else reads as false
    Font,    // a font name
    Text,    // any text, escaped for the attribute
    Media,   // a file of the project folder, written by name; read only as a bare name
};

constexpr bool IsTextKind(TSettingKind Kind) {
    return Kind == TSettingKind::Font || Kind == TSettingKind::Text || Kind == TSettingKind::Media;
}

// The project element's attributes as the reader sees them.
class TProjectReader {
  public:
    explicit TProjectReader(const TXMLNode &E) : FElement(E) {}
    AnsiString Text(const char *Name) const;
    int Int(const char *Name, int Default, int Min, int Max) const;
    bool Bool(const char *Name) const;

  private:
    TXMLNode FElement;
};

// What reading needs beyond the attributes: where media files live and where to say what was
// left out.
struct TReadContext {
    const TProjectReader &Reader;
    AnsiString ProjectFolder;
    AnsiString &Warnings;
};

template <class W> struct TSetting {
    const char *XmlName = "";
    TSettingKind Kind = TSettingKind::Text;
    // Integer, Bool and Color values travel as int, the text kinds as text. For Media the setter
    // receives the file's full path.
    std::function<int(const W &)> GetInt;
    std::function<void(W &, int)> SetInt;
    std::function<AnsiString(const W &)> GetText;
    std::function<void(W &, const AnsiString &)> SetText;
    int Default = 0, Min = 0, Max = 0;
    bool Written = true;                    // false: read from older files, never written
    bool Read = true;                       // false: the owner reads it itself, or nothing reads it
    bool KeepWhenEmpty = false;             // an empty text leaves the value as it is
    std::function<bool(const W &)> WriteIf; // unset: always written
    const char *What = "";                  // how a warning names a media file
    // The main window's editors showing the setting (component names of its form).
    std::vector<const char *> Editors;
    bool EditorInverted = false; // a check box showing the opposite of the flag

    TSetting &Range(int Def, int Lo, int Hi) {
        Default = Def, Min = Lo, Max = Hi;
        return *this;
    }
    TSetting &Edit(std::vector<const char *> Names, bool Inverted = false) {
        Editors = std::move(Names), EditorInverted = Inverted;
        return *this;
    }
};

// A setting from a getter and a setter (member functions or callables); the getter's type picks
// whether the value travels as text or as int.
template <class W, class G, class S> TSetting<W> Setting(const char *XmlName, TSettingKind Kind, G Get, S Set) {
    TSetting<W> s;
    s.XmlName = XmlName;
    s.Kind = Kind;
    using R = std::decay_t<std::invoke_result_t<G, const W &>>;
    if constexpr (std::is_same_v<R, AnsiString>) {
        s.GetText = [Get](const W &w) { return AnsiString(std::invoke(Get, w)); };
        s.SetText = [Set](W &w, const AnsiString &v) { std::invoke(Set, w, v); };
    } else {
        s.GetInt = [Get](const W &w) { return int(std::invoke(Get, w)); };
        s.SetInt = [Set](W &w, int v) {
            if constexpr (std::is_same_v<R, bool>)
                std::invoke(Set, w, v != 0);
            else
                std::invoke(Set, w, v);
        };
    }
    return s;
}

template <class W> struct TSettingTable {
    std::vector<TSetting<W>> Settings; // in the order the file writes them
    std::vector<const char *> ReadOrder;
    const TSetting<W> *Find(const AnsiString &XmlName) const {
        for (const TSetting<W> &s : Settings)
            if (XmlName == s.XmlName)
                return &s;
        return nullptr;
    }
    const TSetting<W> *FindByEditor(const AnsiString &EditorName) const {
        for (const TSetting<W> &s : Settings)
            for (const char *e : s.Editors)
                if (EditorName == e)
                    return &s;
        return nullptr;
    }
};

// The document's own settings: those written before the widgets' blocks, and those of the
// results page written after them.
const TSettingTable<FflashMovie> &DocumentSettings();
const TSettingTable<FflashMovie> &PageSettings();
const TSettingTable<FflashTextField> &TextFieldSettings();
const TSettingTable<FflashButton> &ButtonSettings();

// One attribute line per written setting, in table order.
template <class W> void WriteSettings(AnsiString &Out, const TSettingTable<W> &Table, const W &Object);
// Applies the settings in the table's read order.
template <class W> void ReadSettings(const TSettingTable<W> &Table, W &Object, const TReadContext &Context);

} // namespace document
