#pragma once
// The object tree to components. A read is all or nothing: the tree is checked against the
// registered classes first (classes, property paths, value kinds, enumeration names, ranges,
// names, references, handlers), and only then applied. Each component is created by its
// registered class name with the root as owner, gets csLoading and csReading, its name, its
// parent (SetParentComponent, before its properties) and its properties through their setters
// in file order. Component references and event handlers are bound once the whole tree is
// read; then the flags are cleared and every component read gets Loaded().
//
// Errors: EClassNotFound for an unknown class, EReadError for everything else, each message
// starting with the place in the file ("form.dfm:12:5: unknown property 'Colour' of TLabel").
// A failed read destroys every component it created; a root read into gets its previous
// property values back.

#include <mirage/base/TypInfo.h>
#include <mirage/core/Component.h>
#include <mirage/streaming/ObjectTree.h>

#include <functional>
#include <string>

namespace Rtl {

struct TFormReadOptions {
    // Named in messages.
    std::string FileName;
    TFormLimits Limits;
    // Handlers for event names that the root does not register itself (a tracer, a script
    // host). Return an empty handler for a name it does not know.
    std::function<THandler(const std::string& Name)> ResolveHandler;
};

// Creates the root and everything inside it. A root whose class is not registered (an
// application's own form class) is created as a TForm that keeps the file's class name.
// Owner owns the new root (its name is made unique among Owner's components).
TComponent* ReadComponentTree(const TFormObject& Tree, TComponent* Owner = nullptr,
                              const TFormReadOptions& Options = {});

// Reads the tree into an existing root: its properties, and its children (created with Root
// as owner; objects marked inherited are looked up among Root's components by name).
void ReadComponentTreeInto(TComponent& Root, const TFormObject& Tree,
                           const TFormReadOptions& Options = {});

} // namespace Rtl
