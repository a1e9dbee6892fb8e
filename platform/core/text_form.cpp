// Applying a parsed text form to components (ReadState) and building one from them (WriteState).
// Reading is in two passes: properties first, with component references noted as fix-ups, then the
// references are resolved and Loaded is called, so a reference may name a component that comes
// later in the text.
#include "platform/core/text_form.h"

#include "platform/core/collection.h"
#include "platform/core/properties.h"
#include "platform/core/streams.h"
#include "platform/core/string_list.h"
#include "platform/core/sysutils.h"
#include "platform/core/text_form_tree.h"

#include <map>
#include <mutex>

namespace core::textform {
namespace {

// Sub-objects that point back at their owner would otherwise send the writer round forever.
constexpr int MaxSubObjectDepth = 16;

const char *KindText(Value::Kind kind) {
    switch (kind) {
    case Value::Integer:
        return "an integer";
    case Value::Float:
        return "a float";
    case Value::String:
        return "a string";
    case Value::Ident:
        return "an identifier";
    case Value::Set:
        return "a set";
    case Value::List:
        return "a list";
    case Value::Collection:
        return "a collection";
    case Value::Binary:
        return "binary data";
    }
    return "a value";
}

// A failure while applying one property, turned into the located EReadError by the caller.
struct PropertyFailure {
    AnsiString Message;
};
[[noreturn]] void FailValue() { throw PropertyFailure{"Invalid property value"}; }

// Empties a stack that points into a caller's locals when the caller's scope ends, whichever way.
template <typename T> struct TClearOnExit {
    std::vector<T> &Stack;
    ~TClearOnExit() { Stack.clear(); }
};

} // namespace

class ReadState {
  public:
    ReadState(TComponent *root, const AnsiString &source, const TPropertyNotFoundEvent &hook)
        : FRoot(root), FSource(source), FReader(*this) {
        FReader.FRoot = root;
        FReader.OnPropertyNotFound = hook;
    }

    void Run(const Object &tree) {
        try {
            ReadRoot(tree);
            ResolveFixups();
        } catch (...) {
            for (TComponent *c : FLoaded) {
                c->ChangeState(csReading, false);
                c->ChangeState(csLoading, false);
            }
            throw;
        }
        for (TComponent *c : FLoaded)
            c->ChangeState(csReading, false);
        for (TComponent *c : FLoaded)
            CallLoaded(c);
    }

    // --- the value cursor of TReader ---
    const Value &NextValue(Value::Kind kind) {
        if (FFrames.empty() || FFrames.back().Pos >= FFrames.back().Values->size())
            FailLocated(FLine, FLabel, "Value expected");
        Frame &f = FFrames.back();
        const Value &v = (*f.Values)[f.Pos];
        if (v.Type != kind && !(kind == Value::Float && v.Type == Value::Integer))
            FailLocated(v.Line, FLabel, AnsiString("Expected ") + KindText(kind) + ", found " + KindText(v.Type));
        ++f.Pos;
        return v;
    }
    void ListBegin() {
        const Value &list = NextValue(Value::List);
        FFrames.push_back({&list.Elements, 0});
    }
    void ListEnd() {
        if (FFrames.size() < 2 || !EndOfList())
            FailLocated(FLine, FLabel, "End of list expected");
        FFrames.pop_back();
    }
    bool EndOfList() const { return FFrames.empty() || FFrames.back().Pos >= FFrames.back().Values->size(); }
    const AnsiString &Source() const { return FSource; }
    [[noreturn]] void FailHere(const AnsiString &message) const { FailLocated(FLine, FLabel, message); }

    // --- DefineProperty / DefineBinaryProperty ---
    void Define(const AnsiString &name, const TReaderProc &read) {
        if (FPending == nullptr || FHandled || !read || !SameText(name, FPendingName))
            return;
        FHandled = true;
        std::vector<Value> single{*FPending};
        bool complete;
        {
            TClearOnExit<Frame> clear{FFrames};
            FFrames.assign(1, Frame{&single, 0});
            read(&FReader);
            complete = FFrames.size() == 1 && EndOfList();
        }
        if (!complete)
            FailValue();
    }
    void DefineBinary(const AnsiString &name, const TStreamProc &read) {
        if (FPending == nullptr || FHandled || !read || !SameText(name, FPendingName))
            return;
        FHandled = true;
        if (FPending->Type != Value::Binary)
            FailValue();
        TMemoryStream stream;
        if (!FPending->Text.empty())
            stream.WriteBuffer(FPending->Text.data(), static_cast<int64_t>(FPending->Text.size()));
        stream.SetPosition(0);
        read(&stream);
    }

