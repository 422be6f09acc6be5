#pragma once
// Carries out a plan the validator made (see FormPlan.h) on the scope's root. Each component is
// created by its class with the root as owner (or, marked inherited, found among the root's
// components by name), gets csLoading and csReading, its name, its parent (before its
// properties) and its properties through their setters in file order. Component references
// and event handlers are bound once every component exists; then csReading is cleared on all of
// them, each gets Loaded(), and csLoading is cleared. What it changes is recorded in the
// journal first. Internal to the streaming code.

#include <mirage/streaming/FormPlan.h>
#include <mirage/streaming/FormReadErrors.h>
#include <mirage/streaming/FormScope.h>
#include <mirage/streaming/FormValidator.h>
#include <mirage/streaming/RollbackJournal.h>

#include <memory>
#include <utility>
#include <vector>

namespace Rtl {

class TFormApplier {
public:
    TFormApplier(TFormScope& Scope, const TFormReadErrors& Errors, const TFormValidator& Validator,
                 TRollbackJournal& Journal)
        : FScope(Scope), FErrors(Errors), FValidator(Validator), FJournal(Journal) {}

    // A new root of the plan's class, owned by Owner.
    static TComponent* CreateRoot(const TFormPlan& Plan, TComponent* Owner,
                                  const TFormReadErrors& Errors);

    // Owner: the root's owner, among whose components the root's name is made unique.
    // Existing: the root was there before the read (its handlers are journaled).
    void Apply(const TFormPlan& Plan, TComponent* Owner, bool Existing);

private:
    struct TFixup {
        TObject* Target;
        const TPropInfo* Prop;
        const TFormObject* Obj;
        const TFormProperty* Source;
    };
    struct TEventBinding {
        TObject* Target;
        const TPropInfo* Prop;
        const TFormProperty* Source;
        TComponent* Owner;
        std::shared_ptr<bool> Alive; // of Owner, for a component that was there before
    };

    void Mark(TComponent& C);
    std::string UniqueRootName(const std::string& Name, TComponent* Owner) const;
    TComponent& Place(const TPlannedObject& Obj);
    void SetProperties(const TFormPlan& Plan, const TPlannedObject& Obj, TComponent& C,
                       bool Existing);
    void BindReferences();
    void BindHandlers();

    TFormScope& FScope;
    const TFormReadErrors& FErrors;
    const TFormValidator& FValidator;
    TRollbackJournal& FJournal;
    // The component of each planned object, in the plan's order.
    std::vector<TComponent*> FComponents;
    // Every component read, for Loaded.
    std::vector<std::pair<TComponent*, std::shared_ptr<bool>>> FLoaded;
    std::vector<TFixup> FFixups;
    std::vector<TEventBinding> FEvents;
};

} // namespace Rtl
