#include "webread/html/html_tag.h"

#include "webread/containers/filers.h"
#include "webread/unicode/wide_string.h"

#include <algorithm>

void TWrTag::Assign(const TPersistent *Source) {
    auto *tag = dynamic_cast<const TWrTag *>(Source);
    if (!tag) {
        TWrWideString2CardinalVector::Assign(Source);
        return;
    }
    ClearAttribs();
    for (int i = 0; i < tag->Count(); ++i) {
        const auto &pair = tag->Pair(i);
        AddAttrib(pair.Name.Get(), pair.Value.Get(), pair.Number);
    }
    if (dynamic_cast<const TWrHtmlTag *>(Source)) {
        FTagID = tag->FTagID;
        FTagName = tag->FTagName;
        FTagKind = tag->FTagKind;
    }
}

void TWrTag::Clear() {
    ClearAttribs();
    FTagID = 0;
    FTagName.clear();
    FTagKind = tkStart;
}

void TWrTag::ReadFromStream(TWrBinaryReader *Reader, std::uint8_t Flags, void *UserData) {
    TWrWideString2CardinalVector::ReadFromStream(Reader, Flags, UserData); // clears name, kind and ID too
    WideString name = Reader->ReadWideString();
    const std::int32_t kind = Reader->ReadInteger();
    const std::uint32_t id = Reader->ReadCardinal();
    if (kind < tkStart || kind > tkEmpty)
        RaiseContainerError("Invalid stream format");
    FTagName = std::move(name);
    FTagKind = static_cast<std::uint8_t>(kind);
    FTagID = id;
}

void TWrTag::WriteToStream(TWrBinaryWriter *Writer, std::uint8_t Flags, void *UserData) {
    TWrWideString2CardinalVector::WriteToStream(Writer, Flags, UserData);
    Writer->WriteWideString(FTagName);
    Writer->WriteInteger(FTagKind);
    Writer->WriteCardinal(FTagID);
}

void TWrTag::AddAttrib(std::u16string_view Name, std::u16string_view Value, std::uint32_t AttribID) {
    auto *item = static_cast<TWrWideString2CardinalItem *>(InsertLast());
    item->Name.Set(Name);
    item->Value.Set(Value);
    item->Number = AttribID;
}

bool TWrTag::AppendAttribValue(std::u16string_view Value, int Mode, WideString &Buffer, int &Length) const {
    if (Value.empty())
        return false;
    bool bare = false;
    if (Mode == 1)
        bare = std::all_of(Value.begin(), Value.end(), IsHtmlNameChar);
    else if (Mode == 2)
        bare = Value[0] != u'"' && Value[0] != u'\'' &&
               std::none_of(Value.begin(), Value.end(), [](char16_t c) { return c <= 0x20 || c == u'>'; });
    AppendToWideBuffer(u'=', Buffer, Length);
    if (bare) {
        AppendWideStringToBuffer(Value, Buffer, Length);
        return true;
    }
    auto doubles = std::count(Value.begin(), Value.end(), u'"');
    auto singles = std::count(Value.begin(), Value.end(), u'\'');
    if (doubles == 0 || singles == 0) {
        char16_t quote = doubles ? u'\'' : u'"';
        AppendToWideBuffer(quote, Buffer, Length);
        AppendWideStringToBuffer(Value, Buffer, Length);
        AppendToWideBuffer(quote, Buffer, Length);
        return false;
    }
    // Both quote kinds: enclose in the rarer one (double on a tie) and escape it and '&'.
    char16_t quote = singles < doubles ? u'\'' : u'"';
    AppendToWideBuffer(quote, Buffer, Length);
    for (size_t i = 0; i < Value.size(); ++i) {
        char16_t c = Value[i];
        if (c == quote)
            AppendWideStringToBuffer(quote == u'"' ? u"&quot;" : u"&apos;", Buffer, Length);
        else if (c == u'&' && !(KeepsAmpBrace() && i + 1 < Value.size() && Value[i + 1] == u'{'))
            AppendWideStringToBuffer(u"&amp;", Buffer, Length);
        else
            AppendToWideBuffer(c, Buffer, Length);
    }
    AppendToWideBuffer(quote, Buffer, Length);
    return false;
}
