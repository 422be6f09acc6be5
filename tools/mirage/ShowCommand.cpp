// mirage show FORM [--trace] [--dpi N]: opens a form in a real window and runs it until the
// window is closed or Escape is pressed.

#include "Command.h"
#include "DemoForm.h"
#include "FormFiles.h"

#include "display/EventScript.h"
#include "display/SdlBackend.h"

#include <iostream>
#include <memory>

namespace MirageTool {

using namespace Rtl;

int RunShow(const std::vector<std::string>& Raw) {
    TArgs Args(Raw, {"--dpi"}, {"--trace", "--demo"});
    const auto& Files = Args.Positional();
    SetScreenDensity(Args, true);
    std::unique_ptr<TCustomForm> Form;
    if (Args.Has("--demo")) {
        if (!Files.empty())
            throw TUsageError("--demo takes no form file");
        Form = BuildDemoForm();
    } else {
        if (Files.size() != 1)
            throw TUsageError(Files.empty() ? "a form file (or --demo) is needed"
                                            : "only one form file is taken");
        Form = LoadForm(Files[0]);
    }
    std::unique_ptr<TEventTracer> Tracer;
    if (Args.Has("--trace"))
        Tracer = std::make_unique<TEventTracer>(*Form, std::cout);
    TSdlBackend Window(*Form);
    Window.OnShown = [&] {
        std::cerr << "mirage show: " << Form->ClientWidth() << "x" << Form->ClientHeight()
                  << " window at " << Form->Left() << "," << Form->Top() << std::endl;
    };
    return Window.Run();
}

} // namespace MirageTool
