/*
 * Keeps the component palette, one process-wide list of named pages that hold component classes,
 * in step with the class registry. Registering checks a whole batch before it changes either of
 * them. Each item records the module it is credited to and whether it brought its class into the
 * registry, and removal relies on both records. Pages left without items are dropped. Adding or
 * removing can move pages and items, so pointers from the lookups do not outlive such a change.
 */
#include <mirage/packages/Palette.h>

#include <mirage/packages/ModuleAccess.h>
#include <mirage/packages/Modules.h>

#include <algorithm>

namespace Rtl {

namespace {

std::vector<TPalettePage>& Pages() {
    static std::vector<TPalettePage> P;
    return P;
}

TRegisterComponentsHook& Hook() {
    static TRegisterComponentsHook H;
    return H;
}

} // namespace

void RegisterComponents(const std::string& Page, const std::vector<const TClassInfo*>& Classes) {
    // The hook gets the batch before any check, so it can see an empty page name, a null class or
    // a batch that is then refused.
    if (Hook())
        Hook()(Page, Classes);
    if (Page.empty())
        throw EComponentError("RegisterComponents: a palette page needs a name");
    for (std::size_t I = 0; I < Classes.size(); ++I) {
        const TClassInfo* C = Classes[I];
        if (!C)
            throw EComponentError("RegisterComponents: class " + std::to_string(I + 1) +
                                  " for page " + Page + " is null");
        if (!C->Factory)
            throw EComponentError("RegisterComponents: " + C->Name +
                                  " is not a component class that can be created");
        const TClassInfo* Known = GetClass(C->Name);
        // Registering the same class again is no clash; only a different class under the same name
        // is.
        bool Clash = Known && Known != C;
        // Nothing of this batch is in the registry yet, so two different classes sharing a name
        // within it are found only by comparing with the earlier entries.
        for (std::size_t J = 0; J < I && !Clash; ++J)
            Clash = Classes[J] != C && SameText(Classes[J]->Name, C->Name);
        if (Clash)
            throw EFilerError("A class named " + C->Name + " already exists");
    }
    auto& P = Pages();
    auto It =
        std::find_if(P.begin(), P.end(), [&](const auto& Pg) { return SameText(Pg.Name, Page); });
    if (It == P.end()) {
        P.push_back({Page, {}});
        It = P.end() - 1;
    }
    const TModule* Registrar = RegisteringModule();
    for (const TClassInfo* C : Classes) {
        // A class already on any page stays where it is, which also covers one listed twice in
        // Classes.
        if (FindPaletteItem(*C))
            continue;
        TPaletteItem Item;
        Item.Class = C;
        // While RegisterPackage runs, the package being registered gets the credit, even for a
        // class that lives in another module. Otherwise it is the module whose image holds the
        // class, or null for the main program.
        Item.Module = Registrar ? Registrar : FindModuleOfAddress(C);
        // Must be asked before RegisterClass, after which the name would be found.
        Item.AddedToRegistry = GetClass(C->Name) == nullptr;
        RegisterClass(*C);
        It->Items.push_back(Item);
    }
    // Happens when the page is new and Classes is empty or all its classes are already on other
    // pages.
    if (It->Items.empty())
        P.erase(It);
}

const std::vector<TPalettePage>& PalettePages() {
    return Pages();
}

const TPalettePage* FindPalettePage(const std::string& Name) {
    for (const auto& Pg : Pages())
        if (SameText(Pg.Name, Name))
            return &Pg;
    return nullptr;
}

const TPaletteItem* FindPaletteItem(const TClassInfo& Class) {
    for (const auto& Pg : Pages())
        for (const auto& Item : Pg.Items)
            if (Item.Class == &Class)
                return &Item;
    return nullptr;
}

TRegisterComponentsHook SetRegisterComponentsHook(TRegisterComponentsHook NewHook) {
    TRegisterComponentsHook Old = std::move(Hook());
    Hook() = std::move(NewHook);
    return Old;
}

namespace {

template <class Pred> void RemoveItems(Pred Matches) {
    auto& P = Pages();
    for (auto& Pg : P) {
        auto& Items = Pg.Items;
        for (auto It = Items.begin(); It != Items.end();) {
            if (Matches(*It)) {
                // A class that was in the registry before its item came stays there.
                if (It->AddedToRegistry)
                    UnregisterClass(*It->Class);
                It = Items.erase(It);
            } else {
                ++It;
            }
        }
    }
    P.erase(std::remove_if(P.begin(), P.end(), [](const auto& Pg) { return Pg.Items.empty(); }),
            P.end());
}

} // namespace

void UnregisterComponents(const std::vector<const TClassInfo*>& Classes) {
    RemoveItems([&](const TPaletteItem& Item) {
        return std::find(Classes.begin(), Classes.end(), Item.Class) != Classes.end();
    });
}

void UnregisterModuleClasses(const TModule& Module) {
    RemoveItems([&](const TPaletteItem& Item) {
        // Either match is enough: the module may have registered a class from elsewhere, or its
        // own class may be credited to another module.
        return Item.Module == &Module || Module.Contains(Item.Class);
    });
    // Catches the module's classes that have no palette item or were in the registry before it.
    // UnloadPackage closes the library only after this, as the class data lies in its image.
    for (const TClassInfo* C : RegisteredClasses())
        if (Module.Contains(C))
            UnregisterClass(*C);
}

} // namespace Rtl
