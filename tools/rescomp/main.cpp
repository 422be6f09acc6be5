// rescomp: builds a package's resource file (.res) from a resource script, and the C++ source
// that embeds it in the package library.
//
//   rescomp SCRIPT -o OUT.res [--cpp OUT.cpp]
//
// A script has one statement a line; '#' begins a comment, text with spaces is quoted.
//
//   language 0x0419                        language of the resources declared after it (0)
//   package-flags 0x40000002               PACKAGEINFO with these flags, and then
//   requires mirrtl                          a package it requires (any number)
//   contains 0x01 Mirage                     a unit it contains, with its unit flags
//   description "Transparent Controls"     DESCRIPTION (UTF-16)
//   options 0x00000001                     PACKAGEOPTIONS with these option flags, ending with
//                                            the description
//   bitmap TMIRAGELABEL label 32 32        RT_BITMAP of a picture drawn here (kind, size)
//   version-file 1.1.0.1                   the version block (RT_VERSION 1) with the file
//   version-product 1.1.0.1                  and product versions of its fixed part,
//   version-strings 041904E3                 its string table's key,
//   version-string ProductVersion "1.0.0.0"  a value (every standard value not given is
//   version-translation 0x0419 1251          written empty) and a translation
//
// The resources are written in the order of their first statement.

#include "Pictures.h"
#include "ResWriter.h"

#include <mirage/base/FileIO.h>
#include <mirage/packages/ResFormat.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Rescomp;
namespace RF = Rtl::ResFormat;

// Being a runtime_error, it passes through the logic_error handler in Number and is reported by
// main.
struct TScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Quotes have no escapes, and "" yields an empty word, which is how an empty argument is given. A
// quote counts only at the start of a word. Where holds the script name and line number for
// messages.
std::vector<std::string> SplitLine(const std::string& Line, const std::string& Where) {
    std::vector<std::string> Words;
    std::size_t I = 0;
    while (I < Line.size()) {
        char C = Line[I];
        // Treating '\r' as a blank lets scripts with CRLF line ends through.
        if (C == ' ' || C == '\t' || C == '\r') {
            ++I;
        } else if (C == '#') {
            break;
        } else if (C == '"') {
            std::size_t End = Line.find('"', I + 1);
            if (End == std::string::npos)
                throw TScriptError(Where + ": unterminated quoted text");
            Words.push_back(Line.substr(I + 1, End - I - 1));
            I = End + 1;
        } else {
            // '#' ends a word even without a space before it, so a#b gives the word a and a
            // comment; inside quotes it is ordinary text.
            std::size_t End = Line.find_first_of(" \t\r#", I);
            if (End == std::string::npos)
                End = Line.size();
            Words.push_back(Line.substr(I, End - I));
            I = End;
        }
    }
    return Words;
}

// Max must fit in 32 bits, or the final cast would drop high bits.
std::uint32_t Number(const std::string& S, std::uint64_t Max, const std::string& Where) {
    try {
        std::size_t Used = 0;
        // Base 0 takes the base from the prefix: 0x10 is 16, 10 is ten, and 010 is octal, thus 8.
        unsigned long long V = std::stoull(S, &Used, 0);
        // stoull stops quietly at the first character it can't use, so "12x" is caught by Used
        // being 2 and not 3. The exception thrown here joins stoull's own, both logic_errors, in
        // the handler below.
        if (Used != S.size() || V > Max)
            throw std::out_of_range(S);
        return std::uint32_t(V);
    } catch (const std::logic_error&) {
        throw TScriptError(Where + ": '" + S + "' is not a number up to " + std::to_string(Max));
    }
}

void ParseVersion(const std::string& S, std::uint16_t (&Out)[4], const std::string& Where) {
    std::stringstream In(S);
    std::string Part;
    int N = 0;
    while (std::getline(In, Part, '.')) {
        // Tested before the store, so a fifth part can't write past the end of Out. An empty part,
        // as in 1..0.1, is refused by Number.
        if (N == 4)
            throw TScriptError(Where + ": a version has four parts: " + S);
        Out[N++] = std::uint16_t(Number(Part, 0xFFFF, Where));
    }
    if (N != 4)
        throw TScriptError(Where + ": a version has four parts: " + S);
}

