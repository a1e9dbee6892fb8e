#include "component_fixtures.h"

#include "platform/core/binary_form.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace fixtures;

namespace {

class FormTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterFixtureClasses();
        Log().clear();
    }
    void TearDown() override { Log().clear(); }
};

// A form with one of everything: nested children, a set, a collection, binary data, a string
// list, a defined list, an event, a forward component reference and texts that need quoting.
std::unique_ptr<TTestForm> BuildSample() {
    auto form = std::make_unique<TTestForm>(nullptr);
    form->SetName("Form1");
    form->SetWidth(400);
    form->SetAlign(baClient);
    form->SetCaption("Main 'window'\r\nline \xC3\xA9");
    form->SetHint(u"\u03a9mega");
    form->SetRatio(1.5);
    form->SetAccel('Q');
    form->SetSecret(13);
    form->SetTag(-7);
    form->Font()->SetName("Mono");
    form->Font()->SetStyle({fsBold, fsItalic});
    form->Items()->Add("a");
    form->Items()->Add("it's");
    form->Items()->Add("");
    auto *one = static_cast<TTestItem *>(form->Columns()->Add());
    one->SetCaption("One");
    one->SetWidth(10);
    static_cast<TTestItem *>(form->Columns()->Add())->SetCaption("Two");
    for (int i = 0; i < 40; ++i)
        form->Data += static_cast<char>(i * 7);
    form->Numbers = {1, -2, 3};

    auto *box1 = new TTestBox(form.get());
    box1->SetName("Box1");
    box1->SetParentBox(form.get());
    box1->SetVisible(false);
    SetMethodProp(box1, "OnClick", form.get(), "Box1Click");
    auto *inner = new TTestBox(form.get());
    inner->SetName("Inner");
    inner->SetParentBox(box1);
    inner->SetWidth(10);
    auto *box2 = new TTestBox(form.get());
    box2->SetName("Box2");
    box2->SetParentBox(form.get());
    box1->SetBuddy(box2);
    return form;
}

const char *const SampleText = R"(object Form1: TTestForm
  Tag = -7
  Width = 400
  Align = baClient
  Caption = 'Main ''window'''#13#10'line é'
  Hint = 'Ωmega'
  Ratio = 1.5
  Accel = 'Q'
  Font.Name = 'Mono'
  Font.Style = [fsBold, fsItalic]
  Items.Strings = (
    'a'
    'it''s'
    '')
  Columns = <
    item
      Caption = 'One'
      Width = 10
    end
    item
      Caption = 'Two'
    end>
  Data = {
    00070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D9
    E0E7EEF5FC030A11}
  Numbers = (
    1
    -2
    3)
  object Box1: TTestBox
    Visible = False
    Buddy = Box2
    OnClick = Box1Click
    object Inner: TTestBox
      Width = 10
    end
  end
  object Box2: TTestBox
  end
end
)";

TEST_F(FormTextTest, WritesOnlyWhatDiffersFromDefaults) {
    auto form = BuildSample();
    EXPECT_EQ(WriteComponentText(form.get()), SampleText);

    TTestForm plain(nullptr);
    plain.SetName("Empty");
    plain.SetWidth(300);
    EXPECT_EQ(WriteComponentText(&plain), "object Empty: TTestForm\nend\n");
}

TEST_F(FormTextTest, ATreeSurvivesWriteAndRead) {
    auto original = BuildSample();
    AnsiString text = WriteComponentText(original.get());

    TTestForm copy(nullptr);
    ReadComponentText(&copy, text, "sample.form");
    EXPECT_EQ(WriteComponentText(&copy), text);

    EXPECT_EQ(copy.Name(), "Form1");
    EXPECT_EQ(copy.Caption(), original->Caption());
    EXPECT_EQ(copy.Hint(), u"\u03a9mega");
    EXPECT_EQ(copy.Font()->Style(), (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(copy.Items()->Text(), "a\r\nit's\r\n\r\n");
    ASSERT_EQ(copy.Columns()->Count(), 2);
    EXPECT_EQ(static_cast<TTestItem *>(copy.Columns()->Items(0))->Width(), 10);
    EXPECT_EQ(copy.Data, original->Data);
    EXPECT_EQ(copy.Numbers, original->Numbers);
    EXPECT_EQ(copy.Secret(), 0) << "a value its predicate keeps out is not written";

    ASSERT_NE(copy.Box1, nullptr) << "the form's field points at its component";
    auto *box2 = dynamic_cast<TTestBox *>(copy.FindComponent("Box2"));
    ASSERT_NE(box2, nullptr);
    EXPECT_EQ(copy.Box1->Buddy(), box2) << "a reference to a later component is resolved";
    EXPECT_EQ(copy.Box1->ParentBox(), &copy);
    EXPECT_EQ(static_cast<TTestBox *>(copy.FindComponent("Inner"))->ParentBox(), copy.Box1);
    copy.Box1->OnClick(copy.Box1);
    EXPECT_EQ(copy.Clicks, 1);
}

TEST_F(FormTextTest, TheBinaryFormCarriesTheSameTree) {
    const AnsiString bin = ObjectTextToBinary(SampleText, "sample.form");
    EXPECT_EQ(bin.substr(0, 4), "EBF1");
    EXPECT_LT(bin.size(), AnsiString(SampleText).size());
    EXPECT_EQ(ObjectBinaryToText(bin, "sample.bin"), SampleText);
    const char *flavours = "inherited Form1: TTestForm\n"
                           "  Tag = -2147483648\n"
                           "  Ratio = -0.25\n"
                           "  inline Frame1: TTestBox\n"
                           "    Width = 2147483647\n"
                           "  end\n"
                           "end\n";
    EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(flavours, "f"), "f"), flavours);
}

