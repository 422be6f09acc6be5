// The designer never loses a form through a failure: an undo, a redo or a save that cannot be
// carried out leaves the form, the file and the undo steps as they were, and says why.

#include <design/DesignHost.h>
#include <design/Designer.h>

#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Clipboard.h>
#include <mirage/display/EventScript.h>
#include <mirage/display/HeadlessBackend.h>
#include <mirage/packages/Palette.h>
#include <mirage/stdctrls/Panel.h>
#include <mirage/streaming/Streaming.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Rtl;
using namespace MirageDesign;

namespace {

// A file name of the test running, so that tests run side by side write files of their own.
std::string PerTest(const std::string& Head, const std::string& Tail) {
    return Head + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + Tail;
}

// A control the designer takes any Level for, while a read refuses a Level over 10: a state the
// designer holds but its own reader refuses. Its Ratio, set to infinity in code, is a state the
// writer refuses.
class TRecoveryProbe : public TGraphicControl {
    RTL_DECLARE_CLASS(TRecoveryProbe)
public:
    explicit TRecoveryProbe(TComponent* AOwner) : TGraphicControl(AOwner) {
        SetBounds(0, 0, 40, 20);
    }
    int Level = 0;
    double Ratio = 0;
    // What the next reads of a Level do (true: refuse it), one each; then they take it.
    static inline std::vector<bool> Reads;
};

const TClassInfo& TRecoveryProbe::StaticClassInfo() {
    static const TClassInfo Info = [] {
        TClassBuilder<TRecoveryProbe> B("TRecoveryProbe", &TGraphicControl::StaticClassInfo());
        B.Factory().Int(
            "Level", [](const TRecoveryProbe& P) { return P.Level; },
            [](TRecoveryProbe& P, std::int64_t V) {
                if (P.HasState(csReading)) {
                    if (V > 10)
                        throw EConvertError("a Level over 10 does not read");
                    const bool Refuse = !Reads.empty() && Reads.front();
                    if (!Reads.empty())
                        Reads.erase(Reads.begin());
                    if (Refuse)
                        throw EConvertError("not this time");
                }
                P.Level = int(V);
                // A side effect that the writer refuses.
                if (V == 99)
                    P.Ratio = std::numeric_limits<double>::infinity();
            },
            0);
        TPropInfo Ratio;
        Ratio.Name = "Ratio";
        Ratio.Kind = TPropKind::Float;
        Ratio.GetFloat = [](const TObject& O) {
            return static_cast<const TRecoveryProbe&>(O).Ratio;
        };
        Ratio.SetFloat = [](TObject& O, double V) { static_cast<TRecoveryProbe&>(O).Ratio = V; };
        Ratio.Stored = [](const TObject& O) {
            return static_cast<const TRecoveryProbe&>(O).Ratio != 0;
        };
        B.Property(std::move(Ratio));
        return B.Build();
    }();
    return Info;
}

std::string FileText(const std::string& Path) {
    const std::vector<std::uint8_t> Bytes = ReadFileBytes(Path);
    return std::string(Bytes.begin(), Bytes.end());
}

class DesignerRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        MiraCtrl::RegisterClasses();
        RegisterStandardComponents();
        RegisterClass(TRecoveryProbe::StaticClassInfo());
        Path = MirageTest::OutputPath(PerTest("designer-recovery", ".dfm"));
        D = TDesigner::New(Path);
        D->Form().SetCaption("Kept");
        D->Save();
    }
    void TearDown() override {
        TRecoveryProbe::Reads.clear();
        UnregisterClass(TRecoveryProbe::StaticClassInfo());
    }

    TRecoveryProbe& PlaceProbe(int X, int Y) {
        return static_cast<TRecoveryProbe&>(
            D->Place(TRecoveryProbe::StaticClassInfo(), D->Form(), Rect(X, Y, X, Y)));
    }
    // The form's text; a form the writer refuses is told by the writer's message.
    std::string Text() {
        try {
            return WriteFormText(D->Form());
        } catch (const EWriteError& E) {
            return std::string("refused: ") + E.what();
        }
    }
    std::vector<std::string> SelectedNames() {
        std::vector<std::string> Names;
        for (TControl* C : D->Selection())
            Names.push_back(C->Name());
        return Names;
    }
    // Runs Step, which must refuse with a message that contains Says (and, unless InFile,
    // does not name the file): the form, the selection (the very objects) and what can be
    // undone and redone stay as they were.
    void ExpectRefusedKeepingAll(const char* What, const std::function<void()>& Step,
                                 const std::string& Says, bool InFile = false) {
        const std::string Before = Text();
        const std::vector<TControl*> Selected = D->Selection();
        const int Components = D->Form().ComponentCount();
        const bool Undo = D->CanUndo(), Redo = D->CanRedo(), Modified = D->Modified();
        try {
            Step();
            ADD_FAILURE() << What << " was carried out";
        } catch (const Exception& E) {
            EXPECT_NE(std::string(E.what()).find(Says), std::string::npos)
                << What << ": " << E.what();
            if (!InFile) {
                EXPECT_EQ(std::string(E.what()).find(Path), std::string::npos)
                    << What << ": no place in the file for what is not in it: " << E.what();
            }
        }
        EXPECT_EQ(Text(), Before) << What;
        EXPECT_EQ(D->Selection(), Selected) << What;
        EXPECT_EQ(D->Form().ComponentCount(), Components) << What;
        EXPECT_EQ(D->CanUndo(), Undo) << What;
        EXPECT_EQ(D->CanRedo(), Redo) << What;
        EXPECT_EQ(D->Modified(), Modified) << What;
    }

    TMemoryClipboard Board;
    TClipboardInUse UseBoard{&Board};
    std::string Path;
    std::unique_ptr<TDesigner> D;
};

