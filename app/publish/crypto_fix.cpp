#include "app/publish/crypto_fix.h"

#include "platform/system/registry.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <memory>
#include <string_view>
#include <vector>

const char *const DefaultPasswordKey = "kestrel581wqp)mz3.?lt7yhoc;vn$%20417qrt%@#!mqwtlkdn;oeru;pyudjzmn";

namespace publish {
namespace {

constexpr std::string_view StoredPrefix = "qv1:";
constexpr size_t NonceSize = 12;
constexpr size_t TagSize = 16;
// A password is a short text; anything far larger in the store is damage, not a password.
constexpr size_t MaxStoredSize = 64 * 1024;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::array<unsigned char, 32> DeriveKey(const AnsiString &Key) {
    std::array<unsigned char, 32> out{};
    unsigned int len = 0;
    if (EVP_Digest(Key.data(), Key.size(), out.data(), &len, EVP_sha256(), nullptr) != 1 || len != out.size())
        throw ECryptoFix("The password key could not be prepared.");
    return out;
}

AnsiString Base64Encode(const std::vector<unsigned char> &Bytes) {
    std::string out(4 * ((Bytes.size() + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()), Bytes.data(), static_cast<int>(Bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// Strict base64: whole quads only, padding only at the end.
bool Base64Decode(std::string_view Text, std::vector<unsigned char> &Out) {
    if (Text.empty() || Text.size() % 4 != 0)
        return false;
    Out.assign(Text.size() / 4 * 3 + 1, 0);
    const int n = EVP_DecodeBlock(Out.data(), reinterpret_cast<const unsigned char *>(Text.data()),
                                  static_cast<int>(Text.size()));
    if (n < 0)
        return false;
    size_t pad = 0;
    if (Text.back() == '=')
        pad = Text[Text.size() - 2] == '=' ? 2 : 1;
    Out.resize(static_cast<size_t>(n) - pad);
    return true;
}

AnsiString Encrypt(const AnsiString &Plain, const AnsiString &Key) {
    const auto key = DeriveKey(Key);
    std::vector<unsigned char> out(NonceSize + Plain.size() + TagSize);
    if (RAND_bytes(out.data(), static_cast<int>(NonceSize)) != 1)
        throw ECryptoFix("No random bytes for the password's encryption.");
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), out.data()) == 1 &&
        EVP_EncryptUpdate(ctx.get(), out.data() + NonceSize, &len,
                          reinterpret_cast<const unsigned char *>(Plain.data()), static_cast<int>(Plain.size())) == 1 &&
        static_cast<size_t>(len) == Plain.size() &&
        EVP_EncryptFinal_ex(ctx.get(), out.data() + NonceSize + len, &len) == 1 && len == 0 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(TagSize),
                            out.data() + NonceSize + Plain.size()) == 1;
    if (!ok)
        throw ECryptoFix("The password could not be encrypted.");
    return AnsiString(StoredPrefix) + Base64Encode(out);
}

AnsiString Decrypt(const AnsiString &Stored, const AnsiString &Key) {
    const ECryptoFix unreadable("The saved password could not be decrypted; please enter it again.");
    std::string_view text(Stored);
    if (text.size() > MaxStoredSize || !text.starts_with(StoredPrefix))
        throw unreadable;
    std::vector<unsigned char> raw;
    if (!Base64Decode(text.substr(StoredPrefix.size()), raw) || raw.size() < NonceSize + TagSize)
        throw unreadable;
    const auto key = DeriveKey(Key);
    const size_t cipherSize = raw.size() - NonceSize - TagSize;
    std::string plain(cipherSize, '\0');
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), raw.data()) == 1 &&
              EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &len,
                                raw.data() + NonceSize, static_cast<int>(cipherSize)) == 1 &&
              static_cast<size_t>(len) == cipherSize &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(TagSize),
                                  raw.data() + NonceSize + cipherSize) == 1 &&
              EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + len, &len) == 1;
    if (!ok)
        throw unreadable;
    return plain;
}

} // namespace
} // namespace publish

AnsiString CryptoFix(const AnsiString &Text, const AnsiString &Key, int Mode) {
    if (Mode != 0 && Mode != 1)
        throw ECryptoFix("Unknown password conversion.");
    if (Text.empty())
        return {};
    return Mode == 1 ? publish::Encrypt(Text, Key) : publish::Decrypt(Text, Key);
}

AnsiString PasswordKey() {
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_CURRENT_USER);
    AnsiString key;
    if (reg.OpenKeyReadOnly("\\Software\\Quillvane Software\\Internet") && reg.GetDataType("PasswordKey") == rdString)
        key = reg.ReadString("PasswordKey");
    return key.empty() ? AnsiString(DefaultPasswordKey) : key;
}