  private:
    struct Frame {
        const std::vector<Value> *Values;
        size_t Pos;
    };
    struct Fixup {
        TObject *Instance;
        const TPropInfo *Info;
        AnsiString Name;
        int Line;
        AnsiString Label;
    };

    [[noreturn]] void FailLocated(int line, const AnsiString &label, const AnsiString &message) const {
        throw EReadError(FSource + "(" + IntToStr(line) + "): Error reading " + label + ": " + message);
    }

    static void CallLoaded(TComponent *c) { c->Loaded(); }

    void StartLoading(TComponent *c) {
        c->ChangeState(csLoading, true);
        c->ChangeState(csReading, true);
        FLoaded.push_back(c);
    }

    void ReadRoot(const Object &tree) {
        StartLoading(FRoot);
        if (!tree.Name.empty() && !SameText(FRoot->Name(), tree.Name)) {
            try {
                FRoot->SetName(UniqueRootName(tree.Name));
            } catch (const Exception &e) {
                FailLocated(tree.Line, tree.Name, e.Message());
            }
        }
        ReadBody(FRoot, tree);
    }

    // A second instance of a form under the same owner gets Name_1, Name_2, ...
    AnsiString UniqueRootName(const AnsiString &name) const {
        TComponent *owner = FRoot->Owner();
        if (owner == nullptr || owner->FindComponent(name) == nullptr)
            return name;
        for (int i = 1;; ++i) {
            AnsiString candidate = name + "_" + IntToStr(i);
            if (owner->FindComponent(candidate) == nullptr)
                return candidate;
        }
    }

    void ReadBody(TComponent *component, const Object &obj) {
        for (const Property &p : obj.Properties)
            ApplyProperty(component, component, p);
        for (const Object &child : obj.Children)
            ReadChild(component, child);
    }

    void ReadChild(TComponent *enclosing, const Object &obj) {
        TComponent *owner = enclosing->GetChildOwner();
        if (owner == nullptr)
            owner = FRoot;
        TComponent *component = owner->FindComponent(obj.Name);
        bool created = false;
        if (obj.Kind == Object::Inherited) {
            if (component == nullptr)
                FailLocated(obj.Line, obj.Name, "Ancestor for '" + obj.Name + "' not found");
        } else if (obj.Kind == Object::Plain || component == nullptr) {
            TClass cls = GetClass(obj.ClassName);
            if (cls == nullptr)
                FailLocated(obj.Line, obj.Name, "Class " + obj.ClassName + " not found");
            try {
                component = CreateComponent(cls, owner);
                created = true;
                component->SetName(obj.Name);
            } catch (const Exception &e) {
                delete component;
                FailLocated(obj.Line, obj.Name, e.Message());
            }
        }
        if (obj.Kind == Object::Inline)
            component->SetInline(true);
        StartLoading(component);
        try {
            component->SetParentComponent(enclosing->GetChildParent());
            ReadBody(component, obj);
        } catch (...) {
            if (created) {
                FLoaded.erase(std::remove(FLoaded.begin(), FLoaded.end(), component), FLoaded.end());
                DropFixupsOf(component);
                delete component;
            }
            throw;
        }
    }

    void DropFixupsOf(TComponent *component) {
        std::erase_if(FFixups, [&](const Fixup &f) { return f.Instance == component; });
    }

    static AnsiString LabelOf(TComponent *component, const AnsiString &name) {
        return component->Name().empty() ? name : component->Name() + "." + name;
    }

