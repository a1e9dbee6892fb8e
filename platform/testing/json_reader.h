// A small JSON reader for the test corpora. Strings come out as UTF-16 exactly as the escapes say
// (lone surrogates included), which is what the tokenizer and URI corpora need; numbers are doubles.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace testjson {

struct Value {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    double number = 0;
    std::u16string string;
    std::vector<Value> array;
    struct Member;
    std::vector<Member> object; // document order kept

    const Value *Find(const std::string &key) const;
    bool IsString() const { return kind == String; }
};

// A named member; a struct of its own because a pair of an incomplete Value does not compile everywhere.
struct Value::Member {
    Member(std::string k, Value v) : first(std::move(k)), second(std::move(v)) {}
    std::string first;
    Value second;
};

inline const Value *Value::Find(const std::string &key) const {
    for (const auto &[k, v] : object)
        if (k == key)
            return &v;
    return nullptr;
}

class Reader {
  public:
    explicit Reader(std::string text) : s(std::move(text)) {}

    Value Parse() {
        Value v = ParseValue();
        SkipBlanks();
        if (i != s.size())
            Fail("trailing characters");
        return v;
    }

  private:
    std::string s;
    size_t i = 0;

    [[noreturn]] void Fail(const char *what) {
        throw std::runtime_error(std::string("JSON: ") + what + " at offset " + std::to_string(i));
    }
    void SkipBlanks() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
            ++i;
    }
    bool Take(char c) {
        SkipBlanks();
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    void Expect(char c) {
        if (!Take(c))
            Fail("unexpected character");
    }
    bool TakeWord(const char *w) {
        size_t n = std::char_traits<char>::length(w);
        if (s.compare(i, n, w) != 0)
            return false;
        i += n;
        return true;
    }

    unsigned Hex4() {
        if (i + 4 > s.size())
            Fail("short \\u escape");
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            char c = s[i++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= unsigned(c - 'A' + 10);
            else
                Fail("bad hex digit");
        }
        return v;
    }

    // Appends one UTF-8 sequence from the raw text as UTF-16.
    void AppendUtf8(std::u16string &out) {
        auto b = static_cast<unsigned char>(s[i++]);
        uint32_t cp = b;
        int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        if (more)
            cp = b & (0x3F >> more);
        for (; more > 0 && i < s.size(); --more)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }

    std::u16string ParseString() {
        Expect('"');
        std::u16string out;
        while (true) {
            if (i >= s.size())
                Fail("unterminated string");
            char c = s[i];
            if (c == '"') {
                ++i;
                return out;
            }
            if (c != '\\') {
                AppendUtf8(out);
                continue;
            }
            if (++i >= s.size())
                Fail("unterminated escape");
            switch (s[i++]) {
            case '"': out += u'"'; break;
            case '\\': out += u'\\'; break;
            case '/': out += u'/'; break;
            case 'b': out += u'\b'; break;
            case 'f': out += u'\f'; break;
            case 'n': out += u'\n'; break;
            case 'r': out += u'\r'; break;
            case 't': out += u'\t'; break;
            case 'u': out += char16_t(Hex4()); break;
            default: Fail("bad escape");
            }
        }
    }

    Value ParseValue() {
        SkipBlanks();
        if (i >= s.size())
            Fail("unexpected end");
        Value v;
        char c = s[i];
        if (c == '"') {
            v.kind = Value::String;
            v.string = ParseString();
        } else if (c == '[') {
            ++i;
            v.kind = Value::Array;
            if (!Take(']')) {
                do
                    v.array.push_back(ParseValue());
                while (Take(','));
                Expect(']');
            }
        } else if (c == '{') {
            ++i;
            v.kind = Value::Object;
            if (!Take('}')) {
                do {
                    SkipBlanks();
                    std::u16string key = ParseString();
                    Expect(':');
                    v.object.emplace_back(std::string(key.begin(), key.end()), ParseValue());
                } while (Take(','));
                Expect('}');
            }
        } else if (TakeWord("null")) {
            v.kind = Value::Null;
        } else if (TakeWord("true")) {
            v.kind = Value::Bool;
            v.boolean = true;
        } else if (TakeWord("false")) {
            v.kind = Value::Bool;
        } else {
            size_t used = 0;
            v.kind = Value::Number;
            v.number = std::stod(s.substr(i, 32), &used);
            if (used == 0)
                Fail("bad value");
            i += used;
        }
        return v;
    }
};

inline Value ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    return Reader(ss.str()).Parse();
}

} // namespace testjson
