#include "platform/core/exceptions.h"

#include <cstring>

namespace core {

EListError ListIndexError(int64_t index) {
    return EListError("List index out of bounds (" + std::to_string(index) + ")");
}

EListError ListCapacityError(int64_t capacity) {
    return EListError("List capacity out of bounds (" + std::to_string(capacity) + ")");
}

EStringListError DuplicateStringError() { return EStringListError("String list does not allow duplicates"); }

EStringListError SortedListError() { return EStringListError("Operation not allowed on sorted list"); }

EReadError StreamReadError() { return EReadError("Stream read error"); }

EWriteError StreamWriteError() { return EWriteError("Stream write error"); }

AnsiString SystemErrorText(int errnum) {
    // strerrordesc_np is the untranslated text, so messages do not depend on the locale.
    const char *text = strerrordesc_np(errnum);
    if (text == nullptr)
        return "Unknown error " + std::to_string(errnum);
    return text;
}

EFCreateError FileCreateError(const AnsiString &fileName, int errnum) {
    return EFCreateError("Cannot create file \"" + fileName + "\". " + SystemErrorText(errnum));
}

EFOpenError FileOpenError(const AnsiString &fileName, int errnum) {
    return EFOpenError("Cannot open file \"" + fileName + "\". " + SystemErrorText(errnum));
}

EInOutError InOutError(const AnsiString &what, int errnum) {
    return EInOutError(what + ": " + SystemErrorText(errnum), errnum);
}

} // namespace core
