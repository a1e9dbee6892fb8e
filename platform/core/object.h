// TObject and TPersistent: the roots of the class library's object model.
#pragma once

#include "platform/core/exceptions.h"

class TObject {
  public:
    TObject() = default;
    TObject(const TObject &) = delete;
    TObject &operator=(const TObject &) = delete;
    virtual ~TObject() = default;

    // The class name as the form files and error texts spell it ("TStringList").
    virtual AnsiString ClassName() const { return "TObject"; }
};

class TPersistent : public TObject {
  public:
    AnsiString ClassName() const override { return "TPersistent"; }

    // Copies Source into this object; a class that cannot take it hands over to Source->AssignTo,
    // and when neither knows the other the assignment fails with the class library's text.
    virtual void Assign(const TPersistent *Source);

  protected:
    virtual void AssignTo(TPersistent *Dest) const;
};
