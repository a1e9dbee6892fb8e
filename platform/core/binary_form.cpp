#include "platform/core/binary_form.h"

#include "platform/core/exceptions.h"
#include "platform/core/text_form_tree.h"

#include <cstring>

namespace core::textform {
namespace {

constexpr char Signature[4] = {'E', 'B', 'F', '1'};
// As deep as the text parser goes: a stream never holds what the text form could not.
constexpr int MaxDepth = 64;

class Encoder {
  public:
    AnsiString Out;

    void Count(uint64_t N) {
        do {
            uint8_t b = N & 0x7F;
            N >>= 7;
            Out.push_back(static_cast<char>(N ? b | 0x80 : b));
        } while (N);
    }
    void Text(const AnsiString &S) {
        Count(S.size());
        Out += S;
    }
    void Obj(const Object &O) {
        Out.push_back(static_cast<char>(O.Kind));
        Text(O.ClassName);
        Text(O.Name);
        Props(O.Properties);
        Count(O.Children.size());
        for (const Object &c : O.Children)
            Obj(c);
    }
    void Props(const std::vector<Property> &P) {
        Count(P.size());
        for (const Property &p : P) {
            Text(p.Name);
            Val(p.Data);
        }
    }
    void Val(const Value &V) {
        Out.push_back(static_cast<char>(V.Type));
        switch (V.Type) {
        case Value::Integer: // zigzag: small negative numbers stay short
            Count((static_cast<uint64_t>(V.Int) << 1) ^ static_cast<uint64_t>(V.Int >> 63));
            break;
        case Value::Float: {
            uint64_t bits;
            std::memcpy(&bits, &V.Real, sizeof bits);
            for (int i = 0; i < 8; ++i)
                Out.push_back(static_cast<char>(bits >> (8 * i)));
            break;
        }
        case Value::String:
        case Value::Ident:
        case Value::Binary:
            Text(V.Text);
            break;
        case Value::Set:
            Count(V.Names.size());
            for (const AnsiString &n : V.Names)
                Text(n);
            break;
        case Value::List:
            Count(V.Elements.size());
            for (const Value &e : V.Elements)
                Val(e);
            break;
        case Value::Collection:
            Count(V.Items.size());
            for (const Item &i : V.Items)
                Props(i.Properties);
            break;
        }
    }
};

class Decoder {
  public:
    Decoder(const AnsiString &Bytes, const AnsiString &Source) : FBytes(Bytes), FSource(Source) {}

    Object Root() {
        if (FBytes.size() < sizeof Signature || std::memcmp(FBytes.data(), Signature, sizeof Signature) != 0)
            Fail();
        FPos = sizeof Signature;
        Object root = Obj(0);
        if (FPos != FBytes.size())
            Fail();
        return root;
    }

  private:
    const AnsiString &FBytes;
    const AnsiString &FSource;
    size_t FPos = 0;

    [[noreturn]] void Fail() const { throw EReadError(FSource + ": Invalid stream format"); }
    uint8_t Byte() {
        if (FPos >= FBytes.size())
            Fail();
        return static_cast<uint8_t>(FBytes[FPos++]);
    }
    uint64_t Number() {
        uint64_t n = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = Byte();
            n |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80))
                return n;
        }
        Fail();
    }
    // A count of things that take at least one byte each cannot pass the bytes left.
    size_t Count() {
        const uint64_t n = Number();
        if (n > FBytes.size() - FPos)
            Fail();
        return static_cast<size_t>(n);
    }
    AnsiString Text() {
        const size_t n = Count();
        AnsiString s = FBytes.substr(FPos, n);
        FPos += n;
        return s;
    }
    Object Obj(int Depth) {
        if (Depth > MaxDepth)
            Fail();
        Object o;
        const uint8_t kind = Byte();
        if (kind > Object::Inline)
            Fail();
        o.Kind = static_cast<Object::Flavor>(kind);
        o.ClassName = Text();
        o.Name = Text();
        o.Properties = Props(Depth);
        const size_t children = Count();
        for (size_t i = 0; i < children; ++i)
            o.Children.push_back(Obj(Depth + 1));
        return o;
    }
    std::vector<Property> Props(int Depth) {
        std::vector<Property> props(Count());
        for (Property &p : props) {
            p.Name = Text();
            p.Data = Val(Depth);
        }
        return props;
    }
    Value Val(int Depth) {
        if (Depth > MaxDepth)
            Fail();
        Value v;
        const uint8_t kind = Byte();
        if (kind > Value::Binary)
            Fail();
        v.Type = static_cast<Value::Kind>(kind);
        switch (v.Type) {
        case Value::Integer: {
            const uint64_t z = Number();
            v.Int = static_cast<int64_t>((z >> 1) ^ (~(z & 1) + 1));
            break;
        }
        case Value::Float: {
            uint64_t bits = 0;
            for (int i = 0; i < 8; ++i)
                bits |= static_cast<uint64_t>(Byte()) << (8 * i);
            std::memcpy(&v.Real, &bits, sizeof bits);
            break;
        }
        case Value::String:
        case Value::Ident:
        case Value::Binary:
            v.Text = Text();
            break;
        case Value::Set:
            v.Names.resize(Count());
            for (AnsiString &n : v.Names)
                n = Text();
            break;
        case Value::List:
            v.Elements.resize(Count());
            for (Value &e : v.Elements)
                e = Val(Depth + 1);
            break;
        case Value::Collection:
            v.Items.resize(Count());
            for (Item &i : v.Items)
                i.Properties = Props(Depth + 1);
            break;
        }
        return v;
    }
};

} // namespace
} // namespace core::textform

AnsiString ObjectTextToBinary(const AnsiString &Text, const AnsiString &SourceName) {
    core::textform::Encoder e;
    e.Out.assign(core::textform::Signature, sizeof core::textform::Signature);
    e.Obj(core::textform::Parse(Text, SourceName));
    return e.Out;
}

AnsiString ObjectBinaryToText(const AnsiString &Bytes, const AnsiString &SourceName) {
    return core::textform::Print(core::textform::Decoder(Bytes, SourceName).Root());
}
