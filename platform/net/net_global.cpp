#include "platform/net/net_global.h"

#include <curl/curl.h>

#include <mutex>

namespace net {

void NetGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {
// Every program that speaks to the network links this file, so it starts the library before main
// runs, on the main thread, whether or not it calls NetGlobalInit itself (tests, tools).
[[maybe_unused]] const bool gInitialised = (NetGlobalInit(), true);
} // namespace

} // namespace net
