#include "platform/net/transfer_errors.h"

#include <cctype>
#include <cerrno>
#include <curl/curl.h>

namespace net {
namespace {

bool Mentions(std::string_view Text, std::string_view Word) {
    if (Word.size() > Text.size())
        return false;
    for (size_t i = 0; i + Word.size() <= Text.size(); ++i) {
        size_t j = 0;
        while (j < Word.size() && std::tolower(static_cast<unsigned char>(Text[i + j])) == Word[j])
            ++j;
        if (j == Word.size())
            return true;
    }
    return false;
}

} // namespace

// Not to be added beside the old key: the known hosts would then accept an impostor as well.
std::string ExplainChangedHostKey(std::string_view Host, int Port) {
    const std::string entry = Port == 22 ? std::string(Host) : "[" + std::string(Host) + "]:" + std::to_string(Port);
    return "The server at \"" + std::string(Host) + "\" may not be the one it claims to be, so nothing was sent to "
           "it. If its key was changed on purpose, remove the old key with ssh-keygen -R \"" + entry +
           "\" and connect once with ssh to check and keep the new one.";
}

std::string ExplainTransferError(int Code, std::string_view LibraryText, int OsError, std::string_view Host, int Port) {
    const std::string host = "\"" + std::string(Host) + "\"";
    const std::string port = std::to_string(Port);
    switch (static_cast<CURLcode>(Code)) {
    case CURLE_OK:
        return std::string();
    case CURLE_URL_MALFORMAT:
        return "The host name " + host + " cannot be used: give the name alone, without \"ftp://\", a port or a folder.";
    case CURLE_COULDNT_RESOLVE_HOST:
        return "No server named " + host + " was found. Check the spelling of the host name and that this computer "
               "is connected to the internet.";
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "The proxy server was not found. Check the proxy settings.";
    case CURLE_COULDNT_CONNECT:
        if (OsError == ECONNREFUSED || Mentions(LibraryText, "refused"))
            return "The server " + host + " refused the connection on port " + port +
                   ". Check the port and the connection type.";
        if (OsError == ETIMEDOUT || Mentions(LibraryText, "timed out") || Mentions(LibraryText, "timeout"))
            return "The server " + host + " did not answer on port " + port +
                   ". Check the port, and that no firewall is in the way.";
        return "No connection could be made to " + host + " on port " + port + ".";
    case CURLE_OPERATION_TIMEDOUT:
        return "The server stopped answering in the middle of the exchange.";
    case CURLE_WEIRD_SERVER_REPLY:
        return "What answered on port " + port + " is not an FTP server of the chosen connection type. "
               "Check the port and the connection type.";
    case CURLE_LOGIN_DENIED:
        return "Check the user name and the password.";
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_PORT_FAILED:
        return "The server and this computer could not open a second connection for the data. Try the profile "
               "with passive mode turned the other way.";
    case CURLE_REMOTE_ACCESS_DENIED:
        return "The server does not allow this. Check the folder on the server and your rights there.";
    case CURLE_UPLOAD_FAILED:
        return "The server did not accept the file. Check the folder on the server, your rights there and the "
               "space left.";
    case CURLE_REMOTE_DISK_FULL:
        return "The server has no space left for the file.";
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return "The folder or file does not exist on the server.";
    case CURLE_QUOTE_ERROR:
        return "The server refused to create, rename or delete something. Check your rights on the server.";
    case CURLE_USE_SSL_FAILED:
        return "The server " + host + " does not offer a secure connection of the chosen type, so nothing was "
               "sent to it.";
    case CURLE_SSL_CONNECT_ERROR:
        return "The secure connection with " + host + " on port " + port +
               " failed. Check the connection type (explicit or implicit TLS) and the port.";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return "The identity of " + host + " could not be confirmed, so nothing was sent to it.";
    case CURLE_SSH:
        if (Mentions(LibraryText, "host key"))
            return "Connect to " + host + " once with ssh to check its key and keep it among your known hosts.";
        break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return "The connection with the server broke off.";
    case CURLE_GOT_NOTHING:
        return "The server closed the connection without an answer.";
    case CURLE_READ_ERROR:
        return "The local file could not be read to the end.";
    case CURLE_OUT_OF_MEMORY:
        return "This computer ran out of memory.";
    default:
        break;
    }
    // Anything rarer keeps the library's words, marked as such.
    std::string text(LibraryText.empty() ? std::string_view(curl_easy_strerror(static_cast<CURLcode>(Code)))
                                         : LibraryText);
    return "The transfer library reported: " + AsSentence(text);
}

std::string AsSentence(std::string Detail) {
    while (!Detail.empty() && (Detail.back() == ' ' || Detail.back() == '\n' || Detail.back() == '\r'))
        Detail.pop_back();
    if (Detail.empty())
        return Detail;
    Detail[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(Detail[0])));
    const char last = Detail.back();
    if (last != '.' && last != '!' && last != '?')
        Detail += '.';
    return Detail;
}

std::string WithDetail(const std::string &Text, const std::string &Detail) {
    const std::string sentence = AsSentence(Detail);
    return sentence.empty() ? Text : Text + " " + sentence;
}

} // namespace net
