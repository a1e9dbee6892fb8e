// The published-property registry. Every streamable class lists its published properties once, in
// its publish routine (named in its TMetaClass); form reading and writing, the settings components
// and anything that works "by property name" go through this registry only.
//
//   void TSample::Publish(TPropertyTable &Table) {
//       TPublisher<TSample> p(Table);
//       p.Integer("Width", &TSample::Width, &TSample::SetWidth).Default(64);
//       p.Enumeration("Align", AlignInfo, &TSample::Align, &TSample::SetAlign).Default(alNone);
//       p.Set("Style", FontStyleInfo, &TSample::Style, &TSample::SetStyle);  // default: empty set
//       p.Boolean("Visible", &TSample::Visible, &TSample::SetVisible).Default(true);
//       p.String("Caption", &TSample::Caption, &TSample::SetCaption).Stored(&TSample::IsCaptionStored);
//       p.Object("Font", &TSample::Font, &TSample::SetFont);        // sub-object, or a component reference
//       p.Strings("Items", &TSample::Items, &TSample::SetItems);    // written as Items.Strings = ( ... )
//       p.Event("OnClick", &TSample::OnClick);                     // a std::function member
//       p.Event("OnPick", &TSample::OnPick, &TSample::SetOnPick);  // or a getter and a setter
//       p.Method("Button1Click", &TForm1::Button1Click);           // a handler a form file may name
//       p.Field("Button1", &TForm1::Button1);                      // set to the owned component of that name
//   }
//
// Getters are called on the instance and setters with the getter's value type; member function
// pointers of base classes and lambdas taking T* (and the value) both work. A property without a
// setter is read-only: a sub-object or string list is still read and written through its getter.
//
// Defaults decide what writing stores: an ordinal property (integer, enumeration, set, boolean,
// character) with a default is stored when it differs from it, without one always; floats and
// strings are stored when they differ from their default (0 and empty unless given); a component
// reference when set; an event when bound; a string list when not empty. Stored(false) or a stored
// predicate returning false keeps a property out of the stream.
#pragma once

#include "platform/core/component.h"

#include <any>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

class TStrings;

enum TTypeKind {
    tkInteger,
    tkEnumeration,
    tkSet,
    tkBoolean,
    tkFloat,
    tkString,  // 8-bit (UTF-8) text
    tkWString, // wide text
    tkChar,
    tkClass,   // a TPersistent sub-object, or a reference to a component
    tkMethod,  // an event
    tkStrings, // a TStrings
};

// The value names of an enumeration, in ordinal order from 0 ("alNone", "alTop", ...).
class TEnumInfo {
  public:
    TEnumInfo(const char *TypeName, std::initializer_list<const char *> Names);
    const AnsiString &TypeName() const { return FTypeName; }
    int Count() const { return static_cast<int>(FNames.size()); }
    // The name of an ordinal, or an empty text outside the range.
    AnsiString Name(int64_t Ordinal) const;
    // The ordinal of a name (case-insensitive), or -1.
    int IndexOf(const AnsiString &Name) const;

  private:
    AnsiString FTypeName;
    std::vector<AnsiString> FNames;
};

// Names for some values of an integer type ("clBtnFace" for a colour, "crHandPoint" for a cursor), so
// that form files can name them. Lookups are case-insensitive; a value without a name is written as a
// number.
struct TIdentMapEntry {
    int64_t Value;
    const char *Name;
};
class TIdentMap {
  public:
    using TToInt = bool (*)(const AnsiString &Name, int64_t &Value);
    using TToIdent = bool (*)(int64_t Value, AnsiString &Name);
    TIdentMap(const char *TypeName, std::initializer_list<TIdentMapEntry> Entries);
    // For a type that keeps its own name table (colours).
    TIdentMap(const char *TypeName, TToInt ToInt, TToIdent ToIdent);
    const AnsiString &TypeName() const { return FTypeName; }
    std::optional<int64_t> IdentToInt(const AnsiString &Name) const;
    std::optional<AnsiString> IntToIdent(int64_t Value) const;

  private:
    AnsiString FTypeName;
    std::vector<TIdentMapEntry> FEntries;
    TToInt FToInt = nullptr;
    TToIdent FToIdent = nullptr;
};

// "fsBold,fsItalic" for a set mask, members in ordinal order; Brackets gives "[fsBold,fsItalic]".
AnsiString SetToString(const TEnumInfo &Info, uint64_t Mask, bool Brackets = false);
// The mask of a comma-separated list of member names, with or without brackets and blanks.
// Raises EPropertyConvertError for an unknown name.
uint64_t StringToSet(const TEnumInfo &Info, const AnsiString &Text);