TEST_F(DesignerRecoveryTest, AnUndoOrRedoThatCannotBeReadLeavesEverythingAsItWas) {
    PlaceProbe(8, 8);
    D->Place(TPanel::StaticClassInfo(), D->Form(), Rect(80, 8, 160, 80));
    D->Select(dynamic_cast<TControl*>(D->Form().FindComponent("RecoveryProbe1")));

    // A redo to a state the reader refuses.
    D->SetProperty("Level", "3");
    D->SetProperty("Level", "40");
    D->Undo();
    EXPECT_NE(Text().find("Level = 3"), std::string::npos) << Text();
    ExpectRefusedKeepingAll(
        "redo", [&] { D->Redo(); }, "redo: ");
    ExpectRefusedKeepingAll(
        "redo again", [&] { D->Redo(); }, "Level over 10");

    // An undo to one.
    D->SetProperty("Level", "50");
    D->MoveSelection(8, 0);
    ExpectRefusedKeepingAll(
        "undo", [&] { D->Undo(); }, "undo: ");

    // The form kept its own properties and its components: once it reads, it is saved whole.
    D->SetProperty("Level", "5");
    D->Save();
    const std::string Saved = FileText(Path);
    EXPECT_EQ(Saved, Text());
    EXPECT_NE(Saved.find("Caption = 'Kept'"), std::string::npos) << Saved;
    EXPECT_NE(Saved.find("object Panel1: TPanel"), std::string::npos) << Saved;
    EXPECT_NE(Saved.find("Left = 16"), std::string::npos) << Saved;
}

TEST_F(DesignerRecoveryTest, AStateTheWriterRefusesIsNoUndoStepAndNoSave) {
    TRecoveryProbe& P = PlaceProbe(8, 8);
    D->SetProperty("Level", "2");
    const std::string Saved = FileText(Path);
    // Made in code: the writer cannot write it as text.
    P.Ratio = std::numeric_limits<double>::infinity();
    ExpectRefusedKeepingAll(
        "undo", [&] { D->Undo(); }, "undo: ");
    ExpectRefusedKeepingAll(
        "save", [&] { D->Save(); }, "not finite", true);
    EXPECT_EQ(FileText(Path), Saved) << "the file is left alone";
    EXPECT_TRUE(D->Modified());
    P.Ratio = 0.5;
    // An edit that makes a form the writer refuses is taken back.
    try {
        D->SetProperty("Level", "99");
        ADD_FAILURE() << "a ratio of infinity was taken";
    } catch (const EWriteError& E) {
        EXPECT_NE(std::string(E.what()).find("not finite"), std::string::npos) << E.what();
    }
    auto* Back = dynamic_cast<TRecoveryProbe*>(D->Form().FindComponent("RecoveryProbe1"));
    ASSERT_NE(Back, nullptr);
    EXPECT_EQ(Back->Level, 2);
    EXPECT_EQ(Back->Ratio, 0.5);
    D->Save();
    EXPECT_NE(FileText(Path).find("Ratio = 0.5"), std::string::npos);
    EXPECT_FALSE(D->Modified());
}

