// Forms as the library writes them, one for each class of the runtime and one of the package's
// controls: each is read and saved back byte for byte, in the text encoding and in the binary
// one.

#include "TestSupport.h"
#include <mirage/controls/MiraCtrl.h>
#include <mirage/streaming/Streaming.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Rtl;

namespace {

TFormReadOptions Options() {
    MiraCtrl::RegisterClasses();
    TFormReadOptions O;
    O.ResolveHandler = [](const std::string&) -> THandler {
        return [](TObject*, const TEventArgs&) {};
    };
    return O;
}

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

    const std::vector<std::uint8_t> Binary = ObjectTextToBinary(Text);
    auto FromBinary = ReadFormFromBytes(Binary, Options());
    EXPECT_EQ(WriteFormBinary(*FromBinary), Binary);
}

INSTANTIATE_TEST_SUITE_P(OneForEachClass, LibraryForms,
                         testing::Values("form.dfm", "label.dfm", "panel.dfm", "shape.dfm",
                                         "image.dfm", "speedbutton.dfm", "edit.dfm", "timer.dfm",
                                         "package.dfm"),
                         [](const testing::TestParamInfo<const char*>& Info) {
                             std::string Name = Info.param;
                             return Name.substr(0, Name.find('.'));
                         });

} // namespace
