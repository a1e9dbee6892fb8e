// What remains of scanner and camera acquisition. This platform has no image acquisition service: a
// TPxWia exists, has no device manager and reports that no device is present. Of TWAIN only the
// parameter record's clean-up is kept, which would release a source manager or proxy window left by an
// acquisition; nothing here loads a source manager, so the clean-up only logs when a log file is named.
#pragma once

#include "platform/core/object.h"
#include "platform/core/strings.h"
#include "platform/ui/messages.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TComponent;

// Set by the first acquisition object (TPxWia, TPxDirectShow) that initialises the component system.
extern std::atomic<bool> OleInitializedByImage;
void PxImageOleInitialize();

class TPxWia : public TObject {
  public:
    explicit TPxWia(TComponent *Owner);
    ~TPxWia() override;

    // No acquisition service: always nil.
    void *DeviceManager() const { return nullptr; }
    // Why there is nothing to acquire from.
    static constexpr const char *NoDeviceText = "No scanner or camera is present.";
    std::vector<std::unique_ptr<TObject>> Items;
    TComponent *Owner() const { return FOwner; }
    // Percent done; false asks the transfer to stop.
    std::function<bool(int Percent)> ProgressCallback;
    void ClearItems() { Items.clear(); }

  private:
    TComponent *FOwner;
};

// --- TWAIN clean-up ---

// When set, every TWAIN step appends a line "date time : message" to this file.
extern AnsiString TWAINLogFileName;

// A TWAIN string of 34 bytes (32 characters and zeros).
struct TW_STR32 {
    char Text[34] = {};
};

struct TW_IDENTITY {
    uint32_t Id = 0;
    uint16_t MajorNum = 0, MinorNum = 0, Language = 0, Country = 0;
    TW_STR32 Info;
    uint16_t ProtocolMajor = 0, ProtocolMinor = 0;
    uint32_t SupportedGroups = 0;
    TW_STR32 Manufacturer, ProductFamily, ProductName;
};

// The source manager state shared by one parameter record's acquisitions.
struct TPxTWainShared {
    void *Library = nullptr; // the loaded source-manager library
    void *EntryPoint = nullptr;
    HWND ProxyWindow = nullptr;
};

// The state one TWAIN call works on.
struct TPxTWContext {
    int State = 1; // 1 source manager not loaded, 2 loaded
    void *Library = nullptr, *EntryPoint = nullptr;
    TW_IDENTITY AppId;
    HWND Parent = nullptr;
    TPxTWainShared *Shared = nullptr;
    HWND Owner = nullptr;
    bool Modal = false, Cancelled = false, Transferred = false;
};

void PxTWLog(const AnsiString &Message);
void PxTWInitIdentity(TPxTWContext &Context);
bool PxTW_UnloadSourceManager(TPxTWContext &Context, bool Force);
void DestroyProxyWindow(TPxTWContext &Context, bool Force);
void PxTWFreeResources(TPxTWainShared &Shared, HWND OwnerWindow);

// The scanner settings record keeps the shared TWAIN state and releases it when freed.
class TPxTWainParams : public TObject {
  public:
    explicit TPxTWainParams(HWND OwnerWindow = nullptr) : FOwnerWindow(OwnerWindow) {}
    // A log that cannot be written does not stop the release.
    ~TPxTWainParams() override;
    TPxTWainShared Shared;

  private:
    HWND FOwnerWindow;
};