// A property value in transit. Ordinal kinds travel as Int (the ordinal, the set mask, the
// character code), booleans as Bool, floats as Float, texts as Str or WStr, sub-objects, component
// references and string lists as Object.
class TPropValue {
  public:
    TPropValue() = default;
    TPropValue(int64_t V) : FV(V) {}
    TPropValue(int V) : FV(int64_t{V}) {}
    TPropValue(double V) : FV(V) {}
    TPropValue(bool V) : FV(V) {}
    TPropValue(AnsiString V) : FV(std::move(V)) {}
    TPropValue(const char *V) : FV(AnsiString(V)) {}
    TPropValue(WideString V) : FV(std::move(V)) {}
    TPropValue(TObject *V) : FV(V) {}

    bool IsEmpty() const { return FV.index() == 0; }
    bool IsInt() const { return std::holds_alternative<int64_t>(FV); }
    bool IsFloat() const { return std::holds_alternative<double>(FV); }
    bool IsBool() const { return std::holds_alternative<bool>(FV); }
    bool IsStr() const { return std::holds_alternative<AnsiString>(FV); }
    bool IsWStr() const { return std::holds_alternative<WideString>(FV); }
    bool IsObject() const { return std::holds_alternative<TObject *>(FV); }

    // Each raises EPropertyConvertError when the value holds another type; AsFloat takes an Int,
    // AsStr a WStr and AsWStr a Str.
    int64_t AsInt() const;
    double AsFloat() const;
    bool AsBool() const;
    AnsiString AsStr() const;
    WideString AsWStr() const;
    TObject *AsObject() const;

    bool operator==(const TPropValue &) const = default;

  private:
    std::variant<std::monostate, int64_t, double, bool, AnsiString, WideString, TObject *> FV;
};

// Unknown property, read-only property, or a value of the wrong kind.
class EPropertyError : public Exception {
  public:
    using Exception::Exception;
};
class EPropertyConvertError : public EPropertyError {
  public:
    using EPropertyError::EPropertyError;
};

struct TPropInfo {
    AnsiString Name;
    TTypeKind Kind = tkInteger;
    const TEnumInfo *EnumType = nullptr; // enumeration and set
    const TIdentMap *Idents = nullptr;   // tkInteger: value names a form file may use
    TClass PropClass = nullptr;          // tkClass: the declared class, when it has a TMetaClass
    bool IsReference = false;            // tkClass: a component reference, not a sub-object
    std::function<TPropValue(TObject *Instance)> Get;
    std::function<void(TObject *Instance, const TPropValue &Value)> Set; // empty: read-only
    std::optional<TPropValue> Default;
    std::function<bool(TObject *Instance)> Stored; // empty: always stored
    // tkMethod: the handler signature, a setter taking a bound handler (std::function<Sig> in a
    // std::any, or an empty std::any to clear), and a test for an assigned handler.
    std::type_index EventSignature = typeid(void);
    std::function<void(TObject *Instance, const std::any &Handler)> SetEvent;
    std::function<bool(TObject *Instance)> EventAssigned;

    bool IsReadOnly() const { return !Set && Kind != tkMethod; }
    // Whether writing stores this property of Instance (stored predicate and default).
    bool IsStoredValue(TObject *Instance) const;
};

// A handler a form file may name: binding it to an instance gives a std::function<Sig> in a std::any.
struct TMethodInfo {
    AnsiString Name;
    std::type_index Signature = typeid(void);
    std::function<std::any(TObject *Instance)> Bind;
};

// A field of the owner set to the owned component of the same name.
struct TFieldInfo {
    AnsiString Name;
    // Sets the field; false when Value is not of the field's class (the field is then cleared).
    std::function<bool(TObject *Instance, TComponent *Value)> Set;
};

// The published block of one class (its own entries; lookups walk the parent chain).
class TPropertyTable {
  public:
    explicit TPropertyTable(TClass Owner) : FOwner(Owner) {}
    TClass Owner() const { return FOwner; }
    TPropInfo &AddProperty(TPropInfo Info);
    void AddMethod(TMethodInfo Info);
    void AddField(TFieldInfo Info);
    const std::vector<std::unique_ptr<TPropInfo>> &Properties() const { return FProperties; }
    const std::vector<TMethodInfo> &Methods() const { return FMethods; }
    const std::vector<TFieldInfo> &Fields() const { return FFields; }

