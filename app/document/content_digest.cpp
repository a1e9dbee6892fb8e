#include "app/document/content_digest.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace document {

// Eight bytes at a time with a multiply and a rotate: fast enough that the fingerprint of a page
// database of hundreds of megabytes costs a fraction of writing it.
void TContentDigest::Mix(std::uint64_t Word) {
    FState ^= Word * 0x9e3779b97f4a7c15ull;
    FState = (FState << 27 | FState >> 37) * 0xbf58476d1ce4e5b9ull + 0x94d049bb133111ebull;
}

void TContentDigest::Add(std::string_view Bytes) {
    FLength += Bytes.size();
    size_t i = 0;
    while (FTailSize > 0 && FTailSize < 8 && i < Bytes.size())
        FTail[FTailSize++] = static_cast<unsigned char>(Bytes[i++]);
    if (FTailSize == 8) {
        std::uint64_t w;
        std::memcpy(&w, FTail, 8);
        Mix(w);
        FTailSize = 0;
    }
    for (; i + 8 <= Bytes.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, Bytes.data() + i, 8);
        Mix(w);
    }
    while (i < Bytes.size())
        FTail[FTailSize++] = static_cast<unsigned char>(Bytes[i++]);
}

AnsiString TContentDigest::Hex() const {
    TContentDigest last = *this;
    std::uint64_t w = 0;
    std::memcpy(&w, last.FTail, last.FTailSize);
    last.Mix(w ^ (std::uint64_t(last.FTailSize) << 56));
    last.Mix(last.FLength);
    std::uint64_t h = last.FState;
    h ^= h >> 31;
    h *= 0x94d049bb133111ebull;
    h ^= h >> 29;
    static const char hex[] = "0123456789abcdef";
    AnsiString out(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4)
        out[i] = hex[h & 15];
    return out;
}

std::optional<AnsiString> FileDigest(const AnsiString &Path) {
    std::ifstream in(Path, std::ios::binary);
    if (!in)
        return std::nullopt;
    TContentDigest digest;
    std::vector<char> buffer(1 << 20);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        digest.Add(std::string_view(buffer.data(), static_cast<size_t>(in.gcount())));
    }
    if (in.bad())
        return std::nullopt;
    return digest.Hex();
}

} // namespace document
