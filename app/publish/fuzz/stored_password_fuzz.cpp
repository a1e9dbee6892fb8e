// Stored passwords of any shape, as a damaged or edited store hands them over: turning one back
// gives a password or ECryptoFix, never a crash; the same text kept as a password comes back from
// its stored form unchanged, and not under another key.
//
// Input layout: the first line is the key text (empty: the program's default), the rest the stored
// form, and also the password.
#include "app/publish/crypto_fix.h"
#include "platform/testing/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view in(reinterpret_cast<const char *>(data), size);
    const std::size_t cut = in.find('\n');
    const AnsiString key(cut == std::string_view::npos || cut == 0 ? std::string_view(DefaultPasswordKey)
                                                                   : in.substr(0, cut));
    const AnsiString text(cut == std::string_view::npos ? in : in.substr(cut + 1));

    try {
        (void)CryptoFix(text, key, 0);
    } catch (const ECryptoFix &) {
    }

    const AnsiString stored = CryptoFix(text, key, 1);
    FuzzCheck(text.empty() == stored.empty());
    FuzzCheck(CryptoFix(stored, key, 0) == text);
    if (!text.empty()) {
        FuzzCheck(stored.rfind("qv1:", 0) == 0);
        bool refused = false;
        try {
            (void)CryptoFix(stored, key + "x", 0);
        } catch (const ECryptoFix &) {
            refused = true;
        }
        FuzzCheck(refused);
    }
    return 0;
}