// Changes ASCII letters only, whatever the locale.
std::string Upper(std::string S) {
    for (char& C : S)
        if (C >= 'a' && C <= 'z')
            C = char(C - 'a' + 'A');
    return S;
}

// Collects the script's statements, then builds the resources. The functions in Order capture
// this, so once Statement has added one, the object must stay where it is: a copy's functions
// would still read the original.
struct TScript {
    std::uint16_t Language = 0;
    // Each resource in order of its first statement, built once the whole script is read.
    std::vector<std::function<TResource()>> Order;

    // Being set also records that package-flags was seen. The language fields beside these
    // optionals keep the value of Language at the resource's first statement, so a later language
    // line doesn't alter them.
    std::optional<TPackageInfoData> Info;
    std::uint16_t InfoLanguage = 0;
    std::optional<std::string> Description;
    std::uint16_t DescriptionLanguage = 0;
    std::optional<std::uint32_t> OptionFlags;
    std::uint16_t OptionsLanguage = 0;
    std::optional<TVersionData> Version;
    std::uint16_t VersionLanguage = 0;
    // Kept apart from Version->Strings because the final order and the empty standard values are
    // settled only when the block is built.
    std::vector<std::pair<std::string, std::string>> VersionStrings;

    void Statement(const std::vector<std::string>& W, const std::string& Where);
    std::vector<TResource> Resources() const;
};

