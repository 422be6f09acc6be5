// mirage design FORM [--new] [--events SCRIPT [--save OUT] [-o OUT.png]] [--dpi N]: the design
// host. In a window it runs until the window is closed (asking first when there are unsaved
// changes); with --events (or -o) it plays a script on the headless backend instead.

#include "Command.h"

#include <design/DesignHost.h>
#include <design/Designer.h>
#include <design/Inspector.h>
#include <design/PaletteBar.h>

#include <mirage/base/Exceptions.h>
#include <mirage/display/EventScript.h>
#include <mirage/display/HeadlessBackend.h>
#include <mirage/display/SdlBackend.h>
#include <mirage/graphics/Png.h>
#include <mirage/packages/Palette.h>

#include <filesystem>
#include <iostream>
#include <memory>

namespace MirageTool {

using namespace Rtl;
using namespace MirageDesign;

namespace {

// The designed form and its file: an empty form with --new (never over a file that exists).
std::unique_ptr<TDesigner> OpenDesigned(const std::string& Path, bool New) {
    if (New) {
        std::error_code Ec;
        if (std::filesystem::exists(Path, Ec))
            throw TUsageError(Path + " exists already (open it without --new)");
        return TDesigner::New(Path);
    }
    TStep Step("reading " + Path);
    return TDesigner::Open(Path);
}

int RunHeadless(TDesignHost& Host, const TArgs& Args) {
    THeadlessBackend Backend(Host.Window());
    Backend.Paint();
    if (Args.Has("--events")) {
        const std::string Path = Args.Value("--events");
        TStep Step("playing " + Path);
        TScriptHost Script = Host.ScriptHost();
        RunEventScript(Backend,
                       ParseEventScript(ReadTextFileBounded(Path), Path, Script.VerbNames()),
                       &Script);
    }
    Backend.Run();
    if (Args.Has("--save")) {
        TStep Step("writing " + Args.Value("--save"));
        Host.Designer().SaveCopy(Args.Value("--save"));
        std::cout << "wrote " << Args.Value("--save") << "\n";
    }
    if (Args.Has("-o")) {
        TStep Step("writing " + Args.Value("-o"));
        Host.Window().PaintAll();
        WritePng(Args.Value("-o"), Host.Window().Surface().Pixels());
        std::cout << "wrote " << Args.Value("-o") << " (" << Host.Window().Surface().Width() << "x"
                  << Host.Window().Surface().Height() << ")\n";
    }
    return 0;
}

int RunWindow(TDesignHost& Host, bool Where) {
    TSdlBackend Window(Host.Window());
    auto Tell = [&Host](bool Palette) {
        for (const std::string& Line : Host.WhereLines(Palette))
            std::cerr << Line << "\n";
        std::cerr.flush();
    };
    if (Where)
        Host.OnChanged = [Tell] { Tell(false); };
    Window.EscapeCloses = false;
    Host.ConfirmClose = [&] {
        const int Chosen =
            Window.Ask("mirage design", "Save the changes to " + Host.Designer().FileName() + "?",
                       {"Save", "Discard", "Cancel"});
        if (Chosen == 0)
            return Host.Save();
        if (Chosen == 1)
            return true;
        // No message box could be shown: the status line asks instead.
        return Chosen < 0 && Host.WarnBeforeClose();
    };
    Window.OnCloseQuery = [&] { return Host.CanClose(); };
    Host.OnQuit = [&] { Window.Quit(); };
    Window.OnShown = [&] {
        if (Where)
            Tell(true);
        std::cerr << "mirage design: " << Host.Window().ClientWidth() << "x"
                  << Host.Window().ClientHeight() << " window at " << Host.Window().Left() << ","
                  << Host.Window().Top() << std::endl;
    };
    return Window.Run();
}

} // namespace

int RunDesign(const std::vector<std::string>& Raw) {
    TArgs Args(Raw, {"--events", "--save", "-o", "--dpi"}, {"--new", "--where"});
    if (Args.Positional().size() != 1)
        throw TUsageError(Args.Positional().empty() ? "a form file is needed"
                                                    : "only one form file is taken");
    const bool Headless = Args.Has("--events") || Args.Has("-o");
    if (Args.Has("--save") && !Headless)
        throw TUsageError("--save needs --events or -o");
    SetScreenDensity(Args, !Headless);
    RegisterStandardComponents();
    std::vector<std::string> Problems;
    try {
        LoadControlsPackage();
    } catch (const Exception& E) {
        // The runtime's own page stays usable without the package.
        Problems.push_back(E.what());
    }
    TDesignHost Host(OpenDesigned(Args.Positional()[0], Args.Has("--new")));
    if (!Problems.empty()) {
        Host.SetProblems(Problems);
        for (const auto& P : Problems)
            std::cerr << "mirage design: " << P << "\n";
    }
    return Headless ? RunHeadless(Host, Args) : RunWindow(Host, Args.Has("--where"));
}

} // namespace MirageTool
