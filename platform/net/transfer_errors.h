// The transfer library's failures in words a user can act on: what went wrong, with the host and
// port it concerns, and what to check. Its own short texts ("URL using bad/illegal format") name
// its internals, not the user's settings.
#pragma once

#include <string>
#include <string_view>

namespace net {

// A sentence for the library's result code Code; LibraryText is its own message and OsError the
// system's error number of the failed call (they tell a refused connection from one that timed
// out). Empty for success.
std::string ExplainTransferError(int Code, std::string_view LibraryText, int OsError, std::string_view Host, int Port);
// What to do about an SSH server whose key is not the one the known hosts hold for Host and Port.
std::string ExplainChangedHostKey(std::string_view Host, int Port);
// Detail as a sentence of its own: the first letter capital, a full stop at the end.
std::string AsSentence(std::string Detail);
// Text followed by Detail as a sentence (Text alone when Detail is empty).
std::string WithDetail(const std::string &Text, const std::string &Detail);

} // namespace net
