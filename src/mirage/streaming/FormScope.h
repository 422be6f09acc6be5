#pragma once
// The names a form read meets: the root (by its name or the file's), its components, other
// forms and the components of the root's owner, and the event handlers of the root and of the
// options' resolver. The validator and the applier look names up here alike. Internal to the
// streaming code.

#include <mirage/core/Component.h>
#include <mirage/streaming/FormReader.h>

#include <string>
#include <string_view>
#include <unordered_map>

namespace Rtl {

class TFormScope {
public:
    TFormScope(const TFormObject& Tree, const TFormReadOptions& Options)
        : FTree(Tree), FOptions(Options) {}

    const TFormObject& Tree() const { return FTree; }
    const TFormReadOptions& Options() const { return FOptions; }
    // Known once the root exists (a new root) or from the start (a root read into).
    TComponent* Root() const { return FRoot; }
    void SetRoot(TComponent& Root) { FRoot = &Root; }

    // A handler of the root, or one the resolver gives (asked once for each name), or nullptr.
    const THandler* FindHandler(const std::string& Name);
    // The name of the root as it is, or as the file gives it.
    bool IsRootName(std::string_view Name) const;
    // A form, or a component of the root's owner, of that name ("Other" in "Other.Button1").
    TComponent* FindOtherOwner(std::string_view Name) const;
    // The component a reference names ("Button1", "Form1.Button1", "Other.Button1").
    TComponent* FindReference(std::string_view Name) const;

private:
    const TFormObject& FTree;
    const TFormReadOptions& FOptions;
    TComponent* FRoot = nullptr;
    std::unordered_map<std::string, THandler, TTextHash, TTextEqual> FResolved;
};

} // namespace Rtl