    void ApplyProperty(TComponent *component, TPersistent *instance, const Property &p) {
        AnsiString label = LabelOf(component, p.Name);
        try {
            AnsiString name = p.Name;
            for (int attempt = 0; attempt < 2; ++attempt) {
                if (TryApply(component, instance, name, p.Data, p.Line, label))
                    return;
                AnsiString mapped = name;
                bool skip = false;
                if (FReader.OnPropertyNotFound)
                    FReader.OnPropertyNotFound(&FReader, instance, mapped, skip);
                if (skip)
                    return;
                if (mapped == name || mapped.empty())
                    break;
                name = mapped;
            }
            AnsiString last = name.substr(name.rfind('.') == AnsiString::npos ? 0 : name.rfind('.') + 1);
            FailLocated(p.Line, label, "Property " + last + " does not exist in class " + instance->ClassName());
        } catch (const PropertyFailure &f) {
            FailLocated(p.Line, label, f.Message);
        } catch (const EReadError &) {
            throw;
        } catch (const Exception &e) {
            FailLocated(p.Line, label, e.Message());
        }
    }

    // False when the name leads to no published or defined property.
    bool TryApply(TComponent *component, TPersistent *instance, const AnsiString &name, const Value &v, int line,
                  const AnsiString &label) {
        TObject *current = instance;
        size_t start = 0;
        for (;;) {
            size_t dot = name.find('.', start);
            AnsiString segment = name.substr(start, dot == AnsiString::npos ? AnsiString::npos : dot - start);
            const TPropInfo *info = GetPropInfo(current, segment);
            if (dot == AnsiString::npos) {
                if (info != nullptr) {
                    Assign(component, current, *info, v, line, label);
                    return true;
                }
                if (auto *list = dynamic_cast<TStrings *>(current); list != nullptr && SameText(segment, "Strings")) {
                    ReadStrings(list, v);
                    return true;
                }
                return TryDefined(current, segment, v, line, label);
            }
            if (info == nullptr || (info->Kind != tkClass && info->Kind != tkStrings) || info->IsReference)
                return false;
            current = info->Get(current).AsObject();
            if (current == nullptr)
                FailValue();
            start = dot + 1;
        }
    }

    bool TryDefined(TObject *object, const AnsiString &name, const Value &v, int line, const AnsiString &label) {
        auto *persistent = dynamic_cast<TPersistent *>(object);
        if (persistent == nullptr)
            return false;
        FPending = &v;
        FPendingName = name;
        FHandled = false;
        FLine = line;
        FLabel = label;
        try {
            persistent->DefineProperties(&FReader);
        } catch (...) {
            FPending = nullptr;
            FFrames.clear();
            throw;
        }
        FPending = nullptr;
        return FHandled;
    }

    static void ReadStrings(TStrings *list, const Value &v) {
        if (v.Type != Value::List)
            FailValue();
        list->BeginUpdate();
        try {
            list->Clear();
            for (const Value &e : v.Elements) {
                if (e.Type != Value::String)
                    FailValue();
                list->Add(e.Text);
            }
        } catch (...) {
            list->EndUpdate();
            throw;
        }
        list->EndUpdate();
    }

    void ReadCollection(TComponent *component, TCollection *collection, const Value &v) {
        collection->BeginUpdate();
        try {
            collection->Clear();
            for (const Item &item : v.Items) {
                TCollectionItem *target = collection->Add();
                for (const Property &p : item.Properties)
                    ApplyProperty(component, target, p);
            }
        } catch (...) {
            collection->EndUpdate();
            throw;
        }
        collection->EndUpdate();
    }

