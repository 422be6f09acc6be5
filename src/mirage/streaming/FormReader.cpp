#include <mirage/streaming/FormReader.h>

#include <mirage/streaming/FormApplier.h>
#include <mirage/streaming/FormPlan.h>
#include <mirage/streaming/FormReadErrors.h>
#include <mirage/streaming/FormScope.h>
#include <mirage/streaming/FormValidator.h>
#include <mirage/streaming/RollbackJournal.h>

// A read in three parts: the validator checks the tree and makes a plan of what to create and
// set, the applier carries the plan out, and the journal undoes what the applier did when a
// step fails.

namespace Rtl {

TComponent* ReadComponentTree(const TFormObject& Tree, TComponent* Owner,
                              const TFormReadOptions& Options) {
    const TFormReadErrors Errors(Options.FileName);
    TFormScope Scope(Tree, Options);
    TFormValidator Validator(Scope, Errors);
    // Everything that needs no instance is checked before anything is created.
    TFormPlan Plan = Validator.Plan();
    TComponent* Root = TFormApplier::CreateRoot(Plan, Owner, Errors);
    TRollbackJournal Journal(*Root, TRollbackJournal::TRoot::Created);
    try {
        if (Plan.KeepsFileClassName)
            Root->SetStreamedClassName(Tree.ClassName);
        Scope.SetRoot(*Root);
        Validator.Bind(Plan);
        TFormApplier(Scope, Errors, Validator, Journal).Apply(Plan, Owner, false);
    } catch (...) {
        Journal.Undo();
        throw;
    }
    return Root;
}

void ReadComponentTreeInto(TComponent& Root, const TFormObject& Tree,
                           const TFormReadOptions& Options) {
    const TFormReadErrors Errors(Options.FileName);
    TFormScope Scope(Tree, Options);
    Scope.SetRoot(Root);
    TFormValidator Validator(Scope, Errors);
    TFormPlan Plan = Validator.PlanInto();
    TRollbackJournal Journal(Root, TRollbackJournal::TRoot::Existing);
    Journal.Save(Root);
    for (const TPlannedObject& Obj : Plan.Objects)
        if (Obj.Inherited)
            Journal.Save(*Root.FindComponent(Obj.Source->Name));
    Journal.SaveClassName();
    try {
        // The root keeps the file's class name as a new root does: a class the runtime does not
        // know is one the root stands for, and is written back as the file names it.
        const TClassInfo* FileClass = GetClass(Tree.ClassName);
        if (!FileClass && IsValidIdent(Tree.ClassName))
            Root.SetStreamedClassName(Tree.ClassName);
        else if (FileClass == &Root.ClassInfo())
            Root.SetStreamedClassName({});
        TFormApplier(Scope, Errors, Validator, Journal).Apply(Plan, Root.Owner(), true);
    } catch (...) {
        Journal.Undo();
        throw;
    }
}

} // namespace Rtl