TEST_F(FormTextTest, DamagedBinaryStreamsAreRefusedNotCrashed) {
    const AnsiString bin = ObjectTextToBinary(SampleText, "sample.form");
    for (size_t n = 0; n < bin.size(); ++n)
        EXPECT_THROW(ObjectBinaryToText(bin.substr(0, n), "cut"), EReadError) << "cut at " << n;
    EXPECT_THROW(ObjectBinaryToText("XBF1" + bin.substr(4), "sig"), EReadError);
    EXPECT_THROW(ObjectBinaryToText(bin + '\0', "tail"), EReadError);
    // A count far past the bytes left, and nesting deeper than a text form may go.
    EXPECT_THROW(ObjectBinaryToText(AnsiString("EBF1\0\xFF\xFF\xFF\x7F", 9), "count"), EReadError);
    AnsiString deep("EBF1\0\0\0\1\0", 9); // plain object, no names, one property named ""
    for (int i = 0; i < 200; ++i)
        deep += AnsiString("\5\1", 2); // a list of one element
    deep += AnsiString("\0\0\0", 3);
    EXPECT_THROW(ObjectBinaryToText(deep, "deep"), EReadError);
    // Every single byte changed: refused or read, never a crash.
    for (size_t i = 4; i < bin.size(); ++i) {
        AnsiString bad = bin;
        bad[i] = static_cast<char>(bad[i] ^ 0x5A);
        try {
            ObjectBinaryToText(bad, "flip");
        } catch (const EReadError &) {
        }
    }
}

TEST_F(FormTextTest, LoadedRunsOnEveryComponentAfterTheWholeRead) {
    TTestForm form(nullptr);
    ReadComponentText(&form, SampleText, "sample.form");
    EXPECT_EQ(Log(), (std::vector<std::string>{"Loaded Form1", "Loaded Box1", "Loaded Inner", "Loaded Box2"}));
    EXPECT_EQ(form.Box1->BuddyAtLoaded, "Box2");
    for (TComponent *c : {static_cast<TComponent *>(&form), form.FindComponent("Inner")})
        EXPECT_FALSE(c->ComponentState().Contains(csLoading) || c->ComponentState().Contains(csReading));
}

TEST_F(FormTextTest, UnknownPropertyWithoutHookNamesSourceLineClassAndProperty) {
    const char *text = "object Form1: TTestForm\n"
                       "  object Box1: TTestBox\n"
                       "    Width = 5\n"
                       "    Colour = 3\n"
                       "  end\n"
                       "end\n";
    TTestForm form(nullptr);
    try {
        ReadComponentText(&form, text, "main.form");
        FAIL() << "unknown property accepted";
    } catch (const EReadError &e) {
        EXPECT_EQ(e.Message(),
                  "main.form(4): Error reading Box1.Colour: Property Colour does not exist in class TTestBox");
    }
    EXPECT_EQ(form.FindComponent("Box1"), nullptr) << "the half-read component is gone";
    EXPECT_EQ(Log(), (std::vector<std::string>{"~Box1"})) << "Loaded is not called after a failed read";
}

