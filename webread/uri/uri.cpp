// Splitting follows RFC 2396's generic syntax loosely: scheme, then fragment, then query are cut off
// from the text before the authority and path are looked at, so "?" and "#" never reach a path.
// Resolution merges paths with the classic textual dot-segment removal; the one place where it
// follows RFC 3986 instead is the query-only reference, which keeps the base document's path.
#include "webread/uri/uri.h"

#include "webread/unicode/wide_string.h"

namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsSchemeChar(char16_t c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == u'+' || c == u'-' || c == u'.'; }

template <typename Pred> bool AllChars(std::u16string_view text, Pred pred) {
    for (char16_t c : text)
        if (!pred(c))
            return false;
    return true;
}

// User information: allowed characters, or "%" and two hexadecimal digits.
bool AllCharsOrEscapes(std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'%') {
            if (i + 2 >= text.size() || !IsHexDigitChar(text[i + 1]) || !IsHexDigitChar(text[i + 2]))
                return false;
            i += 2;
        } else if (!IsUserInfoChar(c)) {
            return false;
        }
    }
    return true;
}

// Removes "./" segments, a final ".", and "seg/../" pairs from a merged path, in that order.
void RemoveDotSegments(WideString &path) {
    // "./" at the start or after "/"; after a removal the same position is looked at again.
    for (size_t pos = 0; (pos = path.find(u"./", pos)) != WideString::npos;) {
        if (pos == 0 || path[pos - 1] == u'/')
            path.erase(pos, 2);
        else
            ++pos;
    }
    // A final "." that is the whole path or follows "/".
    if (path == u"." || (path.size() >= 2 && path.ends_with(u"/.")))
        path.pop_back();
    // "/../" pairs, searched from the start.
    for (size_t pos = 0; (pos = path.find(u"/../", pos)) != WideString::npos;) {
        if (pos == 0) {
            pos += 1;
            continue;
        }
        size_t slash = path.rfind(u'/', pos - 1);
        if (slash != WideString::npos) {
            path.erase(slash + 1, pos + 4 - (slash + 1));
            pos = slash;
        } else if (path.compare(0, pos, u"..") == 0) {
            // The path starts with "../": nothing above it to remove; look past it.
            pos += 1;
        } else {
            path.erase(0, pos + 4);
            pos = 0;
        }
    }
    // A final "/..": drop it together with the segment before it.
    if (path.size() > 3 && path.ends_with(u"/..")) {
        size_t slash = path.size() == 4 ? path.rfind(u'/') : path.rfind(u'/', path.size() - 5);
        if (slash != WideString::npos)
            path.erase(slash + 1);
    }
}

} // namespace

bool IsHostChar(char16_t c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == u'-' || c == u'.' || c == u'_'; }

bool IsUserInfoChar(char16_t c) {
    if (IsAsciiLetter(c) || IsAsciiDigit(c))
        return true;
    switch (c) {
    case u'!':
    case u'$':
    case u'&':
    case u'\'':
    case u'(':
    case u')':
    case u'*':
    case u'+':
    case u',':
    case u'-':
    case u'.':
    case u';':
    case u'=':
    case u'_':
    case u'~':
        return true;
    default:
        return false;
    }
}

void TWrUri::Clear() { *this = TWrUri(); }

void TWrUri::ClearAuthority() {
    UserName.clear();
    HasUserName = false;
    Password.clear();
    HasPassword = false;
    Host.clear();
    HasHost = false;
    Port.clear();
    HasPort = false;
}

bool TWrUri::SetAuthorityText(std::u16string_view text) {
    ClearAuthority();
    size_t at = text.find(u'@');
    if (at == std::u16string_view::npos)
        return SetHostPortText(text);
    bool ok = SetUserInfoText(text.substr(0, at));
    return SetHostPortText(text.substr(at + 1)) && ok;
}

bool TWrUri::SetUserInfoText(std::u16string_view text) {
    size_t colon = text.find(u':');
    std::u16string_view user = text.substr(0, colon);
    UserName.clear();
    HasUserName = false;
    Password.clear();
    HasPassword = false;
    if (!AllCharsOrEscapes(user))
        return false;
    UserName.assign(user);
    HasUserName = true;
    if (colon == std::u16string_view::npos)
        return true;
    std::u16string_view password = text.substr(colon + 1);
    if (!AllCharsOrEscapes(password))
        return false;
    Password.assign(password);
    HasPassword = true;
    return true;
}

bool TWrUri::SetHostPortText(std::u16string_view text) {
    size_t colon = text.find(u':');
    Port.clear();
    HasPort = false;
    bool ok = SetHostText(text.substr(0, colon));
    if (colon != std::u16string_view::npos)
        ok = SetPortText(text.substr(colon + 1)) && ok;
    return ok;
}

bool TWrUri::SetHostText(std::u16string_view text) {
    if (!AllChars(text, IsHostChar)) {
        Host.clear();
        HasHost = false;
        return false;
    }
    Host.assign(text);
    HasHost = true;
    return true;
}

bool TWrUri::SetPortText(std::u16string_view text) {
    if (!AllChars(text, IsAsciiDigit)) {
        Port.clear();
        HasPort = false;
        return false;
    }
    Port.assign(text);
    HasPort = true;
    return true;
}

bool TWrUri::SetPathText(std::u16string_view text) {
    if (!AllChars(text, [](char16_t c) { return c != u'#' && c != u'?'; })) {
        Path.clear();
        return false;
    }
    Path.assign(text);
    return true;
}