    void Assign(TComponent *component, TObject *instance, const TPropInfo &info, const Value &v, int line,
                const AnsiString &label) {
        auto need = [&](Value::Kind kind) {
            if (v.Type != kind)
                FailValue();
        };
        auto set = [&](const TPropValue &value) {
            if (!info.Set)
                throw PropertyFailure{"Property " + info.Name + " is read-only"};
            info.Set(instance, value);
        };
        switch (info.Kind) {
        case tkInteger:
            if (v.Type == Value::Ident && info.Idents != nullptr) {
                std::optional<int64_t> named = info.Idents->IdentToInt(v.Text);
                if (!named)
                    FailValue();
                set(TPropValue(*named));
                return;
            }
            need(Value::Integer);
            set(TPropValue(v.Int));
            return;
        case tkEnumeration: {
            need(Value::Ident);
            int ord = info.EnumType != nullptr ? info.EnumType->IndexOf(v.Text) : -1;
            if (ord < 0)
                FailValue();
            set(TPropValue(int64_t{ord}));
            return;
        }
        case tkBoolean:
            need(Value::Ident);
            if (SameText(v.Text, "True"))
                set(TPropValue(true));
            else if (SameText(v.Text, "False"))
                set(TPropValue(false));
            else
                FailValue();
            return;
        case tkSet: {
            need(Value::Set);
            uint64_t mask = 0;
            for (const AnsiString &n : v.Names) {
                int ord = info.EnumType != nullptr ? info.EnumType->IndexOf(n) : -1;
                if (ord < 0 || ord >= 64)
                    FailValue();
                mask |= uint64_t{1} << ord;
            }
            set(TPropValue(static_cast<int64_t>(mask)));
            return;
        }
        case tkFloat:
            if (v.Type == Value::Integer)
                set(TPropValue(static_cast<double>(v.Int)));
            else if (v.Type == Value::Float)
                set(TPropValue(v.Real));
            else
                FailValue();
            return;
        case tkString:
            need(Value::String);
            set(TPropValue(v.Text));
            return;
        case tkWString:
            need(Value::String);
            set(TPropValue(Utf8ToWide(v.Text)));
            return;
        case tkChar: {
            if (v.Type == Value::Integer) {
                set(TPropValue(v.Int));
                return;
            }
            need(Value::String);
            WideString w = Utf8ToWide(v.Text);
            if (w.size() != 1)
                FailValue();
            set(TPropValue(int64_t{w[0]}));
            return;
        }
        case tkClass:
            if (info.IsReference) {
                need(Value::Ident);
                if (SameText(v.Text, "nil"))
                    set(TPropValue(static_cast<TObject *>(nullptr)));
                else
                    FFixups.push_back({instance, &info, v.Text, line, label});
                return;
            }
            if (v.Type == Value::Collection) {
                auto *collection = dynamic_cast<TCollection *>(info.Get(instance).AsObject());
                if (collection == nullptr)
                    FailValue();
                ReadCollection(component, collection, v);
                return;
            }
            FailValue();
        case tkStrings: {
            auto *list = dynamic_cast<TStrings *>(info.Get(instance).AsObject());
            if (list == nullptr)
                FailValue();
            ReadStrings(list, v);
            return;
        }
        case tkMethod:
            need(Value::Ident);
            SetMethodProp(instance, info.Name, FRoot, v.Text);
            return;
        }
    }

    void ResolveFixups() {
        for (const Fixup &f : FFixups) {
            TComponent *target = SameText(f.Name, FRoot->Name()) ? FRoot : FRoot->FindComponent(f.Name);
            if (target == nullptr)
                FailLocated(f.Line, f.Label, "Component " + f.Name + " not found");
            try {
                f.Info->Set(f.Instance, TPropValue(static_cast<TObject *>(target)));
            } catch (const Exception &e) {
                FailLocated(f.Line, f.Label, e.Message());
            }
        }
    }

    TComponent *FRoot;
    AnsiString FSource;
    TReader FReader;
    std::vector<TComponent *> FLoaded;
    std::vector<Fixup> FFixups;
    std::vector<Frame> FFrames;
    const Value *FPending = nullptr;
    AnsiString FPendingName;
    bool FHandled = false;
    int FLine = 0;
    AnsiString FLabel;
};

class WriteState {
  public:
    explicit WriteState(TComponent *root) : FRoot(root), FWriter(*this) { FWriter.FRoot = root; }

    Object WriteComponent(TComponent *component) {
        Object obj;
        obj.Kind = component->ComponentState().Contains(csInline) ? Object::Inline : Object::Plain;
        obj.Name = component->Name();
        obj.ClassName = component->ClassName();
        component->ChangeState(csWriting, true);
        try {
            WriteProperties(component, component, "", obj.Properties, 0);
            component->GetChildren([&](TComponent *child) { obj.Children.push_back(WriteComponent(child)); }, FRoot);
        } catch (...) {
            component->ChangeState(csWriting, false);
            throw;
        }
        component->ChangeState(csWriting, false);
        return obj;
    }

