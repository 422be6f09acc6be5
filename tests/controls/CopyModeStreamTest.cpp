// MirageMode in form files: a value beyond the fifteen names, which code may set, is written as
// a number and read back the same in both encodings; other enumerations stay names only.

#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Forms.h>
#include <mirage/streaming/Streaming.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace Rtl;
using namespace MiraCtrl;

namespace {

TMirageCopyMode ModeOf(TComponent& C) {
    if (auto* L = dynamic_cast<TMirageLabel*>(&C))
        return L->MirageMode();
    if (auto* S = dynamic_cast<TMiraSpeedBtn*>(&C))
        return S->MirageMode();
    return dynamic_cast<TMirageButton&>(C).MirageMode();
}

std::uint32_t RopCodeOf(TComponent& C) {
    if (auto* L = dynamic_cast<TMirageLabel*>(&C))
        return L->RopCode();
    if (auto* S = dynamic_cast<TMiraSpeedBtn*>(&C))
        return S->RopCode();
    return dynamic_cast<TMirageButton&>(C).RopCode();
}

const char* const Names[] = {"Label", "Speed", "Button"};

// A form with one control of each class, each with Mode.
std::unique_ptr<TForm> MakeForm(std::uint8_t Mode) {
    auto F = std::make_unique<TForm>(nullptr);
    F->SetName("F");
    auto* L = new TMirageLabel(F.get());
    auto* S = new TMiraSpeedBtn(F.get());
    auto* B = new TMirageButton(F.get());
    TControl* Controls[] = {L, S, B};
    for (int I = 0; I < 3; ++I) {
        Controls[I]->SetName(Names[I]);
        Controls[I]->SetParent(F.get());
    }
    L->SetMirageMode(TMirageCopyMode(Mode));
    S->SetMirageMode(TMirageCopyMode(Mode));
    B->SetMirageMode(TMirageCopyMode(Mode));
    return F;
}

int Count(const std::string& Text, const std::string& What) {
    int N = 0;
    for (std::size_t At = Text.find(What); At != std::string::npos; At = Text.find(What, At + 1))
        ++N;
    return N;
}

} // namespace

TEST(MirageModeStreaming, AValueBeyondTheNamesReadsBackAsItWasWritten) {
    RegisterClasses();
    const struct {
        std::uint8_t Mode;
        const char* Written;
    } Cases[] = {{200, "MirageMode = 200"},
                 {15, "MirageMode = 15"},
                 {255, "MirageMode = 255"},
                 {9, "MirageMode = SrcAnd"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(int(C.Mode));
        auto Original = MakeForm(C.Mode);
        const std::string Text = WriteFormText(*Original);
        EXPECT_EQ(Count(Text, C.Written), 3) << Text;
        const std::vector<std::uint8_t> Binary = WriteFormBinary(*Original);
        for (TFormEncoding Encoding : {TFormEncoding::Text, TFormEncoding::Binary}) {
            SCOPED_TRACE(Encoding == TFormEncoding::Text ? "text" : "binary");
            // Read into fresh controls of their default modes: the stored value goes through the
            // setter, so a value beyond the names keeps the code the control had.
            std::unique_ptr<TComponent> Read(Encoding == TFormEncoding::Text
                                                 ? ReadFormFromString(Text)
                                                 : ReadFormFromBytes(Binary));
            ASSERT_NE(Read, nullptr);
            for (const char* Name : Names) {
                TComponent* Got = Read->FindComponent(Name);
                ASSERT_NE(Got, nullptr) << Name;
                EXPECT_EQ(std::uint8_t(ModeOf(*Got)), C.Mode) << Name;
                TComponent* Was = Original->FindComponent(Name);
                EXPECT_EQ(RopCodeOf(*Got), RopCodeOf(*Was)) << Name;
            }
            EXPECT_EQ(WriteFormText(*Read), Text);
        }
    }
}

// Only what a byte can hold is taken, and only for MirageMode: another enumeration still wants
// one of its names.
TEST(MirageModeStreaming, NumbersOutsideAByteAndNumbersForOtherEnumerationsAreRefused) {
    RegisterClasses();
    const struct {
        const char* Object;
        const char* Wanted;
    } Cases[] = {
        {"object B: TMirageButton\n    MirageMode = 256\n  end", "out of range"},
        {"object B: TMirageButton\n    MirageMode = -1\n  end", "out of range"},
        {"object L: TMirageLabel\n    Alignment = 1\n  end", "TAlignment"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Object);
        const std::string Text = std::string("object F: TForm\n  ") + C.Object + "\nend\n";
        try {
            std::unique_ptr<TComponent> Read(ReadFormFromString(Text));
            ADD_FAILURE() << "read without complaint";
        } catch (const EReadError& E) {
            EXPECT_NE(std::string(E.what()).find(C.Wanted), std::string::npos) << E.what();
        }
    }
}
