// Tokenizer, parser and printer of the component text form. The parser builds the whole tree
// before anything is applied, so a malformed file changes no component. Nesting is limited so a
// hostile file cannot exhaust the stack.
#include "platform/core/text_form_tree.h"

#include "platform/core/exceptions.h"
#include "platform/core/sysutils.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace core::textform {
namespace {

// Objects, lists and collections nested deeper than this are refused: real forms stay far below.
constexpr int MaxDepth = 64;

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return HexDigitValue(c) >= 0; }

enum class Tok { End, Ident, Integer, Float, String, Symbol };

struct Token {
    Tok Type = Tok::End;
    int Line = 1;
    AnsiString Text; // identifier, string (UTF-8) or the symbol character
    int64_t Int = 0;
    double Real = 0;
};

class Parser {
  public:
    Parser(const AnsiString &text, const AnsiString &source) : FText(text), FSource(source) { Next(); }

    Object ParseRoot() {
        Object root = ParseObject(0);
        if (FTok.Type != Tok::End)
            Fail("Text after the last end");
        return root;
    }

  private:
    [[noreturn]] void Fail(const AnsiString &reason) const {
        throw EReadError(FSource + "(" + IntToStr(FTok.Line) + "): " + reason);
    }

    void SkipBlanks() {
        while (FPos < FText.size()) {
            char c = FText[FPos];
            if (c == '\n') {
                ++FLine;
                ++FPos;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++FPos;
            } else {
                break;
            }
        }
    }

    void Next() {
        SkipBlanks();
        FTok = Token();
        FTok.Line = FLine;
        if (FPos >= FText.size())
            return;
        char c = FText[FPos];
        if (IsIdentStart(c)) {
            size_t start = FPos;
            while (FPos < FText.size() && (IsIdentStart(FText[FPos]) || IsDigit(FText[FPos]) || FText[FPos] == '.'))
                ++FPos;
            FTok.Type = Tok::Ident;
            FTok.Text = FText.substr(start, FPos - start);
        } else if (IsDigit(c) || c == '$' ||
                   ((c == '-' || c == '+') && FPos + 1 < FText.size() &&
                    (IsDigit(FText[FPos + 1]) || FText[FPos + 1] == '$'))) {
            ReadNumber();
        } else if (c == '\'' || c == '#') {
            ReadString();
        } else {
            FTok.Type = Tok::Symbol;
            FTok.Text = AnsiString(1, c);
            ++FPos;
        }
    }

