#include "webread/http/win_login.h"

#include "platform/core/streams.h"
#include "platform/core/text_form.h"

#include <cstdint>

const TMetaClass TWinLoginComponent::StaticClass{"TWinLoginComponent", &TComponent::StaticClass};

namespace {
// The scrambling key: no stored form depends on its value.
constexpr std::uint8_t LoginKey = 0x5A;
} // namespace

void WriteLoginInfo(TStream *Stream, const AnsiString &Username, const AnsiString &Password) {
    const std::size_t n = 1 + Username.size() + Password.size();
    // The count is one byte: a longer pair cannot be stored, and cutting it would change a credential.
    if (n > 255)
        throw Exception("Class TWinLoginComponent: user name and password are too long to be stored");
    AnsiString bytes;
    bytes += static_cast<char>(Username.size());
    bytes += Username;
    bytes += Password;
    const auto mask = static_cast<char>(static_cast<std::uint8_t>(n) ^ LoginKey);
    for (char &c : bytes)
        c ^= mask;
    const auto count = static_cast<std::uint8_t>(n);
    Stream->WriteBuffer(&count, 1);
    Stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void ReadLoginInfo(TStream *Stream, AnsiString &Username, AnsiString &Password) {
    std::uint8_t n = 0;
    Stream->ReadBuffer(&n, 1);
    AnsiString bytes(n, '\0');
    Stream->ReadBuffer(bytes.data(), n);
    const auto mask = static_cast<char>(n ^ LoginKey);
    for (char &c : bytes)
        c ^= mask;
    const std::size_t userLength = n == 0 ? 0 : static_cast<std::uint8_t>(bytes[0]);
    if (n == 0 || userLength > static_cast<std::size_t>(n) - 1)
        throw EReadError("Class TWinLoginComponent: damaged login information");
    Username = bytes.substr(1, userLength);
    Password = bytes.substr(1 + userLength);
}

void TWinLoginComponent::DefineProperties(TFiler *Filer) {
    TComponent::DefineProperties(Filer);
    // Read when a form has it; never written.
    Filer->DefineBinaryProperty(
        "LInfo", [this](TStream *Stream) { ReadLInfo(Stream); }, [this](TStream *Stream) { WriteLInfo(Stream); },
        false);
}

void TWinLoginComponent::ReadLInfo(TStream *Stream) { ReadLoginInfo(Stream, FUsername, FPassword); }

void TWinLoginComponent::WriteLInfo(TStream *Stream) { WriteLoginInfo(Stream, FUsername, FPassword); }
