#include "webread/containers/handlers.h"

#include <cstdio>
#include <cstdlib>

void TWrErrorObject::RaiseContainerError(std::string_view Text) const {
    throw EWrContainerError("Class " + ClassName() + ": " + AnsiString(Text));
}

TWrBaseHandler::~TWrBaseHandler() {
    if (FUseCount != 0) {
        std::fprintf(stderr, "Class %s: ItemHandler in use during destruction\n", ClassName().c_str());
        std::abort();
    }
}

void TWrBaseHandler::CheckNotInUse(std::string_view Message) const {
    if (FUseCount != 0)
        RaiseContainerError(Message);
}

// Every setter refuses while a container holds the handler: the container's memory layout and
// the meaning of its items depend on these values.
#define WR_HANDLER_SETTER(Class, Field, Type, Message)                                                                 \
    void Class::Set##Field(Type Value) {                                                                               \
        CheckNotInUse(Message);                                                                                        \
        F##Field = Value;                                                                                              \
    }

WR_HANDLER_SETTER(TWrItemHandler, ItemSize, int, "ItemHandler in use while setting ItemSize")
WR_HANDLER_SETTER(TWrItemHandler, OnInitItem, TWrInitItemProc, "ItemHandler in use while assigning OnInitItem")
WR_HANDLER_SETTER(TWrItemHandler, OnFreeItem, TWrFreeItemProc, "ItemHandler in use while assigning OnFreeItem")
WR_HANDLER_SETTER(TWrItemHandler, OnCopyItem, TWrCopyItemProc, "ItemHandler in use while assigning OnCopyItem")
WR_HANDLER_SETTER(TWrItemHandler, OnReadItem, TWrReadItemProc, "ItemHandler in use while assigning OnReadItem")
WR_HANDLER_SETTER(TWrItemHandler, OnWriteItem, TWrWriteItemProc, "ItemHandler in use while assigning OnWriteItem")
WR_HANDLER_SETTER(TWrItemHandler, OnReadHeader, TWrReadHeaderProc, "ItemHandler in use while assigning OnReadHeader")
WR_HANDLER_SETTER(TWrItemHandler, OnWriteHeader, TWrWriteHeaderProc, "ItemHandler in use while assigning OnWriteHeader")

WR_HANDLER_SETTER(TWrKeyHandler, KeySize, int, "ItemHandler in use while setting KeySize")
WR_HANDLER_SETTER(TWrKeyHandler, OnHashKey, TWrHashKeyProc, "ItemHandler in use while assigning OnHashKey")
WR_HANDLER_SETTER(TWrKeyHandler, OnHashKeyBuf, TWrHashKeyBufProc, "ItemHandler in use while assigning OnHashKeyBuf")
WR_HANDLER_SETTER(TWrKeyHandler, OnSameKeys, TWrSameKeysProc, "ItemHandler in use while assigning OnSameKeys")
WR_HANDLER_SETTER(TWrKeyHandler, OnSameKeyBuf, TWrSameKeyBufProc, "ItemHandler in use while assigning OnSameKeyBuf")
WR_HANDLER_SETTER(TWrKeyHandler, OnStoreKey, TWrStoreKeyProc, "ItemHandler in use while assigning OnStoreKey")
WR_HANDLER_SETTER(TWrKeyHandler, OnStoreKeyBuf, TWrStoreKeyBufProc, "ItemHandler in use while assigning OnStoreKeyBuf")
WR_HANDLER_SETTER(TWrKeyHandler, OnFreeKey, TWrFreeKeyProc, "ItemHandler in use while assigning OnFreeKey")
WR_HANDLER_SETTER(TWrKeyHandler, OnReadKey, TWrReadKeyProc, "ItemHandler in use while assigning OnReadKey")
WR_HANDLER_SETTER(TWrKeyHandler, OnWriteKey, TWrWriteKeyProc, "ItemHandler in use while assigning OnWriteKey")
WR_HANDLER_SETTER(TWrKeyHandler, StoredKeyToKey, TWrStoredKeyToKeyFunc,
                  "ItemHandler in use while assigning StoredKeyToKey")

#undef WR_HANDLER_SETTER
