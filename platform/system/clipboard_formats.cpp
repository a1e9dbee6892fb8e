// The program's clipboard of registered formats.
#include "platform/system/clipboard_formats.h"

#include <map>
#include <mutex>

namespace {

struct TClipboardState {
    std::mutex Lock;
    std::map<AnsiString, unsigned> Names;
    std::map<unsigned, std::vector<uint8_t>> Data;
    unsigned Next = 0xC000; // registered formats start here, as on the system the program came from
};

TClipboardState &State() {
    static TClipboardState s;
    return s;
}

} // namespace

unsigned RegisterClipboardFormat(const AnsiString &Name) {
    auto &s = State();
    std::lock_guard guard(s.Lock);
    auto [it, added] = s.Names.emplace(Name, s.Next);
    if (added)
        ++s.Next;
    return it->second;
}

void SetClipboardData(unsigned Format, std::vector<uint8_t> Data) {
    auto &s = State();
    std::lock_guard guard(s.Lock);
    s.Data.clear();
    s.Data[Format] = std::move(Data);
}

void AddClipboardData(unsigned Format, std::vector<uint8_t> Data) {
    auto &s = State();
    std::lock_guard guard(s.Lock);
    s.Data[Format] = std::move(Data);
}

std::optional<std::vector<uint8_t>> GetClipboardData(unsigned Format) {
    auto &s = State();
    std::lock_guard guard(s.Lock);
    auto it = s.Data.find(Format);
    if (it == s.Data.end())
        return std::nullopt;
    return it->second;
}

bool IsClipboardFormatAvailable(unsigned Format) {
    auto &s = State();
    std::lock_guard guard(s.Lock);
    return s.Data.count(Format) != 0;
}

void EmptyClipboard() {
    auto &s = State();
    std::lock_guard guard(s.Lock);
    s.Data.clear();
}
