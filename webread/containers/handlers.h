// Item and key handlers: shared, use-counted tables of routines through which every container
// creates, frees, copies, compares and streams the raw items it stores. While a container holds
// a handler its size and routines are frozen, since the container's memory depends on them.
#pragma once

#include "platform/core/object.h"

#include <cstdint>
#include <string_view>

class TWrContainer;
class TWrBinaryReader;
class TWrBinaryWriter;

class EWrContainerError : public Exception {
  public:
    using Exception::Exception;
};

// Base of the container family: raises its errors as "Class <ClassName>: <text>".
class TWrErrorObject : public TPersistent {
  public:
    AnsiString ClassName() const override { return "TWrErrorObject"; }
    [[noreturn]] void RaiseContainerError(std::string_view Text) const;
};

using TWrInitItemProc = void (*)(void *Item);
using TWrFreeItemProc = void (*)(void *Item);
using TWrCopyItemProc = void (*)(const void *Source, void *Target);
using TWrReadItemProc = void (*)(TWrContainer *Container, TWrBinaryReader *Reader, void *Item, void *UserData);
using TWrWriteItemProc = void (*)(TWrContainer *Container, TWrBinaryWriter *Writer, const void *Item, void *UserData);
using TWrReadHeaderProc = void (*)(TWrContainer *Container, TWrBinaryReader *Reader, void *UserData);
using TWrWriteHeaderProc = void (*)(TWrContainer *Container, TWrBinaryWriter *Writer, void *UserData);

using TWrHashKeyProc = std::uint32_t (*)(const void *Key);
using TWrHashKeyBufProc = std::uint32_t (*)(const void *Buffer, int Length);
using TWrSameKeysProc = bool (*)(const void *Key, const void *StoredKey);
using TWrSameKeyBufProc = bool (*)(const void *Buffer, int Length, const void *StoredKey);
using TWrStoreKeyProc = void (*)(const void *Key, void *StoredKey);
using TWrStoreKeyBufProc = void (*)(const void *Buffer, int Length, void *StoredKey);
using TWrFreeKeyProc = void (*)(void *StoredKey);
using TWrReadKeyProc = void (*)(TWrContainer *Container, TWrBinaryReader *Reader, void *StoredKey, void *UserData);
using TWrWriteKeyProc = void (*)(TWrContainer *Container, TWrBinaryWriter *Writer, const void *StoredKey,
                                 void *UserData);
// A stored key in the form the hash and compare routines take (absent: the stored key is that form).
using TWrStoredKeyToKeyFunc = const void *(*)(const void *StoredKey);

class TWrBaseHandler : public TWrErrorObject {
  public:
    // Destroying a handler that a container still holds is a programming error that would leave
    // the container with a dangling handler; a destructor cannot raise, so it aborts with the
    // message "ItemHandler in use during destruction".
    ~TWrBaseHandler() override;
    AnsiString ClassName() const override { return "TWrBaseHandler"; }

    int UseCount() const { return FUseCount; }
    void AddUse() { ++FUseCount; }
    void ReleaseUse() { --FUseCount; }

  protected:
    void CheckNotInUse(std::string_view Message) const;

  private:
    int FUseCount = 0;
};

class TWrItemHandler : public TWrBaseHandler {
  public:
    explicit TWrItemHandler(int ItemSize = 0) : FItemSize(ItemSize) {}
    AnsiString ClassName() const override { return "TWrItemHandler"; }

