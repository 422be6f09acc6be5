// mirage show FORM [--watch] [--trace]: opens a form in a real window and runs it until the
// window is closed or Escape is pressed; with --watch the window follows the file.

#include "Command.h"
#include "DemoForm.h"
#include "FormFiles.h"

#include <mirage/display/EventScript.h>
#include <mirage/display/FormWatcher.h>
#include <mirage/display/SdlBackend.h>

#include <iostream>
#include <memory>

namespace MirageTool {

using namespace Rtl;

int RunShow(const std::vector<std::string>& Raw) {
    TArgs Args(Raw, {}, {"--trace", "--demo", "--watch"});
    const auto& Files = Args.Positional();
    const bool Watching = Args.Has("--watch");
    // Just one of these two is set below: Watcher when a file is followed, Form otherwise.
    std::unique_ptr<TCustomForm> Form;
    std::unique_ptr<TFormWatcher> Watcher;
    if (Args.Has("--demo")) {
        if (!Files.empty())
            throw TUsageError("--demo takes no form file");
        if (Watching)
            throw TUsageError("--watch needs a form file");
        Form = BuildDemoForm();
    } else {
        if (Files.size() != 1)
            throw TUsageError(Files.empty() ? "a form file (or --demo) is needed"
                                            : "only one form file is taken");
        if (Watching)
            Watcher = std::make_unique<TFormWatcher>(Files[0], LoadForm);
        else
            Form = LoadForm(Files[0]);
    }
    // Asks the watcher anew at each call, since a reload puts another form in place; a reference
    // kept from the start would go on naming the first one.
    auto Shown = [&]() -> TCustomForm& { return Watcher ? Watcher->Form() : *Form; };
    // Declared after Form and Watcher and therefore destroyed before them, so the tracer does not
    // outlive the form's owner.
    std::unique_ptr<TEventTracer> Tracer;
    if (Args.Has("--trace"))
        Tracer = std::make_unique<TEventTracer>(Shown(), std::cout);
    TSdlBackend Window(Shown());
    Window.OnShown = [&] {
        // Messages go to stderr, which leaves stdout to the trace lines.
        std::cerr << "mirage show: " << Shown().ClientWidth() << "x" << Shown().ClientHeight()
                  << " window at " << Shown().Left() << "," << Shown().Top() << std::endl;
    };
    if (Watcher) {
        Watcher->OnReloaded = [&](TCustomForm& New) {
            // A tracer is made for one form, so a reload needs a new one; without --trace there is
            // none to replace.
            if (Tracer)
                Tracer = std::make_unique<TEventTracer>(New, std::cout);
            std::cerr << "mirage show: read " << Files[0] << " again" << std::endl;
        };
        Watcher->OnFailed = [&](const std::string& Error) {
            std::cerr << "mirage show: " << Error << " (the last good form stays)" << std::endl;
        };
        // Started once both callbacks are set, so that the first reload or failure is already
        // reported.
        Watcher->Watch(Window);
    }
    return Window.Run();
}

} // namespace MirageTool
