// The printers the system's print service (CUPS) knows: what a printer setup dialog offers.
#pragma once

#include "platform/core/strings.h"

#include <vector>

struct TPrinterInfo {
    AnsiString Name;        // the queue name ("name/instance" for an instance)
    AnsiString Description; // the printer's own description, may be empty
    bool IsDefault = false;
};

// Asks the local print service; empty when none is running or it knows no printer.
std::vector<TPrinterInfo> InstalledPrinters();
