#include "platform/system/printers.h"

#include <cups/cups.h>

std::vector<TPrinterInfo> InstalledPrinters() {
    // The local scheduler only (no network browsing): without one the call fails at once.
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<TPrinterInfo> out;
    for (int i = 0; i < count; ++i) {
        const cups_dest_t &d = dests[i];
        TPrinterInfo p;
        p.Name = d.instance ? AnsiString(d.name) + "/" + d.instance : AnsiString(d.name);
        if (const char *info = cupsGetOption("printer-info", d.num_options, d.options))
            p.Description = info;
        p.IsDefault = d.is_default != 0;
        out.push_back(std::move(p));
    }
    cupsFreeDests(count, dests);
    return out;
}