TEST_F(FormTextTest, UnknownPropertyReachesTheHookWhichMapsOrDrops) {
    const char *text = "object Form1: TTestForm\n"
                       "  OldWidth = 77\n"
                       "  Obsolete = [a, b]\n"
                       "  Font.Colour = 3\n"
                       "end\n";
    std::vector<std::string> seen;
    auto hook = [&](TReader *Reader, TPersistent *Instance, AnsiString &Name, bool &Skip) {
        seen.push_back(Name + " in " + Instance->ClassName() + " from " + Reader->SourceName());
        if (Name == "OldWidth")
            Name = "Width";
        else
            Skip = true;
    };
    TTestForm form(nullptr);
    ReadComponentText(&form, text, "old.form", hook);
    EXPECT_EQ(form.Width(), 77);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"OldWidth in TTestForm from old.form", "Obsolete in TTestForm from old.form",
                                        "Font.Colour in TTestForm from old.form"}));

    // A hook that neither maps nor drops leaves the error standing.
    TTestForm again(nullptr);
    auto silent = [](TReader *, TPersistent *, AnsiString &, bool &) {};
    EXPECT_THROW(ReadComponentText(&again, text, "old.form", silent), EReadError);
}

TEST_F(FormTextTest, ValueSyntaxVariants) {
    const char *text = "object Form1: TTestForm\r\n"
                       "  Width = $1F4\r\n"
                       "  Tag = -12\r\n"
                       "  Caption = 'one ' +\r\n"
                       "    'two'#9'three'#$41\r\n"
                       "  Ratio = 2\r\n"
                       "  Accel = #65\r\n"
                       "  Font.Style = []\r\n"
                       "  Align = BATOP\r\n"
                       "  Visible = false\r\n"
                       "  Columns = <>\r\n"
                       "  object TTestBox [0]\r\n"
                       "    Ratio = 1.25E2\r\n"
                       "  end\r\n"
                       "end\r\n";
    TTestForm form(nullptr);
    ReadComponentText(&form, text, "syntax.form");
    EXPECT_EQ(form.Width(), 500);
    EXPECT_EQ(form.Tag(), -12);
    EXPECT_EQ(form.Caption(), "one two\tthreeA");
    EXPECT_DOUBLE_EQ(form.Ratio(), 2.0);
    EXPECT_EQ(form.Accel(), 'A');
    EXPECT_EQ(form.Align(), baTop);
    EXPECT_FALSE(form.Visible());
    ASSERT_EQ(form.ComponentCount(), 1);
    EXPECT_EQ(form.Components(0)->Name(), "");
    EXPECT_DOUBLE_EQ(static_cast<TTestBox *>(form.Components(0))->Ratio(), 125.0);
}

// Hex numbers are 64-bit patterns; negating the lowest one used to overflow.
TEST_F(FormTextTest, HexNumbersAreBitPatterns) {
    struct Case {
        const char *value;
        intptr_t tag;
    } cases[] = {
        {"-$8000000000000000", INT64_MIN},
        {"$8000000000000000", INT64_MIN},
        {"$FFFFFFFFFFFFFFFF", -1},
        {"-$FFFFFFFFFFFFFFFF", 1},
        {"-$1", -1},
        {"$7FFFFFFFFFFFFFFF", INT64_MAX},
    };
    for (const Case &c : cases) {
        TTestForm form(nullptr);
        ReadComponentText(&form, AnsiString("object F: TTestForm\n  Tag = ") + c.value + "\nend\n", "hex.form");
        EXPECT_EQ(form.Tag(), c.tag) << c.value;
    }
}

TEST_F(FormTextTest, InheritedAndInlineObjects) {
    TTestForm form(nullptr);
    auto *box = new TTestBox(&form);
    box->SetName("Box1");
    const char *text = "inherited Form1: TTestForm\n"
                       "  inherited Box1: TTestBox\n"
                       "    Width = 9\n"
                       "  end\n"
                       "  inline Frame1: TTestBox\n"
                       "    Width = 3\n"
                       "  end\n"
                       "end\n";
    ReadComponentText(&form, text, "inherited.form");
    EXPECT_EQ(form.ComponentCount(), 2);
    EXPECT_EQ(box->Width(), 9);
    TComponent *frame = form.FindComponent("Frame1");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->ComponentState().Contains(csInline));
    EXPECT_NE(WriteComponentText(&form).find("  inline Frame1: TTestBox\n    Width = 3\n  end\n"), AnsiString::npos);

    const char *missing = "object Form1: TTestForm\n  inherited Nope: TTestBox\n  end\nend\n";
    EXPECT_THROW(ReadComponentText(&form, missing, "m.form"), EReadError);
}