    void ReadNumber() {
        bool negative = false;
        if (FText[FPos] == '-' || FText[FPos] == '+')
            negative = FText[FPos++] == '-';
        if (FText[FPos] == '$') {
            size_t start = ++FPos;
            while (FPos < FText.size() && IsHex(FText[FPos]))
                ++FPos;
            uint64_t v = 0;
            auto r = std::from_chars(FText.data() + start, FText.data() + FPos, v, 16);
            if (start == FPos || r.ec != std::errc())
                Fail("Invalid number");
            // A hex number is a bit pattern (-$1 and $FFFFFFFFFFFFFFFF are both -1): negate it as
            // unsigned, so that -$8000000000000000 wraps to itself instead of overflowing.
            FTok.Type = Tok::Integer;
            FTok.Int = static_cast<int64_t>(negative ? uint64_t{0} - v : v);
            return;
        }
        size_t start = FPos;
        bool isFloat = false;
        while (FPos < FText.size() && IsDigit(FText[FPos]))
            ++FPos;
        if (FPos < FText.size() && FText[FPos] == '.') {
            isFloat = true;
            ++FPos;
            while (FPos < FText.size() && IsDigit(FText[FPos]))
                ++FPos;
        }
        if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
            isFloat = true;
            ++FPos;
            if (FPos < FText.size() && (FText[FPos] == '+' || FText[FPos] == '-'))
                ++FPos;
            size_t digits = FPos;
            while (FPos < FText.size() && IsDigit(FText[FPos]))
                ++FPos;
            if (digits == FPos)
                Fail("Invalid number");
        }
        const char *first = FText.data() + start;
        const char *last = FText.data() + FPos;
        if (isFloat) {
            double v = 0;
            auto r = std::from_chars(first, last, v);
            if (r.ec != std::errc() || r.ptr != last)
                Fail("Invalid number");
            FTok.Type = Tok::Float;
            FTok.Real = negative ? -v : v;
        } else {
            uint64_t v = 0;
            auto r = std::from_chars(first, last, v);
            if (r.ec != std::errc() || r.ptr != last || v > (negative ? uint64_t{1} << 63 : uint64_t{INT64_MAX}))
                Fail("Invalid number");
            FTok.Type = Tok::Integer;
            FTok.Int = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
        }
    }

    // 'quoted' pieces and #code characters, as many as follow each other without blanks.
    void ReadString() {
        WideString text;
        while (FPos < FText.size()) {
            char c = FText[FPos];
            if (c == '\'') {
                size_t start = ++FPos;
                AnsiString piece;
                for (;;) {
                    if (FPos >= FText.size() || FText[FPos] == '\n')
                        Fail("Unterminated string");
                    if (FText[FPos] == '\'') {
                        if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'') {
                            piece.append(FText, start, FPos + 1 - start);
                            FPos += 2;
                            start = FPos;
                            continue;
                        }
                        piece.append(FText, start, FPos - start);
                        ++FPos;
                        break;
                    }
                    ++FPos;
                }
                text += Utf8ToWide(piece);
            } else if (c == '#') {
                ++FPos;
                bool hex = FPos < FText.size() && FText[FPos] == '$';
                size_t start = hex ? ++FPos : FPos;
                while (FPos < FText.size() && (hex ? IsHex(FText[FPos]) : IsDigit(FText[FPos])))
                    ++FPos;
                unsigned code = 0;
                auto r = std::from_chars(FText.data() + start, FText.data() + FPos, code, hex ? 16 : 10);
                if (start == FPos || r.ec != std::errc() || code > 0xFFFF)
                    Fail("Invalid character code");
                text += static_cast<char16_t>(code);
            } else {
                break;
            }
        }
        FTok.Type = Tok::String;
        FTok.Text = WideToUtf8(text);
    }

    bool IsSymbol(char c) const { return FTok.Type == Tok::Symbol && FTok.Text[0] == c; }
    void Expect(char c) {
        if (!IsSymbol(c))
            Fail(AnsiString("'") + c + "' expected");
        Next();
    }
    bool IsKeyword(const char *word) const { return FTok.Type == Tok::Ident && SameText(FTok.Text, word); }
    AnsiString ExpectIdent(const char *what) {
        if (FTok.Type != Tok::Ident)
            Fail(AnsiString(what) + " expected");
        AnsiString text = FTok.Text;
        Next();
        return text;
    }
    // An optional "[n]" after an object or item header: the position in an inherited form, ignored.
    void SkipOrderIndex() {
        if (IsSymbol('[')) {
            Next();
            if (FTok.Type != Tok::Integer)
                Fail("Integer expected");
            Next();
            Expect(']');
        }
    }

    bool AtObjectStart() const { return IsKeyword("object") || IsKeyword("inherited") || IsKeyword("inline"); }

    Object ParseObject(int depth) {
        if (depth > MaxDepth)
            Fail("Objects nested too deeply");
        Object obj;
        obj.Line = FTok.Line;
        if (IsKeyword("inherited"))
            obj.Kind = Object::Inherited;
        else if (IsKeyword("inline"))
            obj.Kind = Object::Inline;
        else if (!IsKeyword("object"))
            Fail("object expected");
        Next();
        AnsiString first = ExpectIdent("Name");
        if (IsSymbol(':')) {
            Next();
            obj.Name = first;
            obj.ClassName = ExpectIdent("Class name");
        } else {
            obj.ClassName = first;
        }
        SkipOrderIndex();
        while (!IsKeyword("end")) {
            if (FTok.Type == Tok::End)
                Fail("end expected");
            if (AtObjectStart() && !NextIsEquals())
                obj.Children.push_back(ParseObject(depth + 1));
            else
                obj.Properties.push_back(ParseProperty(depth));
        }
        Next();
        return obj;
    }

    // "object = 1" is a property named object, not a child.
    bool NextIsEquals() const {
        size_t p = FPos;
        while (p < FText.size() && (FText[p] == ' ' || FText[p] == '\t'))
            ++p;
        return p < FText.size() && FText[p] == '=';
    }

    Property ParseProperty(int depth) {
        Property prop;
        prop.Line = FTok.Line;
        prop.Name = ExpectIdent("Property name");
        Expect('=');
        prop.Data = ParseValue(depth);
        return prop;
    }

    Value ParseValue(int depth) {
        if (depth > MaxDepth)
            Fail("Values nested too deeply");
        Value v;
        v.Line = FTok.Line;
        switch (FTok.Type) {
        case Tok::Integer:
            v.Type = Value::Integer;
            v.Int = FTok.Int;
            Next();
            return v;
        case Tok::Float:
            v.Type = Value::Float;
            v.Real = FTok.Real;
            Next();
            return v;
        case Tok::String:
            v.Type = Value::String;
            v.Text = FTok.Text;
            Next();
            while (IsSymbol('+')) {
                Next();
                if (FTok.Type != Tok::String)
                    Fail("String expected");
                v.Text += FTok.Text;
                Next();
            }
            return v;
        case Tok::Ident:
            v.Type = Value::Ident;
            v.Text = FTok.Text;
            Next();
            return v;
        case Tok::End:
            Fail("Value expected");
        case Tok::Symbol:
            break;
        }
        if (IsSymbol('[')) {
            v.Type = Value::Set;
            Next();
            while (!IsSymbol(']')) {
                v.Names.push_back(ExpectIdent("Set member"));
                if (!IsSymbol(']'))
                    Expect(',');
            }
            Next();
        } else if (IsSymbol('(')) {
            v.Type = Value::List;
            Next();
            while (!IsSymbol(')')) {
                if (FTok.Type == Tok::End)
                    Fail("')' expected");
                v.Elements.push_back(ParseValue(depth + 1));
            }
            Next();
        } else if (IsSymbol('<')) {
            v.Type = Value::Collection;
            Next();
            while (!IsSymbol('>')) {
                if (!IsKeyword("item"))
                    Fail("item expected");
                Item item;
                item.Line = FTok.Line;
                Next();
                SkipOrderIndex();
                while (!IsKeyword("end")) {
                    if (FTok.Type == Tok::End)
                        Fail("end expected");
                    item.Properties.push_back(ParseProperty(depth + 1));
                }
                Next();
                v.Items.push_back(std::move(item));
            }
            Next();
        } else if (IsSymbol('{')) {
            v.Type = Value::Binary;
            ReadBinary(v.Text);
            Next();
        } else {
            Fail("Value expected");
        }
        return v;
    }

    // The scanner stands just after "{": hex digit pairs up to "}", blanks and line breaks allowed.
    void ReadBinary(AnsiString &bytes) {
        int high = -1;
        for (;;) {
            SkipBlanks();
            if (FPos >= FText.size())
                Fail("'}' expected");
            char c = FText[FPos++];
            if (c == '}')
                break;
            if (!IsHex(c))
                Fail("Invalid binary value");
            if (high < 0) {
                high = HexDigitValue(c);
            } else {
                bytes += static_cast<char>(high * 16 + HexDigitValue(c));
                high = -1;
            }
        }
        if (high >= 0)
            Fail("Invalid binary value");
    }

    const AnsiString &FText;
    const AnsiString &FSource;
    size_t FPos = 0;
    int FLine = 1;
    Token FTok;
};

