#include "app/publish/proxy_settings.h"

#include "app/publish/crypto_fix.h"
#include "platform/system/registry.h"

const char *const ProxyKey = "Software\\Quillvane Software\\Internet\\Proxy";
const char *const ProxyTypeNames[5] = {"Socks4", "Socks5", "Web Standard", "Relay", "Socks4a"};

AnsiString FtpProxyHostname;
AnsiString FtpProxyLogin;
AnsiString FtpProxyPassword;
AnsiString FtpProxyPort;
AnsiString FtpProxyType;

int ProxyTypeIndex(const AnsiString &Type) {
    for (int i = 0; i < 5; ++i)
        if (Type == ProxyTypeNames[i])
            return i;
    return -1;
}

void ClearProxySettings() {
    FtpProxyHostname.clear();
    FtpProxyLogin.clear();
    FtpProxyPassword.clear();
    FtpProxyPort.clear();
    FtpProxyType.clear();
}

AnsiString LoadProxySettings() {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    bool opened = false;
    try {
        opened = reg.OpenKey(AnsiString("\\") + ProxyKey, true);
    } catch (const Exception &) {
    }
    if (!opened)
        throw EProxyStore("Error 4: Could not open the proxy data.");
    FtpProxyHostname = reg.ReadString("proxyhostname");
    FtpProxyLogin = reg.ReadString("proxylogin");
    FtpProxyType = reg.ReadString("proxytype");
    FtpProxyPort = reg.ReadString("proxyport");
    try {
        FtpProxyPassword = CryptoFix(reg.ReadString("proxypassword"), PasswordKey(), 0);
    } catch (const ECryptoFix &) {
        FtpProxyPassword.clear();
        return "The saved proxy password could not be read; please enter it again.";
    }
    return {};
}

void SaveProxySettings() {
    const EProxyStore failed("Error 2: Could not save the proxy data.");
    try {
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        if (!reg.OpenKey(AnsiString("\\") + ProxyKey, true))
            throw failed;
        reg.WriteString("proxyhostname", FtpProxyHostname);
        reg.WriteString("proxylogin", FtpProxyLogin);
        reg.WriteString("proxytype", FtpProxyType);
        reg.WriteString("proxyport", FtpProxyPort);
        reg.WriteString("proxypassword", CryptoFix(FtpProxyPassword, PasswordKey(), 1));
    } catch (const EProxyStore &) {
        throw;
    } catch (const Exception &) {
        throw failed;
    }
}
