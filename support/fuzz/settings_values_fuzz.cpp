// Stored settings of any shape, as a damaged or hostile store hands them over: the binary form of a
// value (type code and value), its scrambled form, and the data of string lists and collections.
// What reads is taken whole or refused, a date is one of the calendar, every getter gives a value or
// EPSettingException, and what was read writes to bytes that read back to the same bytes.
//
// Input layout: byte 0 picks the road, the rest is the stored data.
#include "settings_fixtures.h"

#include "platform/core/collection.h"
#include "platform/core/datetime.h"
#include "platform/core/properties.h"
#include "platform/core/streams.h"
#include "platform/core/string_list.h"
#include "platform/testing/fuzz_check.h"
#include "support/settings.h"
#include "support/settings_streams.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string Bytes(TMemoryStream &stream) {
    std::string out(static_cast<std::size_t>(stream.Size()), '\0');
    stream.SetPosition(0);
    if (!out.empty())
        stream.ReadBuffer(out.data(), stream.Size());
    return out;
}

void Fill(TMemoryStream &stream, const std::string &bytes) {
    if (!bytes.empty())
        stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(0);
}

// Every getter: a value or the refusal the value type asks for.
void ReadEveryWay(TPSetting &s) {
    const auto attempt = [](auto getter) {
        try {
            getter();
        } catch (const EPSettingException &) {
        }
    };
    attempt([&] { (void)s.AsString(); });
    attempt([&] { (void)s.AsInteger(); });
    attempt([&] { (void)s.AsFloat(); });
    attempt([&] { (void)s.AsBoolean(); });
    attempt([&] { (void)DateTimeToStr(s.AsDateTime()); });
    attempt([&] { (void)s.AsVariant(); });
    attempt([&] {
        TStringList lines;
        s.AsStrings(&lines);
    });
}

void BinaryForm(TComponent &owner, const std::string &data) {
    auto *s = new TPSetting(&owner);
    if (!s->ReadBinaryForm(data))
        return;
    if (s->ValueType() == pstDateTime)
        FuzzCheck(IsValidDateTime(s->Value().Float));
    ReadEveryWay(*s);
    const std::string once = s->BinaryForm();
    auto *back = new TPSetting(&owner);
    FuzzCheck(back->ReadBinaryForm(once));
    FuzzCheck(back->BinaryForm() == once);
}

void Scrambled(TComponent &owner, const std::string &data) {
    std::string plain;
    if (UnscrambleSettingValue(data, "Setting1", plain) && plain.size() >= 9)
        BinaryForm(owner, plain.substr(9));
    // What the program scrambles (the mark first) comes back as it was.
    const std::string marked = std::string("\x05\x00\x00\x00TPSOK", 9) + data;
    FuzzCheck(UnscrambleSettingValue(ScrambleSettingValue(marked, "Setting1"), "Setting1", plain) && plain == marked);
}

void StringList(const std::string &data) {
    TStringList list;
    TMemoryStream in;
    Fill(in, data);
    try {
        if (!TPHiddenPropsUse(&list).ReadProperty("Strings", &in))
            return;
    } catch (const Exception &) {
        return;
    }
    TMemoryStream once;
    TPHiddenPropsUse(&list).WriteProperty("Strings", &once);
    TStringList back;
    once.SetPosition(0);
    TPHiddenPropsUse(&back).ReadProperty("Strings", &once);
    FuzzCheck(back.Equals(&list));
}

void Collection(const std::string &data) {
    TCollection items(&settings_fixtures::TSampleItem::StaticClass);
    TMemoryStream in;
    Fill(in, data);
    try {
        support::settings::ReadCollectionData(&items, &in);
    } catch (const Exception &) {
        FuzzCheck(items.Count() == 0); // refused data leaves the collection as it was
        return;
    }
    TMemoryStream once;
    support::settings::WriteCollectionData(&items, &once);
    TCollection back(&settings_fixtures::TSampleItem::StaticClass);
    once.SetPosition(0);
    support::settings::ReadCollectionData(&back, &once);
    TMemoryStream twice;
    support::settings::WriteCollectionData(&back, &twice);
    FuzzCheck(Bytes(once) == Bytes(twice));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char *>(data + 1), size - 1);
    TComponent owner(nullptr);
    switch (data[0] % 4) {
    case 0:
        BinaryForm(owner, rest);
        break;
    case 1:
        Scrambled(owner, rest);
        break;
    case 2:
        StringList(rest);
        break;
    default:
        Collection(rest);
        break;
    }
    return 0;
}
