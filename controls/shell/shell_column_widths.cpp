#include "controls/shell/shell_column_widths.h"

#include "controls/shell/shell_list.h"
#include "platform/system/registry.h"

#include <array>
#include <optional>
#include <vector>

namespace sxshell {
namespace {
constexpr int ValueBytes = 22;
constexpr int DefaultBytes = 10;
constexpr std::array<std::uint16_t, 5> DefaultWidths{200, 60, 100, 120, 50};

// The stored value as read (its bytes and size), to tell whether it changed since the last list.
struct TDirectoryCols {
    std::array<std::uint8_t, ValueBytes> Bytes{};
    int Size = 0;
    bool operator==(const TDirectoryCols &) const = default;
};

struct TWidthStore {
    std::optional<TDirectoryCols> LastValue;
    std::vector<int> Widths;
};

TWidthStore &Store() {
    static TWidthStore store;
    return store;
}

// The value over the defaults; registry faults count as no value.
TDirectoryCols ReadDirectoryCols() {
    TDirectoryCols value;
    for (size_t i = 0; i < DefaultWidths.size(); ++i) {
        value.Bytes[2 * i] = std::uint8_t(DefaultWidths[i]);
        value.Bytes[2 * i + 1] = std::uint8_t(DefaultWidths[i] >> 8);
    }
    value.Size = DefaultBytes;
    try {
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        if (reg.OpenKeyReadOnly("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer") &&
            reg.ValueExists("DirectoryCols")) {
            const int size = reg.GetDataSize("DirectoryCols");
            if (size >= 0 && size <= ValueBytes)
                value.Size = reg.ReadBinaryData("DirectoryCols", value.Bytes.data(), ValueBytes);
        }
    } catch (const Exception &) {
    }
    return value;
}
} // namespace
} // namespace sxshell

using namespace sxshell;

void RestoreShellColumnWidths(TSxCustomShellList *List) {
    const TDirectoryCols value = ReadDirectoryCols();
    TWidthStore &store = Store();
    std::vector<int> widths;
    if (store.LastValue == value && !store.Widths.empty()) {
        widths = store.Widths;
    } else {
        for (int i = 0; i < 4; ++i)
            widths.push_back(value.Bytes[size_t(2 * i)] | value.Bytes[size_t(2 * i + 1)] << 8);
    }
    store.LastValue = value;
    TListColumns *columns = List->Columns();
    for (int i = 0; i < columns->Count() && size_t(i) < widths.size(); ++i)
        columns->Items(i)->SetWidth(widths[size_t(i)]);
}

void SaveShellColumnWidths(TSxCustomShellList *List) {
    TListColumns *columns = List->Columns();
    if (columns->Count() == 0)
        return;
    std::vector<int> widths;
    for (int i = 0; i < columns->Count(); ++i)
        widths.push_back(columns->Items(i)->Width());
    Store().Widths = std::move(widths);
}
