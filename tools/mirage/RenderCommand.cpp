// mirage render FORM -o OUT.png [--design] [--events SCRIPT [--trace]] [--save FORM_OUT]:
// paints a form file into a PNG, optionally after a script of input events.

#include "Command.h"
#include "FormFiles.h"

#include <mirage/base/Exceptions.h>
#include <mirage/display/EventScript.h>
#include <mirage/graphics/Png.h>
#include <mirage/streaming/Streaming.h>

#include <iostream>
#include <memory>

namespace MirageTool {

using namespace Rtl;

int RunRender(const std::vector<std::string>& Raw) {
    TArgs Args(Raw, {"-o", "--events", "--save"}, {"--design", "--trace"});
    if (Args.Positional().size() != 1)
        throw TUsageError(Args.Positional().empty() ? "a form file is needed"
                                                    : "only one form file is taken");
    if (!Args.Has("-o"))
        throw TUsageError("-o OUT.png is needed");
    // Declared outside the block so that the form outlives the step: "reading" stops being current
    // as soon as the form is loaded.
    std::unique_ptr<TCustomForm> Form;
    {
        TStep Step("reading " + Args.Positional()[0]);
        Form = LoadForm(Args.Positional()[0]);
    }
    // Set before the script runs, so the events too meet a form in its design state.
    if (Args.Has("--design"))
        Form->SetDesigning(true, true);
    if (Args.Has("--trace") && !Args.Has("--events"))
        throw TUsageError("--trace needs --events");
    try {
        if (Args.Has("--events")) {
            TStep Step("playing " + Args.Value("--events"));
            RunEventScriptFile(*Form, Args.Value("--events"),
                               Args.Has("--trace") ? &std::cout : nullptr);
        }
        // Painted after the script, so the picture shows the state that the events left.
        Form->PaintAll();
    } catch (const EOutOfResources& E) {
        // main prints a runtime exception as it is and adds no step to it, so the form file's name
        // is put in front here.
        throw EOutOfResources(Args.Positional()[0] + ": " + E.Message());
    }
    // The text encoding is used whatever the input had. The form is written before the picture, so
    // a failing PNG does not cost the saved form.
    if (Args.Has("--save")) {
        TStep Step("writing " + Args.Value("--save"));
        WriteFormFile(*Form, Args.Value("--save"), TFormEncoding::Text);
    }
    TStep Step("writing " + Args.Value("-o"));
    WritePng(Args.Value("-o"), Form->Surface().Pixels());
    std::cout << "wrote " << Args.Value("-o") << " (" << Form->Surface().Width() << "x"
              << Form->Surface().Height() << ")\n";
    return 0;
}

} // namespace MirageTool
