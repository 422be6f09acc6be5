/*
 * Turns the root component that the streaming reader returns into a TCustomForm owned by the
 * caller, once the package's classes can be found.
 */
#include "FormFiles.h"

#include "Command.h"
#include <mirage/streaming/Streaming.h>

namespace MirageTool {

using namespace Rtl;

std::unique_ptr<TCustomForm> LoadForm(const std::string& Path) {
    LoadControlsPackage(); // the classes of the Mirage package
    TFormReadOptions Options;
    Options.ResolveHandler = [](const std::string&) -> THandler {
        return [](TObject*, const TEventArgs&) {};
    };
    std::unique_ptr<TComponent> Root(ReadFormFile(Path, nullptr, Options));
    auto* Form = dynamic_cast<TCustomForm*>(Root.get());
    if (!Form)
        throw EReadError(Path + ": the root object is a " + Root->ClassName() + ", not a form");
    // Released only after the cast has succeeded: until then Root frees an object of another class
    // when the throw leaves.
    Root.release();
    return std::unique_ptr<TCustomForm>(Form);
}

} // namespace MirageTool
