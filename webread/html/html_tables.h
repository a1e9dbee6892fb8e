// The tokenizer's three global name tables: tag name -> tag ID, attribute name -> attribute ID
// (both case-insensitive) and entity name -> character (case-sensitive). They start empty and are
// filled once at program start by the Build operations; a name not in a table has ID 0.
#pragma once

#include "platform/core/strings.h"

#include <cstdint>

class TWrCardinalHash;
class TWrWideStringHash;

// IDs with a fixed role in the tokenizer, the scanner and the links plugin.
enum : std::uint32_t {
    TAG_A = 1,
    TAG_BASE = 8,
    TAG_DL = 29,
    TAG_FRAME = 42,
    TAG_IFRAME = 56,
    TAG_META = 69,
    TAG_PRE = 80,
    TAG_SCRIPT = 85,
    TAG_STYLE = 92,
    TAG_TITLE = 102,
};
enum : std::uint32_t {
    ATTRIB_HREF = 52,
    ATTRIB_LONGDESC = 62,
    ATTRIB_SRC = 110,
};

struct TWrEntityRecord {
    const char16_t *Name;
    char16_t Value;
};

// The HTML 4.01 character entity sets, each sorted by name; the special set also holds "apos".
extern const TWrEntityRecord EntitiesLatin1[96];
extern const TWrEntityRecord EntitiesSpecial[33];
extern const TWrEntityRecord EntitiesSymbols[124];

TWrCardinalHash *HtmlTagIdTable();
TWrCardinalHash *HtmlAttribIdTable();
TWrWideStringHash *HtmlEntityNameTable();

void AddTagId(std::u16string_view Name, std::uint32_t ID);
// Changes with every AddTagId: whoever remembers tag lookups forgets them when it has changed.
std::uint32_t TagIdTableGeneration();
void AddAttribId(std::u16string_view Name, std::uint32_t ID);
void AddEntityTable(const TWrEntityRecord *Records, int Count);

void BuildTagIdTable();
void BuildAttribIdTable();
void BuildEntityNameTable();

// Lookups by a name given as units and a length; 0 / nullptr when absent.
std::uint32_t LookupTagId(const char16_t *Name, int Length);
std::uint32_t LookupAttribId(const char16_t *Name, int Length);
const WideString *LookupEntity(const char16_t *Name, int Length);