    // --- the value builder of TWriter ---
    void Put(Value v) {
        if (FTargets.empty())
            throw EWriteError("A value written outside a defined property");
        FTargets.back()->push_back(std::move(v));
    }
    void ListBegin() {
        Value list;
        list.Type = Value::List;
        Put(std::move(list));
        FTargets.push_back(&FTargets.back()->back().Elements);
    }
    void ListEnd() {
        if (FTargets.size() < 2)
            throw EWriteError("WriteListEnd without WriteListBegin");
        FTargets.pop_back();
    }

    void Define(const AnsiString &name, const TWriterProc &write, bool hasData) {
        if (!hasData || !write || FOut == nullptr)
            return;
        std::vector<Value> values;
        bool balanced;
        {
            TClearOnExit<std::vector<Value> *> clear{FTargets};
            FTargets.assign(1, &values);
            write(&FWriter);
            balanced = FTargets.size() == 1;
        }
        if (!balanced || values.size() != 1)
            throw EWriteError("Defined property " + name + " must write exactly one value");
        FOut->push_back({FPrefix + name, 0, std::move(values[0])});
    }
    void DefineBinary(const AnsiString &name, const TStreamProc &write, bool hasData) {
        if (!hasData || !write || FOut == nullptr)
            return;
        TMemoryStream stream;
        write(&stream);
        Value v;
        v.Type = Value::Binary;
        v.Text.assign(static_cast<const char *>(stream.Memory()), static_cast<size_t>(stream.Size()));
        FOut->push_back({FPrefix + name, 0, std::move(v)});
    }

  private:
    static Value Ident(const AnsiString &text) {
        Value v;
        v.Type = Value::Ident;
        v.Text = text;
        return v;
    }

    AnsiString ReferenceName(TComponent *target) const {
        if (target == FRoot || target->Owner() == FRoot || target->Owner() == nullptr)
            return target->Name();
        return target->Owner()->Name() + "." + target->Name();
    }

    void WriteProperties(TComponent *component, TObject *instance, const AnsiString &prefix, std::vector<Property> &out,
                         int depth) {
        if (depth > MaxSubObjectDepth)
            throw EWriteError("Sub-objects nested too deeply at " + prefix);
        for (const TPropInfo *info : GetPropList(instance->ClassType())) {
            if (info->Stored && !info->Stored(instance))
                continue;
            AnsiString name = prefix + info->Name;
            switch (info->Kind) {
            case tkClass: {
                TObject *object = info->Get(instance).AsObject();
                if (object == nullptr)
                    continue;
                if (info->IsReference) {
                    out.push_back({name, 0, Ident(ReferenceName(static_cast<TComponent *>(object)))});
                } else if (auto *collection = dynamic_cast<TCollection *>(object)) {
                    if (collection->Count() > 0)
                        out.push_back({name, 0, WriteCollection(component, collection)});
                } else {
                    WriteProperties(component, object, name + ".", out, depth + 1);
                }
                continue;
            }
            case tkStrings: {
                auto *list = dynamic_cast<TStrings *>(info->Get(instance).AsObject());
                if (list == nullptr || list->Count() == 0)
                    continue;
                Value v;
                v.Type = Value::List;
                for (int i = 0; i < list->Count(); ++i) {
                    Value s;
                    s.Type = Value::String;
                    s.Text = list->Strings(i);
                    v.Elements.push_back(std::move(s));
                }
                out.push_back({name + ".Strings", 0, std::move(v)});
                continue;
            }
            case tkMethod:
                if (instance == component && info->IsStoredValue(instance))
                    for (const auto &b : component->EventBindings())
                        if (SameText(b.Event, info->Name))
                            out.push_back({name, 0, Ident(b.Method)});
                continue;
            default:
                break;
            }
            if (!info->Set || !info->IsStoredValue(instance))
                continue;
            out.push_back({name, 0, SimpleValue(*info, info->Get(instance))});
        }
        if (auto *persistent = dynamic_cast<TPersistent *>(instance)) {
            std::vector<Property> *savedOut = FOut;
            AnsiString savedPrefix = FPrefix;
            FOut = &out;
            FPrefix = prefix;
            persistent->DefineProperties(&FWriter);
            FOut = savedOut;
            FPrefix = savedPrefix;
        }
    }