bool TWrUri::SetQueryText(std::u16string_view text) {
    if (text.find(u'#') != std::u16string_view::npos) {
        Query.clear();
        HasQuery = false;
        return false;
    }
    Query.assign(text);
    HasQuery = true;
    return true;
}

void TWrUri::CopyScheme(const TWrUri &source) {
    Scheme = source.Scheme;
    HasScheme = source.HasScheme;
}

void TWrUri::CopyAuthority(const TWrUri &source) {
    UserName = source.UserName;
    HasUserName = source.HasUserName;
    Password = source.Password;
    HasPassword = source.HasPassword;
    Host = source.Host;
    HasHost = source.HasHost;
    Port = source.Port;
    HasPort = source.HasPort;
}

void TWrUri::CopyFragment(const TWrUri &source) {
    Fragment = source.Fragment;
    HasFragment = source.HasFragment;
}

bool SplitUri(TWrUri &uri, std::u16string_view text) {
    uri.Clear();
    std::u16string_view rest = text;

    if (!rest.empty() && IsAsciiLetter(rest[0])) {
        size_t i = 1;
        while (i < rest.size() && IsSchemeChar(rest[i]))
            ++i;
        if (i < rest.size() && rest[i] == u':') {
            uri.Scheme.assign(rest.substr(0, i));
            uri.HasScheme = true;
            rest.remove_prefix(i + 1);
        }
    }

    if (size_t hash = rest.find(u'#'); hash != std::u16string_view::npos) {
        uri.Fragment.assign(rest.substr(hash + 1));
        uri.HasFragment = true;
        rest = rest.substr(0, hash);
    }

    bool ok = true;
    if (size_t question = rest.find(u'?'); question != std::u16string_view::npos) {
        ok = uri.SetQueryText(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }

    if (rest.size() >= 3 && rest.starts_with(u"//")) {
        size_t slash = rest.find(u'/', 2);
        std::u16string_view authority = rest.substr(2, slash == std::u16string_view::npos ? slash : slash - 2);
        ok = uri.SetAuthorityText(authority) && ok;
        rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash);
    }

    ok = uri.SetPathText(rest) && ok;
    if (!ok)
        uri.Clear();
    return ok;
}

namespace {

void AppendAuthority(WideString &out, const TWrUri &uri) {
    if (uri.HasUserName) {
        out += uri.UserName;
        if (uri.HasPassword) {
            out += u':';
            out += uri.Password;
        }
        out += u'@';
    }
    if (uri.HasHost)
        out += uri.Host;
    if (uri.HasPort) {
        out += u':';
        out += uri.Port;
    }
}

} // namespace

WideString ComposeAuthority(const TWrUri &uri) {
    WideString out;
    AppendAuthority(out, uri);
    return out;
}

WideString JoinUri(const TWrUri &uri) {
    WideString out;
    // Room for every part and its punctuation at once.
    out.reserve(uri.Scheme.size() + uri.UserName.size() + uri.Password.size() + uri.Host.size() + uri.Port.size() +
                uri.Path.size() + uri.Query.size() + uri.Fragment.size() + 9);
    if (uri.HasScheme) {
        out += uri.Scheme;
        out += u':';
    }
    if (uri.HasHost) {
        out += u"//";
        AppendAuthority(out, uri);
        if (!uri.Path.empty() && uri.Path[0] != u'/')
            out += u'/';
    }
    out += uri.Path;
    if (uri.HasQuery) {
        out += u'?';
        out += uri.Query;
    }
    if (uri.HasFragment) {
        out += u'#';
        out += uri.Fragment;
    }
    return out;
}

bool ResolveUriReference(std::u16string_view base, std::u16string_view reference, WideString &result) {
    result.clear();
    TWrUri b;
    if (!SplitUri(b, base))
        return false;
    return ResolveUriReference(b, reference, result);
}

bool ResolveUriReference(const TWrUri &b, std::u16string_view reference, WideString &result) {
    TWrUri resolved;
    return ResolveUriReference(b, reference, result, resolved);
}

bool ResolveUriReference(const TWrUri &b, std::u16string_view reference, WideString &result, TWrUri &r) {
    result.clear();
    if (!SplitUri(r, reference))
        return false;

    // Empty reference or fragment only: the base document itself.
    if (r.Path.empty() && !r.HasScheme && !r.HasHost && !r.HasQuery) {
        TWrUri fragment = std::move(r);
        r = b;
        r.CopyFragment(fragment);
        result = JoinUri(r);
        return true;
    }
    if (r.HasScheme) {
        result.assign(reference);
        return true;
    }

    r.CopyScheme(b);
    if (!r.HasHost) {
        r.CopyAuthority(b);
        WideString path;
        if (r.Path.empty()) {
            // Query only ("?page=2"): the current document with the new query.
            path = b.Path;
        } else {
            if (r.Path[0] == u'/') {
                path = r.Path;
            } else {
                size_t slash = b.Path.rfind(u'/');
                path = slash == WideString::npos ? r.Path : b.Path.substr(0, slash + 1) + r.Path;
            }
            RemoveDotSegments(path);
        }
        if (r.HasHost && !path.empty() && path[0] != u'/')
            path.insert(path.begin(), u'/');
        if (!r.SetPathText(path))
            return false;
    }
    result = JoinUri(r);
    return true;
}
