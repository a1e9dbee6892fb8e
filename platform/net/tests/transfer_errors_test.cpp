// The transfer library's failures reach the user as sentences about the host and port in use,
// never as the library's own short texts.
#include "platform/net/transfer_errors.h"

#include <cerrno>
#include <curl/curl.h>
#include <gtest/gtest.h>

namespace {

TEST(TransferErrors, LibraryFailuresBecomeSentencesAboutTheSettings) {
    struct {
        CURLcode Code;
        const char *Library;
        int OsError;
        const char *Expected;
    } cases[] = {
        {CURLE_URL_MALFORMAT, "URL using bad/illegal format or missing URL", 0,
         "The host name \"ftp.example.test\" cannot be used: give the name alone, without \"ftp://\", a port or a "
         "folder."},
        {CURLE_COULDNT_CONNECT, "Failed to connect to ftp.example.test port 2121 after 0 ms: Connection refused", 0,
         "The server \"ftp.example.test\" refused the connection on port 2121. Check the port and the connection "
         "type."},
        // The library's text names no cause: the system's error number does.
        {CURLE_COULDNT_CONNECT, "Failed to connect to ftp.example.test port 2121 after 0 ms: Couldn't connect to server",
         ECONNREFUSED,
         "The server \"ftp.example.test\" refused the connection on port 2121. Check the port and the connection "
         "type."},
        {CURLE_COULDNT_CONNECT, "Failed to connect to ftp.example.test port 2121 after 30001 ms: Timeout was reached", 0,
         "The server \"ftp.example.test\" did not answer on port 2121. Check the port, and that no firewall is in "
         "the way."},
        {CURLE_COULDNT_RESOLVE_HOST, "Could not resolve host: ftp.example.test", 0,
         "No server named \"ftp.example.test\" was found. Check the spelling of the host name and that this "
         "computer is connected to the internet."},
        {CURLE_LOGIN_DENIED, "Access denied: 530", 0, "Check the user name and the password."},
        {CURLE_WEIRD_SERVER_REPLY, "", 0, "What answered on port 2121 is not an FTP server of the chosen connection "
                                       "type. Check the port and the connection type."},
        {CURLE_FTP_WEIRD_PASV_REPLY, "", 0, "The server and this computer could not open a second connection for the "
                                         "data. Try the profile with passive mode turned the other way."},
        // Rarer failures keep the library's words, marked as its own.
        {CURLE_BAD_FUNCTION_ARGUMENT, "", 0, "The transfer library reported: A libcurl function was given a bad "
                                          "argument."},
        {CURLE_TOO_MANY_REDIRECTS, "number of redirects hit maximum amount", 0,
         "The transfer library reported: Number of redirects hit maximum amount."},
        {CURLE_OK, "", 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.Code));
        EXPECT_EQ(net::ExplainTransferError(c.Code, c.Library, c.OsError, "ftp.example.test", 2121), c.Expected);
    }
}

TEST(TransferErrors, DetailsFollowTheTextAsSentences) {
    EXPECT_EQ(net::WithDetail("Host not found.", "no host name is set"), "Host not found. No host name is set.");
    EXPECT_EQ(net::WithDetail("Host not found.", "It is gone!"), "Host not found. It is gone!");
    EXPECT_EQ(net::WithDetail("Host not found.", " \r\n"), "Host not found.");
    EXPECT_EQ(net::WithDetail("Host not found.", ""), "Host not found.");
}

} // namespace