    int ItemSize() const { return FItemSize; }
    void SetItemSize(int Value);
    TWrInitItemProc OnInitItem() const { return FOnInitItem; }
    void SetOnInitItem(TWrInitItemProc Value);
    TWrFreeItemProc OnFreeItem() const { return FOnFreeItem; }
    void SetOnFreeItem(TWrFreeItemProc Value);
    TWrCopyItemProc OnCopyItem() const { return FOnCopyItem; }
    void SetOnCopyItem(TWrCopyItemProc Value);
    TWrReadItemProc OnReadItem() const { return FOnReadItem; }
    void SetOnReadItem(TWrReadItemProc Value);
    TWrWriteItemProc OnWriteItem() const { return FOnWriteItem; }
    void SetOnWriteItem(TWrWriteItemProc Value);
    TWrReadHeaderProc OnReadHeader() const { return FOnReadHeader; }
    void SetOnReadHeader(TWrReadHeaderProc Value);
    TWrWriteHeaderProc OnWriteHeader() const { return FOnWriteHeader; }
    void SetOnWriteHeader(TWrWriteHeaderProc Value);

  private:
    int FItemSize;
    TWrInitItemProc FOnInitItem = nullptr;
    TWrFreeItemProc FOnFreeItem = nullptr;
    TWrCopyItemProc FOnCopyItem = nullptr;
    TWrReadItemProc FOnReadItem = nullptr;
    TWrWriteItemProc FOnWriteItem = nullptr;
    TWrReadHeaderProc FOnReadHeader = nullptr;
    TWrWriteHeaderProc FOnWriteHeader = nullptr;
};

class TWrKeyHandler : public TWrBaseHandler {
  public:
    explicit TWrKeyHandler(int KeySize = 0) : FKeySize(KeySize) {}
    AnsiString ClassName() const override { return "TWrKeyHandler"; }

    int KeySize() const { return FKeySize; }
    void SetKeySize(int Value);
    TWrHashKeyProc OnHashKey() const { return FOnHashKey; }
    void SetOnHashKey(TWrHashKeyProc Value);
    TWrHashKeyBufProc OnHashKeyBuf() const { return FOnHashKeyBuf; }
    void SetOnHashKeyBuf(TWrHashKeyBufProc Value);
    TWrSameKeysProc OnSameKeys() const { return FOnSameKeys; }
    void SetOnSameKeys(TWrSameKeysProc Value);
    TWrSameKeyBufProc OnSameKeyBuf() const { return FOnSameKeyBuf; }
    void SetOnSameKeyBuf(TWrSameKeyBufProc Value);
    TWrStoreKeyProc OnStoreKey() const { return FOnStoreKey; }
    void SetOnStoreKey(TWrStoreKeyProc Value);
    TWrStoreKeyBufProc OnStoreKeyBuf() const { return FOnStoreKeyBuf; }
    void SetOnStoreKeyBuf(TWrStoreKeyBufProc Value);
    TWrFreeKeyProc OnFreeKey() const { return FOnFreeKey; }
    void SetOnFreeKey(TWrFreeKeyProc Value);
    TWrReadKeyProc OnReadKey() const { return FOnReadKey; }
    void SetOnReadKey(TWrReadKeyProc Value);
    TWrWriteKeyProc OnWriteKey() const { return FOnWriteKey; }
    void SetOnWriteKey(TWrWriteKeyProc Value);
    // Needed where the key given to Find differs from what is stored (a WideString against its
    // stored pointer form): rehashing works from the stored keys.
    TWrStoredKeyToKeyFunc StoredKeyToKey() const { return FStoredKeyToKey; }
    void SetStoredKeyToKey(TWrStoredKeyToKeyFunc Value);

  private:
    int FKeySize;
    TWrHashKeyProc FOnHashKey = nullptr;
    TWrHashKeyBufProc FOnHashKeyBuf = nullptr;
    TWrSameKeysProc FOnSameKeys = nullptr;
    TWrSameKeyBufProc FOnSameKeyBuf = nullptr;
    TWrStoreKeyProc FOnStoreKey = nullptr;
    TWrStoreKeyBufProc FOnStoreKeyBuf = nullptr;
    TWrFreeKeyProc FOnFreeKey = nullptr;
    TWrReadKeyProc FOnReadKey = nullptr;
    TWrWriteKeyProc FOnWriteKey = nullptr;
    TWrStoredKeyToKeyFunc FStoredKeyToKey = nullptr;
};
