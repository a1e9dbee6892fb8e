// The parsed shape of a component text form, shared by the parser, the printer and the reader and
// writer that apply it to components. Strings are kept as UTF-8.
#pragma once

#include "platform/core/strings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace core::textform {

struct Property;

struct Item {
    int Line = 0;
    std::vector<Property> Properties;
};

struct Value {
    enum Kind { Integer, Float, String, Ident, Set, List, Collection, Binary };
    Kind Type = Integer;
    int Line = 0;
    int64_t Int = 0;
    double Real = 0;
    AnsiString Text;               // String and Ident; Binary holds the raw bytes
    std::vector<AnsiString> Names; // Set
    std::vector<Value> Elements;   // List
    std::vector<Item> Items;       // Collection
};

struct Property {
    AnsiString Name;
    int Line = 0;
    Value Data;
};

struct Object {
    enum Flavor { Plain, Inherited, Inline };
    Flavor Kind = Plain;
    AnsiString Name;
    AnsiString ClassName;
    int Line = 0;
    std::vector<Property> Properties;
    std::vector<Object> Children;
};

// Raises EReadError "<source>(<line>): <reason>" on malformed text.
Object Parse(const AnsiString &Text, const AnsiString &SourceName);
// The text of a tree, two blanks per level, lines ending in LF.
AnsiString Print(const Object &Root);

} // namespace core::textform
