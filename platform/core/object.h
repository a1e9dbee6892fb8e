// TObject and TPersistent: the roots of the class library's object model, and TMetaClass, the
// per-class record every streamable class carries (name, parent, factory, published properties).
//
// A class joins the model with two lines: a static TMetaClass member named StaticClass defined in
// its .cpp, and a ClassType() override returning it. The record is constant-initialised (no
// static-initialisation order problems); its published-property table is built on first use from
// the class's publish routine (see properties.h).
#pragma once

#include "platform/core/exceptions.h"

class TMetaClass;
class TObject;
class TPersistent;
class TPropertyTable;
class TFiler;

using TClass = const TMetaClass *;

class TMetaClass {
  public:
    // Makes a new instance; Owner is the owning component for components, the collection for
    // collection items.
    using TFactory = TPersistent *(*)(TPersistent *Owner);
    // Fills the table with the class's own published properties, handler methods and fields.
    using TPublishProc = void (*)(TPropertyTable &Table);

    constexpr TMetaClass(const char *Name, TClass Parent, TPublishProc Publish = nullptr, TFactory Factory = nullptr)
        : FName(Name), FParent(Parent), FPublish(Publish), FFactory(Factory) {}
    TMetaClass(const TMetaClass &) = delete;
    TMetaClass &operator=(const TMetaClass &) = delete;

    AnsiString ClassName() const { return FName; }
    const char *Name() const { return FName; }
    TClass ClassParent() const { return FParent; }
    // True for this class and every class derived from Ancestor.
    bool InheritsFrom(TClass Ancestor) const;
    TFactory Factory() const { return FFactory; }
    TPublishProc PublishProc() const { return FPublish; }

  private:
    const char *FName;
    TClass FParent;
    TPublishProc FPublish;
    TFactory FFactory;
};

class TObject {
  public:
    static const TMetaClass StaticClass;

    TObject() = default;
    TObject(const TObject &) = delete;
    TObject &operator=(const TObject &) = delete;
    virtual ~TObject() = default;

    // The most derived class that declares a TMetaClass.
    virtual TClass ClassType() const { return &StaticClass; }
    // The class name as the form files and error texts spell it ("TStringList").
    virtual AnsiString ClassName() const { return ClassType()->ClassName(); }
    bool InheritsFrom(TClass Ancestor) const { return ClassType()->InheritsFrom(Ancestor); }
};

class TPersistent : public TObject {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }

    // Copies Source into this object; a class that cannot take it hands over to Source->AssignTo,
    // and when neither knows the other the assignment fails with the class library's text.
    virtual void Assign(const TPersistent *Source);

    // The object this one belongs to (the component of a sub-object, the collection of an item).
    virtual TPersistent *GetOwner() const { return nullptr; }

    // Lets a class stream data that is not a published property, through Filer->DefineProperty
    // and Filer->DefineBinaryProperty (text_form.h).
    virtual void DefineProperties(TFiler *Filer);

  protected:
    virtual void AssignTo(TPersistent *Dest) const;
};