    Value WriteCollection(TComponent *component, TCollection *collection) {
        Value v;
        v.Type = Value::Collection;
        for (int i = 0; i < collection->Count(); ++i) {
            Item item;
            WriteProperties(component, collection->Items(i), "", item.Properties, 0);
            v.Items.push_back(std::move(item));
        }
        return v;
    }

    static Value SimpleValue(const TPropInfo &info, const TPropValue &value) {
        Value v;
        switch (info.Kind) {
        case tkInteger:
            if (info.Idents != nullptr) {
                if (std::optional<AnsiString> name = info.Idents->IntToIdent(value.AsInt())) {
                    v = Ident(*name);
                    break;
                }
            }
            v.Type = Value::Integer;
            v.Int = value.AsInt();
            break;
        case tkEnumeration:
            v = Ident(info.EnumType != nullptr ? info.EnumType->Name(value.AsInt()) : AnsiString());
            if (v.Text.empty())
                throw EWriteError("Property " + info.Name + " holds a value outside its enumeration");
            break;
        case tkBoolean:
            v = Ident(value.AsBool() ? "True" : "False");
            break;
        case tkSet: {
            v.Type = Value::Set;
            auto mask = static_cast<uint64_t>(value.AsInt());
            for (int i = 0; i < 64; ++i)
                if (mask & (uint64_t{1} << i)) {
                    AnsiString n = info.EnumType != nullptr ? info.EnumType->Name(i) : AnsiString();
                    if (n.empty())
                        throw EWriteError("Property " + info.Name + " holds a value outside its enumeration");
                    v.Names.push_back(n);
                }
            break;
        }
        case tkFloat:
            v.Type = Value::Float;
            v.Real = value.AsFloat();
            break;
        case tkString:
        case tkWString:
            v.Type = Value::String;
            v.Text = value.AsStr();
            break;
        case tkChar:
            v.Type = Value::String;
            // A negative code is a byte of a (signed) char.
            v.Text = WideToUtf8(
                WideString(1, static_cast<char16_t>(value.AsInt() < 0 ? value.AsInt() + 256 : value.AsInt())));
            break;
        default:
            break;
        }
        return v;
    }

    TComponent *FRoot;
    TWriter FWriter;
    std::vector<std::vector<Value> *> FTargets;
    std::vector<Property> *FOut = nullptr;
    AnsiString FPrefix;
};

} // namespace core::textform

using core::textform::ReadState;
using core::textform::Value;
using core::textform::WriteState;

// --- TReader ---

TReader::TReader(ReadState &State) : FState(State) {}
TReader::~TReader() = default;

void TReader::DefineProperty(const AnsiString &Name, const TReaderProc &ReadData, const TWriterProc &, bool) {
    FState.Define(Name, ReadData);
}
void TReader::DefineBinaryProperty(const AnsiString &Name, const TStreamProc &ReadData, const TStreamProc &, bool) {
    FState.DefineBinary(Name, ReadData);
}
void TReader::ReadListBegin() { FState.ListBegin(); }
void TReader::ReadListEnd() { FState.ListEnd(); }
bool TReader::EndOfList() const { return FState.EndOfList(); }
AnsiString TReader::ReadString() { return FState.NextValue(Value::String).Text; }
WideString TReader::ReadWideString() { return Utf8ToWide(ReadString()); }
int64_t TReader::ReadInt64() { return FState.NextValue(Value::Integer).Int; }
int TReader::ReadInteger() {
    int64_t v = ReadInt64();
    if (v < INT32_MIN || v > INT32_MAX)
        FState.FailHere("Integer out of range");
    return static_cast<int>(v);
}
bool TReader::ReadBoolean() {
    AnsiString ident = ReadIdent();
    if (SameText(ident, "True"))
        return true;
    if (!SameText(ident, "False"))
        FState.FailHere("Invalid property value " + ident);
    return false;
}
double TReader::ReadFloat() {
    const Value &v = FState.NextValue(Value::Float);
    return v.Type == Value::Integer ? static_cast<double>(v.Int) : v.Real;
}
AnsiString TReader::ReadIdent() { return FState.NextValue(Value::Ident).Text; }
char TReader::ReadChar() {
    WideString w = Utf8ToWide(ReadString());
    if (w.size() != 1 || w[0] > 255)
        FState.FailHere("Invalid property value");
    return static_cast<char>(w[0]);
}
const AnsiString &TReader::SourceName() const { return FState.Source(); }

