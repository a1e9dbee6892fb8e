// The exception root of the program. Every error the program raises derives from Exception and
// carries a ready-made message text (never used as a format string).
#pragma once

#include "platform/core/strings.h"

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
