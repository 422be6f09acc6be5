// Forms as the library writes them, one for each class of the runtime and one of the package's
// controls: each is read and saved back byte for byte, in the text encoding and in the binary
// one. And the library's rule for strings on every class: an empty one is left out, unless a
// new object would not have it empty.

#include "TestSupport.h"
#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Forms.h>
#include <mirage/core/Timer.h>
#include <mirage/stdctrls/Edit.h>
#include <mirage/stdctrls/Image.h>
#include <mirage/stdctrls/Label.h>
#include <mirage/stdctrls/Panel.h>
#include <mirage/stdctrls/Shape.h>
#include <mirage/stdctrls/SpeedButton.h>
#include <mirage/streaming/Streaming.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Rtl;

namespace {

// Each call registers the package's classes again before handing out the options, so a caller that
// reads with them has the classes at hand. The resolver answers whatever name it is asked for with
// a handler that does nothing, which lets a form with event lines be read without real methods
// behind them.
TFormReadOptions Options() {
    MiraCtrl::RegisterClasses();
    TFormReadOptions O;
    O.ResolveHandler = [](const std::string&) -> THandler {
        return [](TObject*, const TEventArgs&) {};
    };
    return O;
}

// The bytes are copied one to one into the string, so line ends and eight-bit characters reach the
// comparison as the file holds them.
std::string ReadText(const std::string& Path) {
    const std::vector<std::uint8_t> B = ReadFileBytes(Path);
    return std::string(B.begin(), B.end());
}

class LibraryForms : public testing::TestWithParam<const char*> {};

TEST_P(LibraryForms, ReadAndSavedBackUnchangedInBothEncodings) {
    const std::string Text =
        ReadText(MirageTest::SourcePath(std::string("tests/data/library-forms/") + GetParam()));
    auto FromText = ReadFormFromString(Text, Options());
    EXPECT_EQ(WriteFormText(*FromText), Text);

    // The expected binary is made from the same text by the converter, so this half compares the
    // form writer with ObjectTextToBinary and needs no stored binary file.
    const std::vector<std::uint8_t> Binary = ObjectTextToBinary(Text);
    auto FromBinary = ReadFormFromBytes(Binary, Options());
    EXPECT_EQ(WriteFormBinary(*FromBinary), Binary);
}

INSTANTIATE_TEST_SUITE_P(OneForEachClass, LibraryForms,
                         testing::Values("form.dfm", "label.dfm", "panel.dfm", "shape.dfm",
                                         "image.dfm", "speedbutton.dfm", "edit.dfm", "timer.dfm",
                                         "package.dfm", "cleared.dfm"),
                         [](const testing::TestParamInfo<const char*>& Info) {
                             // The name is cut at the first dot, as a test name may hold just
                             // letters, digits and underscores: "speedbutton.dfm" gives
                             // "speedbutton".
                             std::string Name = Info.param;
                             return Name.substr(0, Name.find('.'));
                         });

// The string properties of an object and of its sub-objects ("Font.Name"), a component's name
// (its object header) left out.
struct TStringProperty {
    std::string Path;
    // The object that has the property itself, which for "Font.Name" is the font and not the
    // component. It is borrowed, so an entry is good only while that object lives.
    TObject* Holder = nullptr;
    const TPropInfo* Prop = nullptr;
};

// Walks into sub-objects by calling itself with a longer prefix: "Font" makes the prefix "Font.",
// under which "Name" becomes "Font.Name". The component's own name is skipped only while the
// prefix is empty, so a font's name stays in the list. A sub-object that is null is passed over.
void StringProperties(TObject& Object, const std::string& Prefix,
                      std::vector<TStringProperty>& Out) {
    for (const TPropInfo* P : Object.ClassInfo().AllProperties()) {
        if (P->Kind == TPropKind::Class && P->GetObject) {
            if (TPersistent* Sub = P->GetObject(Object))
                StringProperties(*Sub, Prefix + P->Name + ".", Out);
        } else if (P->Kind == TPropKind::String && P->GetStr && P->SetStr &&
                   !(Prefix.empty() && SameText(P->Name, "Name"))) {
            Out.push_back({Prefix + P->Name, &Object, P});
        }
    }
}

// Walks the object afresh and compares whole paths. An unknown path is recorded as a failure and
// gives "?", which cannot pass for the empty string the callers expect.
std::string StringValue(TObject& Object, const std::string& Path) {
    std::vector<TStringProperty> All;
    StringProperties(Object, "", All);
    for (const TStringProperty& S : All)
        if (S.Path == Path)
            return S.Prop->GetStr(*S.Holder);
    ADD_FAILURE() << "no property " << Path;
    return "?";
}

TEST(LibraryStrings, AnEmptyStringIsLeftOutUnlessANewObjectHasItFilledAndReadsBackEmpty) {
    // Called for the registration alone; the options it returns are dropped.
    Options();
    const TClassInfo* Classes[] = {&TForm::StaticClassInfo(),
                                   &TLabel::StaticClassInfo(),
                                   &TPanel::StaticClassInfo(),
                                   &TShape::StaticClassInfo(),
                                   &TImage::StaticClassInfo(),
                                   &TSpeedButton::StaticClassInfo(),
                                   &TTimer::StaticClassInfo(),
                                   &TEdit::StaticClassInfo(),
                                   &MiraCtrl::TMirageLabel::StaticClassInfo(),
                                   &MiraCtrl::TMirageButton::StaticClassInfo(),
                                   &MiraCtrl::TMiraSpeedBtn::StaticClassInfo()};
    for (const TClassInfo* Class : Classes) {
        // What a new, unnamed one holds: what a read that finds no line leaves.
        std::unique_ptr<TComponent> Fresh(Class->Factory(nullptr));
        // These entries point into Fresh, which therefore has to outlive the loop over them.
        std::vector<TStringProperty> FreshStrings;
        StringProperties(*Fresh, "", FreshStrings);
        for (const TStringProperty& Fs : FreshStrings) {
            const std::string Where = Class->Name + "." + Fs.Path;
            // If a new object has the string filled, leaving out an empty one would bring the
            // filled value back on reading, so the line must then be written.
            const bool FilledWhenNew = !Fs.Prop->GetStr(*Fs.Holder).empty();
            // Named as the designer names it, which gives a caption its name.
            const bool IsForm = Class->InheritsFrom(TCustomForm::StaticClassInfo());
            // A form is its own root. Another class gets a plain form around it, which owns the
            // probe and frees it.
            std::unique_ptr<TComponent> Root(IsForm ? Class->Factory(nullptr) : new TForm(nullptr));
            Root->SetName("Form1");
            TComponent* C = Root.get();
            if (!IsForm) {
                C = Class->Factory(Root.get());
                C->SetName("Probe1");
                C->SetParentComponent(Root.get());
            }
            // The list is built again for this object, since Fs.Holder belongs to Fresh. Setting
            // the string through it would leave the probe unchanged.
            std::vector<TStringProperty> Strings;
            StringProperties(*C, "", Strings);
            for (const TStringProperty& S : Strings)
                if (S.Path == Fs.Path)
                    S.Prop->SetStr(*S.Holder, "");
            ASSERT_EQ(StringValue(*C, Fs.Path), "") << Where;

            const std::string Text = WriteFormText(*Root);
            // The two leading spaces fit a property of the root and the deeper indent of a probe
            // alike, and they keep "Name" from matching inside "Font.Name".
            const bool Written = Text.find("  " + Fs.Path + " = ''\n") != std::string::npos;
            EXPECT_EQ(Written, FilledWhenNew) << Where << "\n" << Text;

            const std::vector<std::uint8_t> Binary = WriteFormBinary(*Root);
            EXPECT_EQ(ObjectBinaryToText(Binary), Text) << Where;
            // Both reads are done before the first pass, and the list keeps the two forms alive
            // until the loop ends.
            for (auto& Read :
                 {ReadFormFromString(Text, Options()), ReadFormFromBytes(Binary, Options())}) {
                TComponent* Back = IsForm ? Read.get() : Read->FindComponent("Probe1");
                ASSERT_NE(Back, nullptr) << Where;
                EXPECT_EQ(StringValue(*Back, Fs.Path), "") << Where << ", read back";
            }
        }
    }
}

} // namespace