  private:
    TClass FOwner;
    std::vector<std::unique_ptr<TPropInfo>> FProperties;
    std::vector<TMethodInfo> FMethods;
    std::vector<TFieldInfo> FFields;
};

// The class's own table (built on first use; empty for a class without a publish routine).
const TPropertyTable &OwnPropertyTable(TClass AClass);
// A published property by name (case-insensitive), the most derived declaration first; nullptr when absent.
const TPropInfo *GetPropInfo(TClass AClass, const AnsiString &PropName);
inline const TPropInfo *GetPropInfo(const TObject *Instance, const AnsiString &PropName) {
    return GetPropInfo(Instance->ClassType(), PropName);
}
// Every published property, the base class's first; a redeclared property keeps its base position.
std::vector<const TPropInfo *> GetPropList(TClass AClass);
const TMethodInfo *FindMethodInfo(TClass AClass, const AnsiString &MethodName);
const TFieldInfo *FindFieldInfo(TClass AClass, const AnsiString &FieldName);

// Dotted paths: "Font.Name", "SxListBox1.Items.Strings", "CheckBox1.Checked". Each segment but the
// last names a sub-object property of the current object or, failing that, a component the current
// component owns. A final "Strings" after a string-list property names the list itself.
struct TPropPath {
    TObject *Instance = nullptr;     // the object holding the property
    const TPropInfo *Info = nullptr; // nullptr for the "Strings" of a list: Instance is the TStrings
};
// Resolves Path from Root; raises EPropertyError "Property X does not exist" when it leads nowhere.
TPropPath ResolvePropPath(TObject *Root, const AnsiString &Path);
// nullptr-free variant: false when the path does not resolve.
bool TryResolvePropPath(TObject *Root, const AnsiString &Path, TPropPath &Result);

TPropValue GetPropValue(TObject *Instance, const AnsiString &Path);
void SetPropValue(TObject *Instance, const AnsiString &Path, const TPropValue &Value);
// Typed access by name or path, as the class library's property routines.
int64_t GetOrdProp(TObject *Instance, const AnsiString &Path);
void SetOrdProp(TObject *Instance, const AnsiString &Path, int64_t Value);
AnsiString GetEnumProp(TObject *Instance, const AnsiString &Path); // the value's name ("alClient", "True")
void SetEnumProp(TObject *Instance, const AnsiString &Path, const AnsiString &Value);
AnsiString GetSetProp(TObject *Instance, const AnsiString &Path, bool Brackets = false);
void SetSetProp(TObject *Instance, const AnsiString &Path, const AnsiString &Value);
AnsiString GetStrProp(TObject *Instance, const AnsiString &Path);
void SetStrProp(TObject *Instance, const AnsiString &Path, const AnsiString &Value);
WideString GetWideStrProp(TObject *Instance, const AnsiString &Path);
void SetWideStrProp(TObject *Instance, const AnsiString &Path, const WideString &Value);
double GetFloatProp(TObject *Instance, const AnsiString &Path);
void SetFloatProp(TObject *Instance, const AnsiString &Path, double Value);
TObject *GetObjectProp(TObject *Instance, const AnsiString &Path);
void SetObjectProp(TObject *Instance, const AnsiString &Path, TObject *Value);
// Binds the event at Path to the handler MethodName of MethodOwner's class (e.g. the form);
// an empty name clears the event. Raises EPropertyError for an unknown handler or a handler whose
// signature differs from the event's. A component remembers the name for writing.
void SetMethodProp(TObject *Instance, const AnsiString &Path, TObject *MethodOwner, const AnsiString &MethodName);

namespace core::publish {
template <class G, class T> using GetterResult = std::decay_t<std::invoke_result_t<G, T *>>;

template <class T, class V, class S> void CallSetter(const S &setter, TObject *instance, V value) {
    std::invoke(setter, static_cast<T *>(instance), std::move(value));
}

template <class T> struct IsTSet : std::false_type {};
template <class E> struct IsTSet<TSet<E>> : std::true_type {};

// Whether an ordinal travelling as int64_t fits the property's type; a char also takes the byte
// codes 128..255 that the text form writes for it.
template <class V> bool FitsOrdinal(int64_t v) {
    if constexpr (std::is_enum_v<V>)
        return std::in_range<std::underlying_type_t<V>>(v);
    else if constexpr (std::is_same_v<V, char>)
        return v >= -128 && v <= 255;
    else if constexpr (std::is_same_v<V, bool>)
        return v == 0 || v == 1;
    else
        return std::in_range<V>(v);
}

template <class F> struct MethodTraits;
template <class R, class C, class... A> struct MethodTraits<R (C::*)(A...)> { using Signature = R(A...); };
} // namespace core::publish