// W must hold at least the statement's name; Run skips lines without words.
void TScript::Statement(const std::vector<std::string>& W, const std::string& Where) {
    const std::string& Op = W[0];
    // N leaves out the statement's own name, hence the N + 1.
    auto Args = [&](std::size_t N) {
        if (W.size() != N + 1)
            throw TScriptError(Where + ": " + Op + " takes " + std::to_string(N) + " argument" +
                               (N == 1 ? "" : "s"));
    };
    auto NeedInfo = [&] {
        if (!Info)
            throw TScriptError(Where + ": " + Op + " before package-flags");
    };
    // Whichever version statement comes first creates the block and fixes its language and its
    // place in Order; the others only fill it in. Each version branch must call this before
    // touching Version.
    auto NeedVersion = [&] {
        if (!Version) {
            Version.emplace();
            Version->FileType = RF::VFT_DLL;
            VersionLanguage = Language;
            Order.push_back([this] {
                // Works on a copy, so that building leaves Version unchanged and could be repeated
                // without doubling the strings.
                TVersionData V = *Version;
                static const char* Standard[] = {
                    "CompanyName",    "FileDescription", "FileVersion",      "InternalName",
                    "LegalCopyright", "LegalTrademarks", "OriginalFilename", "ProductName",
                    "ProductVersion", "Comments"};
                // The ten standard keys come first, in this order. Where a script gives one twice,
                // the last value wins, as the search runs to the end.
                for (const char* Key : Standard) {
                    std::string Value;
                    for (const auto& [K, Val] : VersionStrings)
                        if (K == Key)
                            Value = Val;
                    V.Strings.emplace_back(Key, Value);
                }
                // Other keys follow in script order, with repeats kept. A script giving
                // ProductVersion and one key of its own thus yields eleven strings, nine of them
                // empty.
                for (const auto& [K, Val] : VersionStrings) {
                    bool Known = false;
                    for (const char* Key : Standard)
                        Known = Known || K == Key;
                    if (!Known)
                        V.Strings.emplace_back(K, Val);
                }
                return TResource{TId::Of(RF::RT_VERSION), TId::Of(1), RF::MoveablePure,
                                 VersionLanguage, WriteVersionInfo(V)};
            });
        }
    };
    if (Op == "language") {
        Args(1);
        Language = std::uint16_t(Number(W[1], 0xFFFF, Where));
    } else if (Op == "package-flags") {
        Args(1);
        if (Info)
            throw TScriptError(Where + ": package-flags given twice");
        Info.emplace();
        Info->Flags = Number(W[1], 0xFFFFFFFF, Where);
        InfoLanguage = Language;
        // The data is built after the whole script is read, so requires and contains lines
        // anywhere later still get into it.
        Order.push_back([this] {
            return TResource{TId::Of(RF::RT_RCDATA), TId::Of("PACKAGEINFO"), RF::MoveablePure,
                             InfoLanguage, WritePackageInfo(*Info)};
        });
    } else if (Op == "requires") {
        Args(1);
        NeedInfo();
        Info->Requires.push_back(W[1]);
    } else if (Op == "contains") {
        Args(2);
        NeedInfo();
        // The limit of 0xFF matches the single flags byte that WritePackageInfo writes before the
        // name.
        Info->Contains.emplace_back(std::uint8_t(Number(W[1], 0xFF, Where)), W[2]);
    } else if (Op == "description") {
        Args(1);
        if (Description)
            throw TScriptError(Where + ": description given twice");
        Description = W[1];
        DescriptionLanguage = Language;
        // Text outside ASCII is refused only when this runs, by PutUtf16Z.
        Order.push_back([this] {
            TBytes B;
            PutUtf16Z(B, *Description);
            return TResource{TId::Of(RF::RT_RCDATA), TId::Of("DESCRIPTION"), RF::MoveablePure,
                             DescriptionLanguage, B};
        });
    } else if (Op == "options") {
        Args(1);
        // The package flags are repeated at the head of PACKAGEOPTIONS, so they must be known to
        // exist.
        NeedInfo();
        OptionFlags = Number(W[1], 0xFFFFFFFF, Where);
        OptionsLanguage = Language;
        // Reading Description this late lets it stand after options in the script; without one, an
        // empty text is written.
        Order.push_back([this] {
            return TResource{
                TId::Of(RF::RT_RCDATA), TId::Of("PACKAGEOPTIONS"), RF::MoveablePure,
                OptionsLanguage,
                WritePackageOptions(Info->Flags, *OptionFlags, Description.value_or(""))};
        });
    } else if (Op == "bitmap") {
        Args(4);
        // Drawn at once, unlike the other resources, since no later statement can change it.
        // Number enforces the upper limit of 256 and DrawPicture the lower one of 8. A 32 by 32
        // picture takes 40 bytes of header, 1024 of colours and 1024 of pixels.
        TResource R{
            TId::Of(RF::RT_BITMAP), TId::Of(Upper(W[1])), RF::MoveablePureDiscardable, Language,
            DrawPicture(W[2], int(Number(W[3], 256, Where)), int(Number(W[4], 256, Where)))};
        Order.push_back([R] { return R; });
    } else if (Op == "version-file") {
        Args(1);
        NeedVersion();
        // Parts are stored as they are read, and a repeated statement overwrites the earlier
        // version.
        ParseVersion(W[1], Version->FileVersion, Where);
    } else if (Op == "version-product") {
        Args(1);
        NeedVersion();
        ParseVersion(W[1], Version->ProductVersion, Where);
    } else if (Op == "version-strings") {
        Args(1);
        NeedVersion();
        Version->TableKey = W[1];
    } else if (Op == "version-string") {
        Args(2);
        NeedVersion();
        VersionStrings.emplace_back(W[1], W[2]);
    } else if (Op == "version-translation") {
        Args(2);
        NeedVersion();
        Version->Translations.emplace_back(std::uint16_t(Number(W[1], 0xFFFF, Where)),
                                           std::uint16_t(Number(W[2], 0xFFFF, Where)));
    } else {
        throw TScriptError(Where + ": unknown statement '" + Op + "'");
    }
}

