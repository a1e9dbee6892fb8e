// What a server or an address hands the HTTP layer, on any text: dates of answers, zone offsets,
// addresses with user information, and the login property's stored bytes. A date reads as a finite
// value and formats; a cracked address cracks again to itself, its user information gone; login
// bytes that read back write and read to the same name and password.
#include "platform/core/datetime.h"
#include "platform/core/streams.h"
#include "platform/testing/fuzz_check.h"
#include "webread/http/http_dates.h"
#include "webread/http/http_transfer.h"
#include "webread/http/win_login.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void LoginRoundTrip(const std::string &bytes) {
    TMemoryStream in;
    if (!bytes.empty())
        in.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    in.SetPosition(0);
    AnsiString user, password;
    try {
        ReadLoginInfo(&in, user, password);
    } catch (const Exception &) {
        return;
    }
    TMemoryStream out;
    WriteLoginInfo(&out, user, password);
    out.SetPosition(0);
    AnsiString userBack, passwordBack;
    ReadLoginInfo(&out, userBack, passwordBack);
    FuzzCheck(userBack == user && passwordBack == password);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);

    const TDateTime date = ParseHttpDate(text);
    FuzzCheck(std::isfinite(date));
    (void)DateTimeToStr(date);
    const double zone = ParseZoneOffset(text);
    FuzzCheck(std::isfinite(zone) && std::fabs(zone) < 1.0);

    using webread::http::CrackUrl;
    const webread::http::TCrackedUrl cracked = CrackUrl(text);
    for (char c : cracked.Scheme)
        FuzzCheck(!(c >= 'A' && c <= 'Z'));
    const webread::http::TCrackedUrl again = CrackUrl(cracked.Url);
    FuzzCheck(again.Url == cracked.Url && again.Scheme == cracked.Scheme);
    FuzzCheck(again.Username.empty() && again.Password.empty());

    LoginRoundTrip(text);
    return 0;
}