TEST_F(FormTextTest, MalformedTextIsRefusedWithItsLine) {
    struct Case {
        const char *text;
        const char *message;
    } cases[] = {
        {"object F: TTestForm\n  Caption = 'open\nend\n", "bad.form(2): Unterminated string"},
        {"object F: TTestForm\n  Width = 1\n", "bad.form(3): end expected"},
        {"object F: TTestForm\n  Data = {ABC}\nend\n", "bad.form(2): Invalid binary value"},
        {"object F: TTestForm\n  Data = {GG}\nend\n", "bad.form(2): Invalid binary value"},
        {"object F: TTestForm\n  Width = 99999999999999999999\nend\n", "bad.form(2): Invalid number"},
        {"object F: TTestForm\n  Caption = #70000\nend\n", "bad.form(2): Invalid character code"},
        {"object F: TTestForm\n  Width 5\nend\n", "bad.form(2): '=' expected"},
        {"object F: TTestForm\nend\nend\n", "bad.form(3): Text after the last end"},
        {"thing F: TTestForm\nend\n", "bad.form(1): object expected"},
        {"object F: TTestForm\n  Width = 'wide'\nend\n", "bad.form(2): Error reading F.Width: Invalid property value"},
        {"object F: TTestForm\n  Align = alClient\nend\n",
         "bad.form(2): Error reading F.Align: Invalid property value"},
        {"object F: TTestForm\n  Font.Style = [fsHeavy]\nend\n",
         "bad.form(2): Error reading F.Font.Style: Invalid property value"},
        {"object F: TTestForm\n  ReadOnlyCount = 3\nend\n",
         "bad.form(2): Error reading F.ReadOnlyCount: Property ReadOnlyCount is read-only"},
        {"object F: TTestForm\n  object B: TNoSuchBox\n  end\nend\n",
         "bad.form(2): Error reading B: Class TNoSuchBox not found"},
        {"object F: TTestForm\n  object 1B: TTestBox\n  end\nend\n", "bad.form(2): Name expected"},
        {"object F: TTestForm\n  Buddy = Nobody\nend\n",
         "bad.form(2): Error reading F.Buddy: Component Nobody not found"},
        {"object F: TTestForm\n  OnClick = Missing\nend\n",
         "bad.form(2): Error reading F.OnClick: Method Missing not found"},
        {"object F: TTestForm\n  Numbers = (1 'x')\nend\n",
         "bad.form(2): Error reading F.Numbers: Expected an integer, found a string"},
        {"object F: TTestForm\n  object A: TTestBox\n  end\n  object a: TTestBox\n  end\nend\n",
         "bad.form(4): Error reading a: A component named a already exists"},
    };
    for (const Case &c : cases) {
        TTestForm form(nullptr);
        try {
            ReadComponentText(&form, c.text, "bad.form");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const EReadError &e) {
            EXPECT_EQ(e.Message(), c.message) << c.text;
        }
    }
}

TEST_F(FormTextTest, DeepNestingIsRefusedNotCrashed) {
    AnsiString deep = "object F: TTestForm\n  Numbers = " + AnsiString(10000, '(') + AnsiString(10000, ')') + "\nend\n";
    TTestForm form(nullptr);
    EXPECT_THROW(ReadComponentText(&form, deep, "deep.form"), EReadError);
    AnsiString objects;
    for (int i = 0; i < 200; ++i)
        objects += "object A: TTestBox\n";
    EXPECT_THROW(ReadComponentText(&form, objects, "deep.form"), EReadError);
}

// Every cut-off and bit-flipped copy of a good form gives a form or our Exception, never a crash.
TEST_F(FormTextTest, DamagedCopiesFailCleanly) {
    const AnsiString good = SampleText;
    auto attempt = [](const AnsiString &text, const std::string &what) {
        TTestForm form(nullptr);
        try {
            ReadComponentText(&form, text, "damaged.form");
        } catch (const Exception &) {
        } catch (const std::exception &e) {
            ADD_FAILURE() << what << ": " << e.what();
        }
    };
    for (size_t cut = 0; cut < good.size(); ++cut)
        attempt(good.substr(0, cut), "cut at " + std::to_string(cut));
    for (size_t pos = 0; pos < good.size(); ++pos)
        for (int bit : {0, 3, 5, 7}) {
            AnsiString damaged = good;
            damaged[pos] = static_cast<char>(damaged[pos] ^ (1 << bit));
            attempt(damaged, "bit " + std::to_string(bit) + " at " + std::to_string(pos));
        }
}

