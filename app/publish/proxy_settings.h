// The proxy settings the proxy window edits, kept in the current user's registry under ProxyKey.
// They are stored and shown only; nothing connects through them.
#pragma once

#include "platform/core/exceptions.h"
#include "platform/core/strings.h"

extern const char *const ProxyKey;

// The window's module state, all texts as stored.
extern AnsiString FtpProxyHostname;
extern AnsiString FtpProxyLogin;
extern AnsiString FtpProxyPassword;
extern AnsiString FtpProxyPort;
extern AnsiString FtpProxyType;

// The type box's items in their order.
extern const char *const ProxyTypeNames[5];
// Index of the type whose text equals Type exactly; -1 for any other text.
int ProxyTypeIndex(const AnsiString &Type);

class EProxyStore : public Exception {
  public:
    using Exception::Exception;
};

void ClearProxySettings();
// Opens (creating it when missing) the proxy key and reads the five values; missing ones read
// empty. Raises EProxyStore "Error 4: ..." when the key cannot be opened. A saved password that
// does not decrypt reads empty and the answer says so; otherwise the answer is empty.
AnsiString LoadProxySettings();
// Writes the five values, the password in its stored form. Raises EProxyStore "Error 2: ...".
void SaveProxySettings();
