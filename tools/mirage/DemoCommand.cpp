// mirage demo: the demo form (a picture under transparent labels, one for each copy mode, and a
// panel of buttons), in a window when there is a display, else as a PNG.

#include "Command.h"
#include "DemoForm.h"

#include <mirage/core/Forms.h>
#include <mirage/display/SdlBackend.h>
#include <mirage/graphics/Png.h>

#include <cstdlib>
#include <iostream>

namespace MirageTool {

using namespace Rtl;

namespace {

bool HaveDisplay() {
    const char* X = std::getenv("DISPLAY");
    const char* Wayland = std::getenv("WAYLAND_DISPLAY");
    return (X && *X) || (Wayland && *Wayland);
}

} // namespace

int RunDemo(const std::vector<std::string>& Raw) {
    TArgs Args(Raw, {"-o"}, {"--window"});
    if (!Args.Positional().empty())
        throw TUsageError("unexpected argument " + Args.Positional()[0]);
    auto Form = BuildDemoForm();
    if (Args.Has("--window") || (!Args.Has("-o") && HaveDisplay())) {
        try {
            TSdlBackend Window(*Form);
            return Window.Run();
        } catch (const EOutOfResources& E) {
            if (Args.Has("--window"))
                throw;
            std::cerr << "mirage demo: " << E.what() << "; writing a picture instead\n";
        }
    }
    std::string Out = Args.Value("-o", "demo.png");
    Form->PaintAll();
    WritePng(Out, Form->Surface().Pixels());
    std::cout << "wrote " << Out << " (" << Form->ClientWidth() << "x" << Form->ClientHeight()
              << ")\n";
    return 0;
}

} // namespace MirageTool
