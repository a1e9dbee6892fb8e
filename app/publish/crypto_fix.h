// Turning a saved password into the text the registry keeps, and back. The stored form is
// "qv1:" followed by base64 of a 12-byte nonce, the AES-256-GCM ciphertext and its 16-byte tag;
// the AES key is the SHA-256 digest of the key text. The key text lives in this program's own
// settings with a fixed default, so the stored form only keeps a password out of plain sight: it
// is obscured, not protected by a secret of the user's.
#pragma once

#include "platform/core/exceptions.h"
#include "platform/core/strings.h"

// A stored form that is not ours, damaged, or made under another key.
class ECryptoFix : public Exception {
  public:
    using Exception::Exception;
};

// The fixed key text the stored passwords of both the site profiles and the proxy settings use
// unless the settings name another.
extern const char *const DefaultPasswordKey;

// Mode 1: password -> stored form; mode 0: stored form -> password. An empty text stays empty
// both ways (nothing is saved). Mode 0 raises ECryptoFix for a text that does not decrypt under
// Key; any other mode raises ECryptoFix too.
AnsiString CryptoFix(const AnsiString &Text, const AnsiString &Key, int Mode);

// The key text in force: the "PasswordKey" value of "Software\Quillvane Software\Internet", or
// DefaultPasswordKey when that value is missing or empty.
AnsiString PasswordKey();