TEST_F(DesignerRecoveryTest, SaveNeverWritesWhatDoesNotReadBack) {
    PlaceProbe(8, 8);
    D->SetProperty("Level", "11");
    const std::string Before = FileText(Path);
    ExpectRefusedKeepingAll(
        "save", [&] { D->Save(); }, "Level over 10", true);
    EXPECT_EQ(FileText(Path), Before);
    const std::string Copy = MirageTest::OutputPath(PerTest("designer-recovery", "-copy.dfm"));
    std::remove(Copy.c_str());
    EXPECT_THROW(D->SaveCopy(Copy), EWriteError);
    EXPECT_FALSE(std::filesystem::exists(Copy));

    // What reads is saved and opens as it was.
    D->SetProperty("Level", "10");
    D->Save();
    EXPECT_FALSE(D->Modified());
    auto Again = TDesigner::Open(Path);
    EXPECT_EQ(WriteFormText(Again->Form()), Text());
}

// In the host: Ctrl+Z to a state that does not read tells why at the script's line and keeps the
// form; Ctrl+S of a form that does not read back says so and leaves the file, and the title
// keeps its mark.
TEST_F(DesignerRecoveryTest, TheHostTellsAFailedUndoAndAFailedSaveAndKeepsFormAndFile) {
    PlaceProbe(8, 8);
    D->SetProperty("Level", "40");
    D->MoveSelection(8, 8);
    const std::string Before = Text();
    const std::string Saved = FileText(Path);
    TDesignHost Host(std::move(D));
    THeadlessBackend Backend(Host.Window());
    auto Play = [&](const std::string& Script) {
        TScriptHost S = Host.ScriptHost();
        RunEventScript(Backend, ParseEventScript(Script, "design.txt", S.VerbNames()), &S);
    };
    try {
        Play("paint\nkey ctrl+z\n");
        ADD_FAILURE() << "undone";
    } catch (const EParserError& E) {
        EXPECT_EQ(std::string(E.what()).rfind("design.txt:2:1: undo: ", 0), 0u) << E.what();
    }
    EXPECT_EQ(WriteFormText(Host.Designer().Form()), Before);
    Play("key ctrl+s\n");
    EXPECT_NE(Host.Status().find("not saved"), std::string::npos) << Host.Status();
    EXPECT_NE(Host.Status().find("Level over 10"), std::string::npos) << Host.Status();
    EXPECT_EQ(FileText(Path), Saved);
    EXPECT_NE(Host.Window().Caption().find(" *"), std::string::npos) << Host.Window().Caption();
}

// A step that reads once and is refused the next time: the form as it was is read back instead;
// when that is refused too, the form has lost what it had, and nothing saves it until an undo or
// a redo brings back a form taken before.
TEST_F(DesignerRecoveryTest, AFormThatCouldNotBePutBackIsNeverSaved) {
    PlaceProbe(8, 8);
    D->SetProperty("Level", "1");
    const std::string Placed = Text();
    D->MoveSelection(8, 0);
    D->Save();
    const std::string Saved = FileText(Path);

    // Read once (the trial), then refused: the form as it was is read back.
    TRecoveryProbe::Reads = {false, true};
    try {
        D->Undo();
        ADD_FAILURE() << "undone";
    } catch (const EReadError& E) {
        EXPECT_NE(std::string(E.what()).find("left as it was"), std::string::npos) << E.what();
    }
    EXPECT_EQ(Text(), Saved);
    EXPECT_FALSE(D->Modified());

    // Nothing reads after the trial.
    TRecoveryProbe::Reads = {false, true, true};
    try {
        D->Undo();
        ADD_FAILURE() << "undone";
    } catch (const EReadError& E) {
        EXPECT_NE(std::string(E.what()).find("could not be put back"), std::string::npos)
            << E.what();
    }
    EXPECT_TRUE(D->Modified()) << "the form is not what was saved";
    EXPECT_THROW(D->Save(), EWriteError);
    // Edits on what is left do not make it savable.
    D->Place(TPanel::StaticClassInfo(), D->Form(), Rect(80, 8, 160, 80));
    D->Undo();
    EXPECT_THROW(D->Save(), EWriteError);
    EXPECT_EQ(FileText(Path), Saved);

    // The step before the failure comes back whole.
    D->Undo();
    EXPECT_EQ(Text(), Placed);
    D->Save();
    EXPECT_EQ(FileText(Path), Placed);
}

} // namespace