// --- TWriter ---

TWriter::TWriter(WriteState &State) : FState(State) {}
TWriter::~TWriter() = default;

void TWriter::DefineProperty(const AnsiString &Name, const TReaderProc &, const TWriterProc &WriteData, bool HasData) {
    FState.Define(Name, WriteData, HasData);
}
void TWriter::DefineBinaryProperty(const AnsiString &Name, const TStreamProc &, const TStreamProc &WriteData,
                                   bool HasData) {
    FState.DefineBinary(Name, WriteData, HasData);
}
void TWriter::WriteListBegin() { FState.ListBegin(); }
void TWriter::WriteListEnd() { FState.ListEnd(); }
void TWriter::WriteString(const AnsiString &V) {
    Value v;
    v.Type = Value::String;
    v.Text = V;
    FState.Put(std::move(v));
}
void TWriter::WriteWideString(const WideString &V) { WriteString(WideToUtf8(V)); }
void TWriter::WriteInteger(int64_t V) {
    Value v;
    v.Type = Value::Integer;
    v.Int = V;
    FState.Put(std::move(v));
}
void TWriter::WriteBoolean(bool V) { WriteIdent(V ? "True" : "False"); }
void TWriter::WriteFloat(double V) {
    Value v;
    v.Type = Value::Float;
    v.Real = V;
    FState.Put(std::move(v));
}
void TWriter::WriteIdent(const AnsiString &V) {
    Value v;
    v.Type = Value::Ident;
    v.Text = V;
    FState.Put(std::move(v));
}
// The byte as the character of that code, so bytes 128..255 stay valid text.
void TWriter::WriteChar(char V) {
    WriteWideString(WideString(1, static_cast<char16_t>(static_cast<unsigned char>(V))));
}

// --- whole forms ---

void ReadComponentText(TComponent *Root, const AnsiString &Text, const AnsiString &SourceName,
                       const TPropertyNotFoundEvent &OnPropertyNotFound) {
    if (Root == nullptr)
        throw EReadError("No component to read " + SourceName + " into");
    core::textform::Object tree = core::textform::Parse(Text, SourceName);
    ReadState state(Root, SourceName, OnPropertyNotFound);
    state.Run(tree);
}

AnsiString WriteComponentText(TComponent *Root) {
    WriteState state(Root);
    return core::textform::Print(state.WriteComponent(Root));
}

// --- class registry ---

namespace {
std::mutex RegistryLock;
std::map<AnsiString, TClass> &Registry() {
    static std::map<AnsiString, TClass> registry;
    return registry;
}
} // namespace

void RegisterClass(TClass AClass) {
    if (AClass == nullptr)
        return;
    std::lock_guard<std::mutex> lock(RegistryLock);
    AnsiString key = UpperCase(AClass->ClassName());
    auto [it, inserted] = Registry().emplace(key, AClass);
    if (!inserted && it->second != AClass)
        throw EStreamError("A class named " + AClass->ClassName() + " already exists");
}

void RegisterClasses(std::initializer_list<TClass> Classes) {
    for (TClass c : Classes)
        RegisterClass(c);
}

TClass GetClass(const AnsiString &ClassName) {
    std::lock_guard<std::mutex> lock(RegistryLock);
    auto it = Registry().find(UpperCase(ClassName));
    return it == Registry().end() ? nullptr : it->second;
}

TClass FindClass(const AnsiString &ClassName) {
    TClass c = GetClass(ClassName);
    if (c == nullptr)
        throw EClassNotFound("Class " + ClassName + " not found");
    return c;
}
