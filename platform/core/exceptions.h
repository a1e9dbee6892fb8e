// The exception root of the program. Every error the program raises derives from Exception and
// carries a ready-made message text (never used as a format string). The standard texts of the
// runtime's own errors are built by the named factory functions below, so no caller ever passes
// outside text through a format.
#pragma once

#include "platform/core/strings.h"

#include <cstdint>
#include <exception>

class Exception : public std::exception {
  public:
    explicit Exception(AnsiString message) : FMessage(std::move(message)) {}
    const AnsiString &Message() const noexcept { return FMessage; }
    void SetMessage(AnsiString message) { FMessage = std::move(message); }
    const char *what() const noexcept override { return FMessage.c_str(); }

  private:
    AnsiString FMessage;
};

// Text-to-value conversion failed, or an object could not be assigned to another.
class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

// An operating-system input/output call failed; ErrorCode is the system's error number.
class EInOutError : public Exception {
  public:
    EInOutError(AnsiString message, int errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}
    int ErrorCode;
};

// An index outside 0..Count-1 of a list.
class EListError : public Exception {
  public:
    using Exception::Exception;
};

// A string list refused an operation (duplicates, sorted insert).
class EStringListError : public EListError {
  public:
    using EListError::EListError;
};

class EStreamError : public Exception {
  public:
    using Exception::Exception;
};
class EReadError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};
// A file stream could not be created or opened; the message names the file and the system's reason.
class EFileStreamError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};
class EFCreateError : public EFileStreamError {
  public:
    using EFileStreamError::EFileStreamError;
};
class EFOpenError : public EFileStreamError {
  public:
    using EFileStreamError::EFileStreamError;
};

class EOutOfMemory : public Exception {
  public:
    EOutOfMemory() : Exception("Out of memory") {}
    using Exception::Exception;
};

// The silent exception: it unwinds to the message loop, which shows nothing.
class EAbort : public Exception {
  public:
    EAbort() : Exception("Operation aborted") {}
    using Exception::Exception;
};

// An operation not allowed in the object's present state.
class EInvalidOperation : public Exception {
  public:
    using Exception::Exception;
};

// A call of an operation the class leaves abstract.
class EAbstractError : public Exception {
  public:
    EAbstractError() : Exception("Abstract Error") {}
    using Exception::Exception;
};

// Standard texts of the runtime's errors.
namespace core {
// "List index out of bounds (5)"
EListError ListIndexError(int64_t index);
// "List capacity out of bounds (-1)"
EListError ListCapacityError(int64_t capacity);
// "String list does not allow duplicates"
EStringListError DuplicateStringError();
// "Operation not allowed on sorted list"
EStringListError SortedListError();
EReadError StreamReadError();
EWriteError StreamWriteError();
// "Cannot create file \"name\". <system reason>"; errnum is an errno value.
EFCreateError FileCreateError(const AnsiString &fileName, int errnum);
// "Cannot open file \"name\". <system reason>"
EFOpenError FileOpenError(const AnsiString &fileName, int errnum);
// The system's text for an errno value, independent of the locale ("No such file or directory").
AnsiString SystemErrorText(int errnum);
// EInOutError with the system's reason, prefixed by what failed: "<what>: <reason>".
EInOutError InOutError(const AnsiString &what, int errnum);
} // namespace core
