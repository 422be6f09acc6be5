// Captions and texts cleared in the designer: the designer gives a new label its name as its
// caption; once cleared, the saved file has no line for it (as the library's files have none),
// and whatever reads the file again (opening it, an undo, a paste) ends with it empty, not with
// the component's name.

#include <design/Designer.h>

#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Clipboard.h>
#include <mirage/packages/Palette.h>
#include <mirage/stdctrls/Edit.h>
#include <mirage/stdctrls/Label.h>
#include <mirage/stdctrls/Panel.h>
#include <mirage/streaming/Streaming.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Rtl;
using namespace MirageDesign;

namespace {

std::string Caption(TCustomForm& Form, const char* Name) {
    auto* C = dynamic_cast<TControl*>(Form.FindComponent(Name));
    if (!C)
        return "<no " + std::string(Name) + ">";
    if (auto* E = dynamic_cast<TEdit*>(C))
        return E->Text();
    return C->Caption();
}

TEST(DesignerClearedCaptions, AreSavedWithoutALineAndReadBackEmpty) {
    MiraCtrl::RegisterClasses();
    RegisterStandardComponents();
    TMemoryClipboard Board;
    TClipboardInUse UseBoard{&Board};
    const std::string Path = MirageTest::OutputPath("designer-cleared-captions.dfm");
    auto D = TDesigner::New(Path);
    TControl& L = D->Place(TLabel::StaticClassInfo(), D->Form(), Rect(8, 8, 8, 8));
    TControl& P = D->Place(TPanel::StaticClassInfo(), D->Form(), Rect(8, 40, 200, 100));
    TControl& E = D->Place(TEdit::StaticClassInfo(), D->Form(), Rect(8, 120, 8, 120));
    ASSERT_EQ(L.Caption(), "Label1");
    ASSERT_EQ(P.Caption(), "Panel1");
    ASSERT_EQ(static_cast<TEdit&>(E).Text(), "Edit1");
    const char* Cleared[] = {"Label1", "Panel1", "Edit1"};

    D->Select(&L);
    D->SetProperty("Caption", "");
    D->Select(&P);
    D->SetProperty("Caption", "");
    D->Select(&E);
    D->SetProperty("Text", "");
    D->Select(nullptr);
    D->SetProperty("Caption", "");
    D->Save();

    const std::vector<std::uint8_t> Bytes = ReadFileBytes(Path);
    const std::string Saved(Bytes.begin(), Bytes.end());
    EXPECT_EQ(Saved.find("Caption"), std::string::npos) << Saved;
    EXPECT_EQ(Saved.find("Text ="), std::string::npos) << Saved;

    auto Opened = TDesigner::Open(Path);
    EXPECT_EQ(Opened->Form().Caption(), "");
    for (const char* Name : Cleared)
        EXPECT_EQ(Caption(Opened->Form(), Name), "") << Name << ", opened";

    // An undo reads the form again from the state before the step, which has no line for the
    // caption the step gave; it makes the controls again, so each is found by its name.
    for (const char* Name : {"", "Label1"}) {
        D->Select(*Name ? dynamic_cast<TControl*>(D->Form().FindComponent(Name)) : nullptr);
        D->SetProperty("Caption", "Given");
        D->Undo();
    }
    EXPECT_EQ(D->Form().Caption(), "") << "after an undo";
    for (const char* Name : Cleared)
        EXPECT_EQ(Caption(D->Form(), Name), "") << Name << ", after an undo";
    EXPECT_FALSE(D->Modified());

    // A pasted copy, renamed, keeps the empty caption of the text pasted.
    D->Select(dynamic_cast<TControl*>(D->Form().FindComponent("Label1")));
    D->CopySelection();
    D->Paste();
    EXPECT_EQ(Caption(D->Form(), "Label2"), "") << "pasted";
}

} // namespace
