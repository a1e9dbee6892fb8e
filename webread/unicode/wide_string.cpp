#include "webread/unicode/wide_string.h"

#include "platform/core/sysutils.h"

#include <algorithm>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace webread::unicode {
extern const std::uint8_t CaseFoldStage1[1024];
extern const char16_t CaseFoldStage2[];
} // namespace webread::unicode

using namespace webread::unicode;

char16_t FoldCaseWideChar(char16_t C) {
    const std::uint8_t Block = CaseFoldStage1[C >> 6];
    return Block == 0 ? C : CaseFoldStage2[Block * 64 + (C & 63)];
}

bool SameWideString(std::u16string_view A, std::u16string_view B) { return A == B; }

bool SameTextWide(std::u16string_view A, std::u16string_view B) {
    return A.size() == B.size() && BufferEqualsWideStringCI(A.data(), static_cast<int>(A.size()), B);
}

bool BufferEqualsWideString(const char16_t *P, int Count, std::u16string_view S) {
    return Count >= 0 && static_cast<std::size_t>(Count) == S.size() && std::equal(S.begin(), S.end(), P);
}

bool BufferEqualsWideStringCI(const char16_t *P, int Count, std::u16string_view S) {
    if (Count < 0 || static_cast<std::size_t>(Count) != S.size())
        return false;
    for (int I = 0; I < Count; ++I)
        if (P[I] != S[I] && FoldCaseWideCharFast(P[I]) != FoldCaseWideCharFast(S[I]))
            return false;
    return true;
}

const char16_t *FindEitherWideChar(const char16_t *From, const char16_t *To, char16_t A, char16_t B) {
#ifdef __SSE2__
    const __m128i WantA = _mm_set1_epi16(static_cast<short>(A));
    const __m128i WantB = _mm_set1_epi16(static_cast<short>(B));
    while (To - From >= 8) {
        const __m128i Units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(From));
        const int Hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(Units, WantA), _mm_cmpeq_epi16(Units, WantB)));
        if (Hits != 0)
            return From + __builtin_ctz(static_cast<unsigned>(Hits)) / 2;
        From += 8;
    }
#endif
    while (From < To && *From != A && *From != B)
        ++From;
    return From;
}

int PosOfWideChar(std::u16string_view S, char16_t C, int Start) {
    if (S.empty() || Start < 1 || static_cast<std::size_t>(Start) > S.size())
        return 0;
    const auto Found = S.find(C, Start - 1);
    return Found == std::u16string_view::npos ? 0 : static_cast<int>(Found) + 1;
}

int LastPosOfWideChar(std::u16string_view S, char16_t C, int Pos) {
    if (S.empty() || Pos < 0 || static_cast<std::size_t>(Pos) > S.size())
        return 0;
    const auto Found = S.rfind(C, Pos == 0 ? std::u16string_view::npos : static_cast<std::size_t>(Pos - 1));
    return Found == std::u16string_view::npos ? 0 : static_cast<int>(Found) + 1;
}

int PosOfWideText(std::u16string_view Sub, std::u16string_view S, int Start) {
    if (Sub.empty() || S.empty() || Start < 1 || static_cast<std::size_t>(Start) > S.size())
        return 0;
    const auto Found = S.find(Sub, Start - 1);
    return Found == std::u16string_view::npos ? 0 : static_cast<int>(Found) + 1;
}

bool AllCharsMatch(std::u16string_view S, TWrWideCharPredicate Predicate, int Start) {
    if (S.empty() || Start < 1 || static_cast<std::size_t>(Start) > S.size())
        return false;
    return std::all_of(S.begin() + (Start - 1), S.end(), Predicate);
}

bool AllCharsSatisfy(const char16_t *P, int Count, TWrWideCharPredicate Predicate) {
    return Count <= 0 || std::all_of(P, P + Count, Predicate);
}

bool AnyCharSatisfies(const char16_t *P, int Count, TWrWideCharPredicate Predicate) {
    return Count > 0 && std::any_of(P, P + Count, Predicate);
}

int HexDigitValue(char16_t C) { return C < 0x80 ? HexDigitValue(static_cast<char>(C)) : -1; }

void AppendToWideBuffer(char16_t C, WideString &Buffer, int &Length) {
    if (static_cast<std::size_t>(Length) >= Buffer.size())
        Buffer.resize(((2 * static_cast<std::size_t>(Length) + 4) / 4) * 4);
    Buffer[Length++] = C;
}

void AppendCharsToWideBuffer(const char16_t *P, int Count, WideString &Buffer, int &Length) {
    if (Count <= 0)
        return;
    const std::size_t Needed = static_cast<std::size_t>(Length) + Count;
    if (Needed > Buffer.size())
        Buffer.resize(((Needed + Needed / 2 + 3) / 4) * 4);
    std::copy(P, P + Count, Buffer.begin() + Length);
    Length += Count;
}

void AppendWideStringToBuffer(std::u16string_view S, WideString &Buffer, int &Length) {
    AppendCharsToWideBuffer(S.data(), static_cast<int>(S.size()), Buffer, Length);
}
