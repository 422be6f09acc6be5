#pragma once
// The component palette: pages in the order of their first registration, each with its classes
// in the order they were registered. RegisterComponents is what a package's Register calls:
//
//   void Register() { Rtl::RegisterComponents("Transparent", {&TMirageLabel::StaticClassInfo()}); }
//
// Registering a class on the palette also registers it with the class registry (so form files
// can name it) and records the module that registered it, so that unloading that module takes
// the class off the palette and out of the registry again.

#include <mirage/base/TypInfo.h>

#include <functional>
#include <string>
#include <vector>

namespace Rtl {

class TModule;

struct TPaletteItem {
    const TClassInfo* Class = nullptr;
    // The module whose registration put the class here: the package whose Register was running,
    // else the module that holds the class; nullptr for the main program.
    const TModule* Module = nullptr;
    bool AddedToRegistry = false; // the class was not registered before
};

struct TPalettePage {
    std::string Name;
    std::vector<TPaletteItem> Items;
};

// Puts the classes on the page (created after the existing ones when it is new), in order, and
// registers them. One call is all or nothing: a class of the same name as a different registered
// class raises EFilerError (as RegisterClass does), an empty page name or a null class
// EComponentError, and then none of the call's classes is added. Earlier calls stay. A class
// that is already on the palette keeps its place.
void RegisterComponents(const std::string& Page, const std::vector<const TClassInfo*>& Classes);

// The runtime's own page, "Standard": TLabel, TPanel, TShape, TImage and TSpeedButton, in that
// order, registered as a package registers its controls; their palette bitmaps are resources of
// the runtime's module, named after the classes. Nothing calls it by itself, so a program that
// never shows a palette does not pay for one: a design host calls it before it loads its
// packages, and Standard is then the first page. Calling it again changes nothing.
void RegisterStandardComponents();

// Takes the classes off the palette (dropping pages left empty), and out of the class registry
// where the palette had registered them.
void UnregisterComponents(const std::vector<const TClassInfo*>& Classes);

const std::vector<TPalettePage>& PalettePages();
// The page of that name (case-insensitive), or nullptr.
const TPalettePage* FindPalettePage(const std::string& Name);
// The palette item of a class, or nullptr.
const TPaletteItem* FindPaletteItem(const TClassInfo& Class);

// Called at the start of every RegisterComponents call with its arguments (a design host may
// watch its packages' registrations). Returns the hook it replaces.
using TRegisterComponentsHook =
    std::function<void(const std::string& Page, const std::vector<const TClassInfo*>& Classes)>;
TRegisterComponentsHook SetRegisterComponentsHook(TRegisterComponentsHook Hook);

// Takes every class that Module registered or holds off the palette (dropping pages left empty)
// and out of the class registry. The loader calls it when a package's registration fails and
// when a package is unloaded.
void UnregisterModuleClasses(const TModule& Module);

} // namespace Rtl
