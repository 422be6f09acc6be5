/*
 * Resolves names from the root outwards: a handler is sought in the root and then through the
 * options' resolver, a dotted reference in the root and then in other forms and the root's owner.
 * FRoot is dereferenced without a test, so SetRoot must come before the first lookup.
 */
#include <mirage/streaming/FormScope.h>

#include <mirage/core/Forms.h>

namespace Rtl {

const THandler* TFormScope::FindHandler(const std::string& Name) {
    if (const THandler* H = FRoot->FindHandler(Name))
        return H;
    if (!FOptions.ResolveHandler)
        return nullptr;
    auto It = FResolved.find(Name);
    if (It == FResolved.end()) {
        THandler H = FOptions.ResolveHandler(Name);
        if (!H)
            return nullptr;
        It = FResolved.emplace(Name, std::move(H)).first;
    }
    // The pointer stays valid through later lookups, because an unordered_map does not move its
    // elements when it grows.
    return &It->second;
}

bool TFormScope::IsRootName(std::string_view Name) const {
    return (!FRoot->Name().empty() && SameText(Name, FRoot->Name())) ||
           (!FTree.Name.empty() && SameText(Name, FTree.Name));
}

TComponent* TFormScope::FindOtherOwner(std::string_view Name) const {
    for (TCustomForm* F : Forms())
        if (F != FRoot && SameText(F->Name(), Name))
            return F;
    if (FRoot->Owner())
        if (TComponent* C = FRoot->Owner()->FindComponent(Name))
            return C;
    return nullptr;
}

TComponent* TFormScope::FindReference(std::string_view Name) const {
    std::size_t Dot = Name.find('.');
    // Without a dot only the root and its own components are considered.
    if (Dot == std::string_view::npos)
        return IsRootName(Name) ? FRoot : FRoot->FindComponent(Name);
    std::string_view OwnerName = Name.substr(0, Dot);
    std::string_view Rest = Name.substr(Dot + 1);
    TComponent* Owner = IsRootName(OwnerName) ? FRoot : FindOtherOwner(OwnerName);
    return Owner ? Owner->FindComponent(Rest) : nullptr;
}

} // namespace Rtl
