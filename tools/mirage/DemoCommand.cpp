// mirage demo: a form with a picture under transparent labels, one for each copy mode.

#include "Command.h"
#include "DemoForm.h"

#include "core/Forms.h"
#include "graphics/Png.h"

#include <iostream>

namespace MirageTool {

using namespace Rtl;

int RunDemo(const std::vector<std::string>& Raw) {
    TArgs Args(Raw, {"-o"}, {});
    if (!Args.Positional().empty())
        throw TUsageError("unexpected argument " + Args.Positional()[0]);
    std::string Out = Args.Value("-o", "demo.png");
    auto Form = BuildDemoForm();
    Form->PaintAll();
    WritePng(Out, Form->Surface().Pixels());
    std::cout << "wrote " << Out << " (" << Form->ClientWidth() << "x" << Form->ClientHeight()
              << ")\n";
    return 0;
}

} // namespace MirageTool
