// The stored form of passwords: round trips, fresh nonces, and stored values that must not
// decrypt (damaged, cut off, another key, not ours) failing loudly instead of yielding garbage.
#include "app/publish/crypto_fix.h"

#include "platform/system/registry.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

TEST(CryptoFix, StoredFormComesBackUnchanged) {
    const char *passwords[] = {"a", "s3cret!", "pässwörd ünïcode", "with\nnewline and ; = \" quotes",
                               "a rather long password that spans more than one cipher block of sixteen bytes"};
    for (const char *pw : passwords) {
        SCOPED_TRACE(pw);
        const AnsiString stored = CryptoFix(pw, DefaultPasswordKey, 1);
        if (AnsiString(pw).size() > 3) {
            EXPECT_EQ(stored.find(pw), AnsiString::npos);
        }
        // A registry string value holds it: printable, one line, no NUL.
        for (char c : stored)
            EXPECT_TRUE(c > 0x20 && c < 0x7F) << stored;
        EXPECT_EQ(CryptoFix(stored, DefaultPasswordKey, 0), pw);
    }
}

TEST(CryptoFix, EachEncryptionUsesAFreshNonce) {
    EXPECT_NE(CryptoFix("same", DefaultPasswordKey, 1), CryptoFix("same", DefaultPasswordKey, 1));
}

TEST(CryptoFix, EmptyStaysEmpty) {
    EXPECT_EQ(CryptoFix("", DefaultPasswordKey, 1), "");
    EXPECT_EQ(CryptoFix("", DefaultPasswordKey, 0), "");
}

TEST(CryptoFix, UndecryptableStoredFormsFail) {
    const AnsiString good = CryptoFix("hunter22", DefaultPasswordKey, 1);
    AnsiString flipped = good;
    flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == 'A' ? 'B' : 'A';
    const AnsiString cases[] = {
        "hunter22",                      // a password stored in clear by an old version
        "qv1:",                          // prefix only
        "qv1:AAAA",                      // shorter than nonce and tag
        "qv1:!!!!",                      // not base64
        "qv1:" + good.substr(4, 10),     // cut in the middle of a quad
        good.substr(0, good.size() - 4), // cut at a quad boundary: the tag is wrong
        flipped,                         // one character changed
        "xx1:" + good.substr(4),         // another prefix
    };
    for (const AnsiString &stored : cases) {
        SCOPED_TRACE(stored);
        EXPECT_THROW(CryptoFix(stored, DefaultPasswordKey, 0), ECryptoFix);
    }
    EXPECT_THROW(CryptoFix(good, "another key", 0), ECryptoFix);
    EXPECT_THROW(CryptoFix("x", DefaultPasswordKey, 2), ECryptoFix);
}

TEST(CryptoFix, KeyComesFromTheSettingsWithTheFixedDefault) {
    testsupport::TScratchFolder scratch("cryptotest");
    const std::filesystem::path &dir = scratch.Path();
    ::setenv("FARROWDEX_REGISTRY_FILE", (dir / "registry.reg").c_str(), 1);
    EXPECT_EQ(PasswordKey(), DefaultPasswordKey);
    EXPECT_EQ(AnsiString(DefaultPasswordKey).size(), 65u);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\Software\\Quillvane Software\\Internet", true));
        reg.WriteString("PasswordKey", "my own key");
    }
    EXPECT_EQ(PasswordKey(), "my own key");
    ::unsetenv("FARROWDEX_REGISTRY_FILE");
}

} // namespace
