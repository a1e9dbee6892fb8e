// URI parts, splitting, joining and relative resolution (RFC 2396 style, with the RFC 3986 rule for
// query-only references). All text is UTF-16; character tests work on code units.
#pragma once

#include "platform/core/strings.h"

#include <string_view>

// One URI split into its parts. Every part but the path has a present flag: a part may be present
// and empty ("http://host?" has an empty, present query). HasHost also marks that the URI has an
// authority.
class TWrUri {
  public:
    WideString Fragment;
    bool HasFragment = false;
    WideString Host;
    bool HasHost = false;
    WideString Password;
    bool HasPassword = false;
    WideString Path;
    WideString Port;
    bool HasPort = false;
    WideString Query;
    bool HasQuery = false;
    WideString Scheme;
    bool HasScheme = false;
    WideString UserName;
    bool HasUserName = false;

    void Clear();

    // Each setter validates its text; a valid text is stored with its flag, an invalid one clears
    // the part (and its flag) and answers false.
    bool SetAuthorityText(std::u16string_view text);
    bool SetUserInfoText(std::u16string_view text);
    bool SetHostPortText(std::u16string_view text);
    bool SetHostText(std::u16string_view text);
    bool SetPortText(std::u16string_view text);
    bool SetPathText(std::u16string_view text);
    bool SetQueryText(std::u16string_view text);

    void CopyScheme(const TWrUri &source);
    // User name, password, host and port with their flags.
    void CopyAuthority(const TWrUri &source);
    void CopyFragment(const TWrUri &source);
    void ClearAuthority();
};

// "-", ".", "_", digits and ASCII letters.
bool IsHostChar(char16_t c);
// The user-information characters without ":" (letters, digits, ! $ & ' ( ) * + , - . ; = _ ~).
bool IsUserInfoChar(char16_t c);

// Fills every part of uri from text; false (and every part cleared) when a part is invalid.
bool SplitUri(TWrUri &uri, std::u16string_view text);
WideString JoinUri(const TWrUri &uri);
WideString ComposeAuthority(const TWrUri &uri);
// Resolves reference against base. False, with an empty result, when either does not split.
bool ResolveUriReference(std::u16string_view base, std::u16string_view reference, WideString &result);
// The same against a base that SplitUri has split already (for many references on one page).
bool ResolveUriReference(const TWrUri &base, std::u16string_view reference, WideString &result);
// The same, with the parts the result was joined from in resolved.
bool ResolveUriReference(const TWrUri &base, std::u16string_view reference, WideString &result, TWrUri &resolved);