// --- printing ---

AnsiString Indent(int level) { return AnsiString(static_cast<size_t>(level) * 2, ' '); }

// Printable ASCII and any UTF-8 text go between quotes; control characters as #n.
AnsiString QuoteString(const AnsiString &text) {
    if (text.empty())
        return "''";
    AnsiString out;
    bool open = false;
    for (unsigned char c : text) {
        if (c < 32 || c == 127) {
            if (open)
                out += '\'';
            open = false;
            out += '#' + IntToStr(c);
            continue;
        }
        if (!open)
            out += '\'';
        open = true;
        if (c == '\'')
            out += "''";
        else
            out += static_cast<char>(c);
    }
    if (open)
        out += '\'';
    return out;
}

// Shortest text that reads back to the same double, always with a point or an exponent.
AnsiString FloatText(double v) {
    if (!std::isfinite(v))
        return "0.0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    AnsiString text(buf, r.ptr);
    if (text.find_first_of(".e") == AnsiString::npos)
        text += ".0";
    return text;
}

void PrintProperties(const std::vector<Property> &props, int level, AnsiString &out);

void PrintValue(const Value &v, int level, AnsiString &out) {
    switch (v.Type) {
    case Value::Integer:
        out += IntToStr(v.Int);
        break;
    case Value::Float:
        out += FloatText(v.Real);
        break;
    case Value::String:
        out += QuoteString(v.Text);
        break;
    case Value::Ident:
        out += v.Text;
        break;
    case Value::Set: {
        out += '[';
        for (size_t i = 0; i < v.Names.size(); ++i)
            out += (i ? ", " : "") + v.Names[i];
        out += ']';
        break;
    }
    case Value::List:
        if (v.Elements.empty()) {
            out += "()";
            break;
        }
        out += '(';
        for (const Value &e : v.Elements) {
            out += '\n' + Indent(level + 1);
            PrintValue(e, level + 1, out);
        }
        out += ')';
        break;
    case Value::Collection:
        out += '<';
        for (const Item &item : v.Items) {
            out += '\n' + Indent(level + 1) + "item\n";
            PrintProperties(item.Properties, level + 2, out);
            out += Indent(level + 1) + "end";
        }
        out += '>';
        break;
    case Value::Binary: {
        out += '{';
        static const char digits[] = "0123456789ABCDEF";
        for (size_t i = 0; i < v.Text.size(); ++i) {
            if (i % 32 == 0)
                out += '\n' + Indent(level + 1);
            auto b = static_cast<unsigned char>(v.Text[i]);
            out += digits[b >> 4];
            out += digits[b & 15];
        }
        out += '}';
        break;
    }
    }
}

void PrintProperties(const std::vector<Property> &props, int level, AnsiString &out) {
    for (const Property &p : props) {
        out += Indent(level) + p.Name + " = ";
        PrintValue(p.Data, level, out);
        out += '\n';
    }
}

void PrintObject(const Object &obj, int level, AnsiString &out) {
    static const char *const keywords[] = {"object", "inherited", "inline"};
    out += Indent(level) + keywords[obj.Kind] + ' ';
    out += obj.Name.empty() ? obj.ClassName : obj.Name + ": " + obj.ClassName;
    out += '\n';
    PrintProperties(obj.Properties, level + 1, out);
    for (const Object &child : obj.Children)
        PrintObject(child, level + 1, out);
    out += Indent(level) + "end\n";
}

} // namespace

Object Parse(const AnsiString &Text, const AnsiString &SourceName) {
    Parser parser(Text, SourceName);
    return parser.ParseRoot();
}

AnsiString Print(const Object &Root) {
    AnsiString out;
    PrintObject(Root, 0, out);
    return out;
}

} // namespace core::textform