std::vector<TResource> TScript::Resources() const {
    // Only the end of the script can show that the key is absent, so the message names no line.
    if (Version && Version->TableKey.empty())
        throw TScriptError("the version block needs version-strings KEY");
    // The limit comes from the one-byte length in PACKAGEOPTIONS. A script without options may
    // have a longer description, as the UTF-16 resource has no length field.
    if (Info && Description && OptionFlags && Description->size() > 255)
        throw TScriptError("the description is longer than 255 bytes");
    std::vector<TResource> R;
    for (const auto& Make : Order)
        R.push_back(Make());
    return R;
}

// A build that stops halfway leaves the old file, never half a new one.
void WriteFile(const std::string& Path, const std::string& Bytes) {
    Rtl::WriteFileAtomic(Path, Bytes);
}

// Res is never empty here, because WriteResFile begins with a 32-byte entry, so the array has a
// valid size.
std::string EmbeddingSource(const TBytes& Res, const std::string& Script) {
    std::ostringstream S;
    // The extern declarations come first because a const at namespace scope is otherwise local to
    // its source file in C++. They give both symbols external linkage, while hidden visibility
    // keeps them inside the library. The used attribute stops the compiler from dropping the
    // array, and aligned(4) preserves the DWORD alignment of the entries.
    S << "// Made by rescomp from " << Script << ": the package's resource file.\n"
      << "#include <cstddef>\n#include <cstdint>\n\n"
      << "extern \"C\" {\n"
      << "__attribute__((visibility(\"hidden\"))) extern const std::uint8_t "
         "MiragePackageResources[];\n"
      << "__attribute__((visibility(\"hidden\"))) extern const std::size_t "
         "MiragePackageResourcesSize;\n"
      << "__attribute__((used, aligned(4), section(\".mirage.res\"))) const std::uint8_t "
         "MiragePackageResources["
      << Res.size() << "] = {";
    for (std::size_t I = 0; I < Res.size(); ++I) {
        if (I % 16 == 0)
            S << "\n   ";
        // Each byte prints as six characters, such as " 0x0a,", and the terminator makes seven.
        char Buf[8];
        std::snprintf(Buf, sizeof Buf, " 0x%02x,", Res[I]);
        S << Buf;
    }
    S << "\n};\nconst std::size_t MiragePackageResourcesSize = " << Res.size() << ";\n}\n";
    return S.str();
}

int Run(int argc, char** argv) {
    std::string Script, OutRes, OutCpp;
    for (int I = 1; I < argc; ++I) {
        std::string A = argv[I];
        // An option in last place has no value, fails this test and the next one, and ends in the
        // usage message. So does a second script name.
        if ((A == "-o" || A == "--cpp") && I + 1 < argc)
            (A == "-o" ? OutRes : OutCpp) = argv[++I];
        else if (!A.empty() && A[0] != '-' && Script.empty())
            Script = A;
        else
            throw TScriptError("usage: rescomp SCRIPT -o OUT.res [--cpp OUT.cpp]");
    }
    if (Script.empty() || OutRes.empty())
        throw TScriptError("usage: rescomp SCRIPT -o OUT.res [--cpp OUT.cpp]");
    std::istringstream In(Rtl::ReadTextFileBounded(Script));
    TScript S;
    std::string Line;
    // Blank and comment lines are counted too, so that Where agrees with the line numbers of an
    // editor.
    for (int N = 1; std::getline(In, Line); ++N) {
        std::string Where = Script + ":" + std::to_string(N);
        std::vector<std::string> Words = SplitLine(Line, Where);
        if (!Words.empty())
            S.Statement(Words, Where);
    }
    // Everything is built in memory before the first write, so a mistake in the script leaves both
    // output files untouched.
    TBytes Res = WriteResFile(S.Resources());
    WriteFile(OutRes, std::string(Res.begin(), Res.end()));
    // Made from the same bytes as the .res file, so the two outputs agree.
    if (!OutCpp.empty())
        WriteFile(OutCpp, EmbeddingSource(Res, Script));
    return 0;
}

} // namespace

// Script, usage and file errors derived from std::exception become one line on stderr and exit
// code 1, which lets a build stop.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& E) {
        std::cerr << "rescomp: " << E.what() << "\n";
        return 1;
    }
}