// Chained settings of the property just added.
template <class T> class TPropBuilder {
  public:
    explicit TPropBuilder(TPropInfo &Info) : FInfo(Info) {}
    // An enumeration value, a TSet, a number, a bool or a text, as the property's kind wants.
    template <class V> TPropBuilder &Default(V Value) {
        if constexpr (std::is_enum_v<V>)
            FInfo.Default.emplace(static_cast<int64_t>(Value));
        else if constexpr (core::publish::IsTSet<V>::value)
            FInfo.Default.emplace(static_cast<int64_t>(Value.ToInt()));
        else if constexpr (std::is_same_v<V, bool>)
            FInfo.Default.emplace(Value);
        else if constexpr (std::is_integral_v<V>)
            FInfo.Default.emplace(static_cast<int64_t>(Value));
        else if constexpr (std::is_floating_point_v<V>)
            FInfo.Default.emplace(static_cast<double>(Value));
        else
            FInfo.Default.emplace(std::move(Value));
        return *this;
    }
    // Value names for an integer property (colours, cursors).
    TPropBuilder &Idents(const TIdentMap &Map) {
        FInfo.Idents = &Map;
        return *this;
    }
    // No default: an ordinal is always written.
    TPropBuilder &NoDefault() {
        FInfo.Default.reset();
        return *this;
    }
    TPropBuilder &Stored(bool Value) {
        FInfo.Stored = [Value](TObject *) { return Value; };
        return *this;
    }
    // A predicate: a member function pointer bool (T::*)() const, or a callable taking T*.
    template <class P> TPropBuilder &Stored(P Predicate) {
        FInfo.Stored = [Predicate](TObject *Instance) {
            return static_cast<bool>(std::invoke(Predicate, static_cast<T *>(Instance)));
        };
        return *this;
    }
    TPropInfo &Info() { return FInfo; }

  private:
    TPropInfo &FInfo;
};

