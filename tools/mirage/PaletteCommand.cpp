// The host as a design environment: it finds the three controls by loading the package Mirage
// (load, initialise, Register), and mirage palette shows what the package put on the palette,
// after the runtime's own page.
//
// mirage palette [--package PATH] [--bitmaps DIR] [--unload]

#include "Command.h"

#include <mirage/base/Exceptions.h>
#include <mirage/graphics/Bitmap.h>
#include <mirage/graphics/Png.h>
#include <mirage/packages/Packages.h>
#include <mirage/packages/Palette.h>
#include <mirage/packages/Resources.h>

#include <filesystem>
#include <iostream>

namespace MirageTool {

using namespace Rtl;
namespace fs = std::filesystem;

namespace {

// Empty unless --package was given. It is read only when a load happens, so changing it while
// GControls is set has no effect.
std::string GPackagePath;
// Null before the first successful load and again after --unload; a null here makes the next
// LoadControlsPackage call load the package.
const TModule* GControls = nullptr;

// Changes ASCII letters only, whatever the locale, and leaves other bytes alone: "TMirageLabel"
// becomes "TMIRAGELABEL".
std::string Upper(std::string S) {
    for (char& C : S)
        if (C >= 'a' && C <= 'z')
            C = char(C - 'a' + 'A');
    return S;
}

void PrintPalette() {
    if (PalettePages().empty()) {
        std::cout << "(the palette is empty)\n";
        return;
    }
    for (const TPalettePage& Page : PalettePages()) {
        std::cout << Page.Name << ":";
        for (const TPaletteItem& Item : Page.Items)
            std::cout << " " << Item.Class->Name;
        std::cout << "\n";
    }
}

std::string Join(const std::vector<std::string>& Words) {
    std::string S;
    // S is still empty at the first word, so the space goes between words and never in front.
    for (const auto& W : Words)
        S += (S.empty() ? "" : " ") + W;
    return S.empty() ? "(none)" : S;
}

// The description and the version are optional resources: each is looked up first, and its lines
// are left out when the package does not carry it.
void PrintPackage(const TModule& M) {
    const TPackageInfo& Info = M.PackageInfo();
    std::cout << "package " << M.Name()
              << (Info.DesignOnly() ? " (design-only)"
                  : Info.RunOnly()  ? " (run-time only)"
                                    : "")
              << ", from " << M.Path() << "\n";
    if (FindResource(M, RT_RCDATA, "DESCRIPTION"))
        std::cout << "description: " << LoadStringResource(M, RT_RCDATA, "DESCRIPTION") << "\n";
    if (FindResource(M, RT_VERSION, std::uint16_t(1))) {
        TVersionInfo V = LoadVersionInfo(M);
        // The fixed block's numbers and the string tables' texts are set separately and may
        // differ, so each line says which one it shows.
        std::cout << "version (fixed block): file " << TVersionInfo::Format(V.FileVersion)
                  << ", product " << TVersionInfo::Format(V.ProductVersion) << "\n";
        for (const auto& Table : V.StringTables) {
            // Value gives a pointer that is null when the table lacks the key; a dash is printed
            // then, so one incomplete table does not stop the listing.
            const std::string* File = Table.Value("FileVersion");
            const std::string* Product = Table.Value("ProductVersion");
            std::cout << "version (string table " << Table.Key << "): file " << (File ? *File : "-")
                      << ", product " << (Product ? *Product : "-") << "\n";
        }
    }
    std::cout << "requires: " << Join(Info.Requires) << "\n";
    std::vector<std::string> Units;
    for (const auto& U : Info.Contains)
        Units.push_back(U.Name);
    std::cout << "contains: " << Join(Units) << "\n";
}

void WriteBitmaps(const std::string& Dir) {
    std::error_code Error;
    // A folder that exists already is no error here. A real failure becomes a runtime exception
    // that names the folder, which main prints as it is.
    fs::create_directories(Dir, Error);
    if (Error)
        throw EWriteError("cannot create the folder " + Dir + ": " + Error.message());
    for (const TPalettePage& Page : PalettePages())
        for (const TPaletteItem& Item : Page.Items) {
            // An item without a module has no resources to take a bitmap from.
            if (!Item.Module)
                continue;
            // The class name in capitals serves both as the resource's name and as the file's, so
            // TMirageLabel ends up in DIR/TMIRAGELABEL.png.
            std::string Name = Upper(Item.Class->Name);
            TBitmap B;
            LoadBitmapResource(B, *Item.Module, Name);
            std::string Out = (fs::path(Dir) / (Name + ".png")).string();
            TStep Step("writing " + Out);
            WritePng(Out, B.Pixels());
            std::cout << "wrote " << Out << " (" << B.Width() << "x" << B.Height() << ")\n";
        }
}

} // namespace

std::string DefaultPackagePath() {
    std::error_code E;
    // On Linux this link points at the running executable, so the search does not depend on the
    // folder the host was started from; the current folder is used only when the link cannot be
    // read.
    fs::path Dir = fs::read_symlink("/proc/self/exe", E).parent_path();
    if (E)
        Dir = fs::current_path();
    // The build tree (tools/mirage beside package/), then beside the host, then an installed
    // layout.
    const char* Candidates[] = {"../package/libMirage.so", "libMirage.so",
                                "../lib/mirage/libMirage.so"};
    // The first candidate that exists wins. With the host in /opt/bin the third one becomes
    // /opt/lib/mirage/libMirage.so, as lexically_normal folds the ".." by text alone.
    for (const char* C : Candidates) {
        fs::path P = (Dir / C).lexically_normal();
        if (fs::exists(P, E))
            return P.string();
    }
    // None was found: the first candidate is returned all the same, so that the load has a
    // definite path to try.
    return (Dir / Candidates[0]).lexically_normal().string();
}

void SetPackagePath(const std::string& Path) {
    GPackagePath = Path;
}

// Loads at most once while the package stays loaded. GControls is assigned only when
// LoadDesignPackage returns, so after an exception it is still null and a later call tries again.
const TModule& LoadControlsPackage() {
    if (!GControls) {
        ReportPackageEndingTheProcess("mirage");
        GControls = &LoadDesignPackage(GPackagePath.empty() ? DefaultPackagePath() : GPackagePath);
    }
    return *GControls;
}

int RunPalette(const std::vector<std::string>& Raw) {
    TArgs Args(Raw, {"--bitmaps"}, {"--unload"});
    if (!Args.Positional().empty())
        throw TUsageError("unexpected argument " + Args.Positional()[0]);
    RegisterStandardComponents();
    const TModule& M = LoadControlsPackage();
    PrintPackage(M);
    std::cout << "palette:\n";
    PrintPalette();
    // Must come before the unloading, because the bitmaps are read from the modules of the
    // palette's items.
    if (Args.Has("--bitmaps"))
        WriteBitmaps(Args.Value("--bitmaps"));
    if (Args.Has("--unload")) {
        // The name is copied while M still refers to a loaded module. GControls is cleared before
        // the unloading, so that LoadControlsPackage cannot hand out the old module afterwards,
        // even if UnloadPackage throws.
        std::string Name = M.Name();
        GControls = nullptr;
        UnloadPackage(M);
        std::cout << "palette after unloading " << Name << ":\n";
        PrintPalette();
    }
    return 0;
}

} // namespace MirageTool
