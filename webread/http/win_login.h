// TWinLoginComponent: the base of components that carry a user name and a password. In forms the two
// would travel together as one scrambled binary property "LInfo"; this program never writes it (a
// credential does not belong in a form file) but still reads one that a form carries.
#pragma once

#include "platform/core/component.h"

class TStream;

class TWinLoginComponent : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TWinLoginComponent(TComponent *AOwner) : TComponent(AOwner) {}

    const AnsiString &Username() const { return FUsername; }
    void SetUsername(const AnsiString &Value) { FUsername = Value; }
    const AnsiString &Password() const { return FPassword; }
    void SetPassword(const AnsiString &Value) { FPassword = Value; }

    void DefineProperties(TFiler *Filer) override;

  protected:
    void ReadLInfo(TStream *Stream);
    void WriteLInfo(TStream *Stream);

  private:
    AnsiString FUsername;
    AnsiString FPassword;
};

// One count byte N, then N bytes (the user name's length, the user name, the password), each
// scrambled with N xor a fixed key. Raises Exception when N would not fit its byte, and EReadError
// when the stream ends early or the length byte points past the data.
void WriteLoginInfo(TStream *Stream, const AnsiString &Username, const AnsiString &Password);
void ReadLoginInfo(TStream *Stream, AnsiString &Username, AnsiString &Password);