template <class T> class TPublisher {
  public:
    explicit TPublisher(TPropertyTable &Table) : FTable(Table) {}

    template <class G, class S = std::nullptr_t>
    TPropBuilder<T> Integer(const char *Name, G Getter, S Setter = nullptr) {
        using V = core::publish::GetterResult<G, T>;
        static_assert(std::is_integral_v<V>, "Integer properties need an integral getter");
        return Ordinal<V>(Name, tkInteger, nullptr, Getter, Setter);
    }
    template <class G, class S = std::nullptr_t>
    TPropBuilder<T> Enumeration(const char *Name, const TEnumInfo &Info, G Getter, S Setter = nullptr) {
        using V = core::publish::GetterResult<G, T>;
        static_assert(std::is_enum_v<V>, "Enumeration properties need an enum getter");
        return Ordinal<V>(Name, tkEnumeration, &Info, Getter, Setter);
    }
    template <class G, class S = std::nullptr_t>
    TPropBuilder<T> Set(const char *Name, const TEnumInfo &Info, G Getter, S Setter = nullptr) {
        using V = core::publish::GetterResult<G, T>;
        static_assert(core::publish::IsTSet<V>::value, "Set properties need a TSet getter");
        TPropInfo info = Make(Name, tkSet);
        info.EnumType = &Info;
        info.Get = [Getter](TObject *Instance) {
            return TPropValue(static_cast<int64_t>(std::invoke(Getter, static_cast<T *>(Instance)).ToInt()));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            info.Set = [Setter](TObject *Instance, const TPropValue &Value) {
                core::publish::CallSetter<T>(Setter, Instance, V::FromInt(static_cast<uint64_t>(Value.AsInt())));
            };
        return Add(std::move(info)).Default(V{});
    }
    template <class G, class S = std::nullptr_t>
    TPropBuilder<T> Boolean(const char *Name, G Getter, S Setter = nullptr) {
        TPropInfo info = Make(Name, tkBoolean);
        info.Get = [Getter](TObject *Instance) {
            return TPropValue(static_cast<bool>(std::invoke(Getter, static_cast<T *>(Instance))));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            info.Set = [Setter](TObject *Instance, const TPropValue &Value) {
                core::publish::CallSetter<T>(Setter, Instance, Value.AsBool());
            };
        return Add(std::move(info));
    }
    template <class G, class S = std::nullptr_t> TPropBuilder<T> Float(const char *Name, G Getter, S Setter = nullptr) {
        using V = core::publish::GetterResult<G, T>;
        TPropInfo info = Make(Name, tkFloat);
        info.Get = [Getter](TObject *Instance) {
            return TPropValue(static_cast<double>(std::invoke(Getter, static_cast<T *>(Instance))));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            info.Set = [Setter](TObject *Instance, const TPropValue &Value) {
                core::publish::CallSetter<T>(Setter, Instance, static_cast<V>(Value.AsFloat()));
            };
        return Add(std::move(info)).Default(0.0);
    }
    template <class G, class S = std::nullptr_t>
    TPropBuilder<T> String(const char *Name, G Getter, S Setter = nullptr) {
        TPropInfo info = Make(Name, tkString);
        info.Get = [Getter](TObject *Instance) {
            return TPropValue(AnsiString(std::invoke(Getter, static_cast<T *>(Instance))));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            info.Set = [Setter](TObject *Instance, const TPropValue &Value) {
                core::publish::CallSetter<T>(Setter, Instance, Value.AsStr());
            };
        return Add(std::move(info)).Default(AnsiString());
    }
    template <class G, class S = std::nullptr_t>
    TPropBuilder<T> WideStringProp(const char *Name, G Getter, S Setter = nullptr) {
        TPropInfo info = Make(Name, tkWString);
        info.Get = [Getter](TObject *Instance) {
            return TPropValue(WideString(std::invoke(Getter, static_cast<T *>(Instance))));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            info.Set = [Setter](TObject *Instance, const TPropValue &Value) {
                core::publish::CallSetter<T>(Setter, Instance, Value.AsWStr());
            };
        return Add(std::move(info)).Default(WideString());
    }
    // char or char16_t; the value travels as the character code.
    template <class G, class S = std::nullptr_t> TPropBuilder<T> Char(const char *Name, G Getter, S Setter = nullptr) {
        using V = core::publish::GetterResult<G, T>;
        return Ordinal<V>(Name, tkChar, nullptr, Getter, Setter);
    }
    // A pointer to a TPersistent sub-object, or to a component (then a reference, written by name).
    template <class G, class S = std::nullptr_t>
    TPropBuilder<T> Object(const char *Name, G Getter, S Setter = nullptr) {
        using P = core::publish::GetterResult<G, T>;
        static_assert(std::is_pointer_v<P>, "Object properties need a pointer getter");
        using C = std::remove_cv_t<std::remove_pointer_t<P>>;
        TPropInfo info = Make(Name, tkClass);
        info.IsReference = std::is_base_of_v<TComponent, C>;
        if constexpr (requires { C::StaticClass; })
            info.PropClass = &C::StaticClass;
        info.Get = [Getter](TObject *Instance) {
            return TPropValue(static_cast<TObject *>(const_cast<C *>(std::invoke(Getter, static_cast<T *>(Instance)))));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            info.Set = [Setter](TObject *Instance, const TPropValue &Value) {
                TObject *object = Value.AsObject();
                C *typed = dynamic_cast<C *>(object);
                if (object != nullptr && typed == nullptr)
                    throw EPropertyConvertError("Invalid property value");
                core::publish::CallSetter<T>(Setter, Instance, typed);
            };
        return Add(std::move(info));
    }
    // A TStrings; the setter (optional) takes the list to copy.
    template <class G, class S = std::nullptr_t>
    TPropBuilder<T> Strings(const char *Name, G Getter, S Setter = nullptr) {
        TPropInfo info = Make(Name, tkStrings);
        info.Get = [Getter](TObject *Instance) {
            return TPropValue(AsObject(std::invoke(Getter, static_cast<T *>(Instance))));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            info.Set = [Setter](TObject *Instance, const TPropValue &Value) {
                core::publish::CallSetter<T>(Setter, Instance, StringsOf(Value.AsObject()));
            };
        return Add(std::move(info));
    }
    // A public std::function<Sig> data member.
    template <class Sig, class B> TPropBuilder<T> Event(const char *Name, std::function<Sig> B::*Member) {
        static_assert(std::is_base_of_v<B, T>, "The event must be a member of the class or of a base");
        TPropInfo info = Make(Name, tkMethod);
        info.EventSignature = typeid(Sig);
        info.SetEvent = [Member](TObject *Instance, const std::any &Handler) {
            T *self = static_cast<T *>(Instance);
            if (!Handler.has_value())
                self->*Member = nullptr;
            else
                self->*Member = std::any_cast<std::function<Sig>>(Handler);
        };
        info.EventAssigned = [Member](TObject *Instance) {
            return static_cast<bool>(static_cast<T *>(Instance)->*Member);
        };
        return Add(std::move(info));
    }
    // An event behind a getter and a setter, for one whose change must reach something at once.
    template <class Sig, class B, class C>
    TPropBuilder<T> Event(const char *Name, const std::function<Sig> &(B::*Getter)() const,
                          void (C::*Setter)(std::function<Sig>)) {
        static_assert(std::is_base_of_v<B, T> && std::is_base_of_v<C, T>,
                      "The event must be a member of the class or of a base");
        TPropInfo info = Make(Name, tkMethod);
        info.EventSignature = typeid(Sig);
        info.SetEvent = [Setter](TObject *Instance, const std::any &Handler) {
            T *self = static_cast<T *>(Instance);
            (self->*Setter)(Handler.has_value() ? std::any_cast<std::function<Sig>>(Handler) : std::function<Sig>());
        };
        info.EventAssigned = [Getter](TObject *Instance) {
            return static_cast<bool>((static_cast<T *>(Instance)->*Getter)());
        };
        return Add(std::move(info));
    }
    // A handler method a form file may bind to an event by name.
    template <class M> void Method(const char *Name, M Member) {
        using Sig = typename core::publish::MethodTraits<M>::Signature;
        TMethodInfo info;
        info.Name = Name;
        info.Signature = typeid(Sig);
        info.Bind = [Member](TObject *Instance) -> std::any {
            T *self = static_cast<T *>(Instance);
            return std::function<Sig>(
                [self, Member](auto &&...Args) { return (self->*Member)(std::forward<decltype(Args)>(Args)...); });
        };
        FTable.AddMethod(std::move(info));
    }
    // A pointer member set to the owned component of the same name.
    template <class C, class B> void Field(const char *Name, C *B::*Member) {
        static_assert(std::is_base_of_v<B, T>, "The field must be a member of the class or of a base");
        TFieldInfo info;
        info.Name = Name;
        info.Set = [Member](TObject *Instance, TComponent *Value) {
            C *typed = dynamic_cast<C *>(Value);
            static_cast<T *>(Instance)->*Member = typed;
            return Value == nullptr || typed != nullptr;
        };
        FTable.AddField(std::move(info));
    }

  private:
    static TPropInfo Make(const char *Name, TTypeKind Kind) {
        TPropInfo info;
        info.Name = Name;
        info.Kind = Kind;
        return info;
    }
    TPropBuilder<T> Add(TPropInfo Info) { return TPropBuilder<T>(FTable.AddProperty(std::move(Info))); }
    template <class V, class G, class S>
    TPropBuilder<T> Ordinal(const char *Name, TTypeKind Kind, const TEnumInfo *Info, G Getter, S Setter) {
        TPropInfo info = Make(Name, Kind);
        info.EnumType = Info;
        info.Get = [Getter](TObject *Instance) {
            return TPropValue(static_cast<int64_t>(std::invoke(Getter, static_cast<T *>(Instance))));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            info.Set = [Setter](TObject *Instance, const TPropValue &Value) {
                int64_t v = Value.AsInt();
                if (!core::publish::FitsOrdinal<V>(v))
                    throw EPropertyConvertError("Invalid property value");
                core::publish::CallSetter<T>(Setter, Instance, static_cast<V>(v));
            };
        return Add(std::move(info));
    }
    // TStrings is incomplete here: these two cross the hierarchy in properties.cpp.
    static TObject *AsObject(TStrings *List);
    static TObject *AsObject(const TStrings *List) { return AsObject(const_cast<TStrings *>(List)); }
    static TStrings *StringsOf(TObject *Object);

    TPropertyTable &FTable;
};

namespace core::publish {
TObject *StringsAsObject(TStrings *List);
// Raises EPropertyConvertError when Object is not a TStrings.
TStrings *ObjectAsStrings(TObject *Object);
} // namespace core::publish

template <class T> TObject *TPublisher<T>::AsObject(TStrings *List) { return core::publish::StringsAsObject(List); }
template <class T> TStrings *TPublisher<T>::StringsOf(TObject *Object) {
    return core::publish::ObjectAsStrings(Object);
}
