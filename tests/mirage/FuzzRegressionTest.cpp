// Inputs the fuzzers once failed on (tests/data/fuzz-regressions/<target>/), replayed through the
// very body each fuzzer runs (fuzz/FuzzBodies.h). Under the sanitizer build a fault that comes
// back shows as a sanitizer report; a broken invariant or an exception the readers should not
// raise fails the test, naming the file.

#include "TestSupport.h"
#include "fuzz/FuzzBodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace MirageFuzz {
// Test names and messages show a target by its name.
void PrintTo(const TTarget& Target, std::ostream* Out) {
    *Out << Target.Name;
}
} // namespace MirageFuzz

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadAll(const fs::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

class FuzzRegression : public ::testing::TestWithParam<MirageFuzz::TTarget> {};

TEST_P(FuzzRegression, EveryInputRunsClean) {
    const MirageFuzz::TTarget& Target = GetParam();
    const fs::path Dir =
        MirageTest::SourcePath(std::string("tests/data/fuzz-regressions/") + Target.Name);
    if (!fs::is_directory(Dir))
        GTEST_SKIP() << "no regression inputs for " << Target.Name;
    std::vector<fs::path> Files;
    for (const fs::directory_entry& E : fs::directory_iterator(Dir))
        if (E.is_regular_file())
            Files.push_back(E.path());
    std::sort(Files.begin(), Files.end());
    for (const fs::path& File : Files) {
        SCOPED_TRACE(File.string());
        const std::vector<std::uint8_t> Bytes = ReadAll(File);
        try {
            Target.Body(Bytes);
        } catch (const std::exception& E) {
            ADD_FAILURE() << E.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegression, ::testing::ValuesIn(MirageFuzz::Targets),
                         [](const ::testing::TestParamInfo<MirageFuzz::TTarget>& Info) {
                             return std::string(Info.param.Name);
                         });

} // namespace