// A component whose defined property carries a value of every kind the filers offer.
class TMixedBox : public TTestBox {
  public:
    using TTestBox::TTestBox;
    char Byte = '\xE9';
    bool Flag = true;
    double Real = 2.5;
    AnsiString Text = "s'";
    AnsiString Ident = "idX";
    WideString Wide = u"\u03a9";
    int64_t Big = int64_t{1} << 40;
    std::vector<int> Inner{4, 5};

    void DefineProperties(TFiler *Filer) override {
        TTestBox::DefineProperties(Filer);
        Filer->DefineProperty(
            "Mixed",
            [this](TReader *R) {
                R->ReadListBegin();
                Byte = R->ReadChar();
                Flag = R->ReadBoolean();
                Real = R->ReadFloat();
                Text = R->ReadString();
                Ident = R->ReadIdent();
                Wide = R->ReadWideString();
                Big = R->ReadInt64();
                Inner.clear();
                R->ReadListBegin();
                while (!R->EndOfList())
                    Inner.push_back(R->ReadInteger());
                R->ReadListEnd();
                R->ReadListEnd();
            },
            [this](TWriter *W) {
                W->WriteListBegin();
                W->WriteChar(Byte);
                W->WriteBoolean(Flag);
                W->WriteFloat(Real);
                W->WriteString(Text);
                W->WriteIdent(Ident);
                W->WriteWideString(Wide);
                W->WriteInteger(Big);
                W->WriteListBegin();
                for (int i : Inner)
                    W->WriteInteger(i);
                W->WriteListEnd();
                W->WriteListEnd();
            },
            true);
    }
};

TEST_F(FormTextTest, DefinedPropertiesCarryEveryValueKind) {
    TMixedBox box(nullptr);
    box.SetName("Mixed1");
    box.SetAccel('\xFC');
    AnsiString text = WriteComponentText(&box);
    EXPECT_EQ(text, "object Mixed1: TTestBox\n"
                    "  Accel = '\xC3\xBC'\n"
                    "  Mixed = (\n"
                    "    '\xC3\xA9'\n"
                    "    True\n"
                    "    2.5\n"
                    "    's'''\n"
                    "    idX\n"
                    "    '\xCE\xA9'\n"
                    "    1099511627776\n"
                    "    (\n"
                    "      4\n"
                    "      5))\n"
                    "end\n");

    TMixedBox copy(nullptr);
    copy.Byte = 0;
    copy.Flag = false;
    copy.Inner.clear();
    ReadComponentText(&copy, text, "mixed.form");
    EXPECT_EQ(copy.Accel(), '\xFC');
    EXPECT_EQ(copy.Byte, '\xE9');
    EXPECT_TRUE(copy.Flag);
    EXPECT_EQ(copy.Inner, (std::vector<int>{4, 5}));
    EXPECT_EQ(WriteComponentText(&copy), text);

    // ReadInteger refuses what an int cannot hold, and says where.
    AnsiString tooBig = "object M: TTestBox\n  Numbers = (\n    1099511627776)\nend\n";
    try {
        ReadComponentText(&copy, tooBig, "big.form");
        FAIL();
    } catch (const EReadError &e) {
        EXPECT_EQ(e.Message(), "big.form(2): Error reading M.Numbers: Integer out of range");
    }
}

TEST_F(FormTextTest, ClassRegistry) {
    EXPECT_EQ(GetClass("ttestbox"), &TTestBox::StaticClass);
    EXPECT_EQ(FindClass("TTestForm"), &TTestForm::StaticClass);
    EXPECT_NO_THROW(RegisterClass(&TTestBox::StaticClass));
    static const TMetaClass impostor{"TTestBox", &TComponent::StaticClass, nullptr, ComponentFactory<TComponent>};
    try {
        RegisterClass(&impostor);
        FAIL();
    } catch (const EStreamError &e) {
        EXPECT_EQ(e.Message(), "A class named TTestBox already exists");
    }
    EXPECT_EQ(GetClass("TNoSuchClass"), nullptr);
    try {
        FindClass("TNoSuchClass");
        FAIL();
    } catch (const EClassNotFound &e) {
        EXPECT_EQ(e.Message(), "Class TNoSuchClass not found");
    }
}

TEST_F(FormTextTest, SecondFormUnderTheSameOwnerGetsAUniqueName) {
    TComponent application(nullptr);
    auto *first = new TTestForm(&application);
    ReadComponentText(first, "object winMain: TTestForm\nend\n", "a.form");
    auto *second = new TTestForm(&application);
    ReadComponentText(second, "object winMain: TTestForm\nend\n", "a.form");
    EXPECT_EQ(first->Name(), "winMain");
    EXPECT_EQ(second->Name(), "winMain_1");
}

} // namespace
