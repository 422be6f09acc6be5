/*
 * Takes snapshots of components before a form read changes them and plays them back when the read
 * fails. While the read runs, Save, Created, Binding and SaveClassName only fill lists. Undo then
 * takes one of two routes: it deletes a root the read made, or repairs an existing one step by
 * step. Entries carry a shared alive flag beside the component pointer, because the component may
 * be destroyed before its entry is used. A step run through Attempt turns an exception into an
 * entry in FFailures, so the steps after it still run.
 */
#include <mirage/streaming/RollbackJournal.h>

#include <mirage/streaming/FormPlan.h>

#include <new>

namespace Rtl {

namespace {

// Messages need something to call an unnamed component, so its class name stands in.
std::string Label(const TComponent& C) {
    return C.Name().empty() ? C.ClassName() : C.Name();
}

} // namespace

// The flag is held by shared_ptr, so it can still be read after the root itself is gone.
TRollbackJournal::TRollbackJournal(TComponent& Root, TRoot Kind)
    : FRoot(Root), FRootAlive(Root.AliveFlag()), FKind(Kind) {}

// The entry joins FSaved only once it is complete: if a getter raises halfway, no partial snapshot
// is left for Undo to replay.
void TRollbackJournal::Save(TComponent& C) {
    TSavedComponent S;
    S.Component = &C;
    S.Alive = C.AliveFlag();
    S.State = C.ComponentState();
    S.Name = C.Name();
    S.Parent = C.GetParentComponent();
    SaveProperties(C, {}, S.Props, 0);
    FSaved.push_back(std::move(S));
}

void TRollbackJournal::SaveClassName() {
    FClassName = FRoot.ClassName();
    FClassNameSaved = true;
}

void TRollbackJournal::Created(TComponent& C) {
    // A created root takes everything it owns along.
    if (FKind == TRoot::Existing)
        FCreated.emplace_back(&C, C.AliveFlag());
}

void TRollbackJournal::Binding(TObject& Target, const TPropInfo& Prop, const TComponent& Owner,
                               std::shared_ptr<bool> Alive, std::string OldName) {
    // A root made by the read is deleted whole, so its old handlers are never put back.
    if (FKind == TRoot::Created)
        return;
    FBindings.push_back({&Target, &Prop, std::move(Alive), std::move(OldName), &Owner});
}

void TRollbackJournal::SaveProperties(TObject& O, const std::string& Prefix,
                                      std::vector<TSavedProp>& Out, int Depth) {
    // Bounds the recursion if sub-objects refer back to each other. The component itself is depth
    // 0, and anything below depth 32 is left out of the snapshot.
    if (Depth > 32)
        return;
    for (const TPropInfo* P : O.ClassInfo().AllProperties()) {
        TSavedProp S;
        S.Target = &O;
        S.Prop = P;
        // Prefix "Font." and property Height give "Font.Height". On the component itself Path
        // stays empty, and the failure message uses the property's name.
        if (!Prefix.empty())
            S.Path = Prefix + P->Name;
        if (IsOrdinalKind(P->Kind)) {
            // Both accessors must exist, here and for the kinds below: RestoreProperty calls them
            // without checking.
            if (!P->GetOrd || !P->SetOrd)
                continue;
            S.Ord = P->GetOrd(O);
            Out.push_back(std::move(S));
            continue;
        }
        switch (P->Kind) {
        case TPropKind::Float:
            if (!P->GetFloat || !P->SetFloat)
                continue;
            S.Float = P->GetFloat(O);
            break;
        case TPropKind::String:
            if (!P->GetStr || !P->SetStr)
                continue;
            S.Str = P->GetStr(O);
            break;
        case TPropKind::Component:
            if (!P->GetComponent || !P->SetComponent)
                continue;
            S.Comp = P->GetComponent(O);
            break;
        case TPropKind::Binary:
            if (!P->GetBinary || !P->SetBinary)
                continue;
            S.Bytes = P->GetBinary(O);
            break;
        case TPropKind::Class:
            // A sub-object gets no entry of its own. Its properties go into the same flat list,
            // with the sub-object as their Target.
            if (P->GetObject)
                if (TPersistent* Sub = P->GetObject(O))
                    SaveProperties(*Sub, Prefix + P->Name + ".", Out, Depth + 1);
            continue;
        default: // events are bound by name and journaled as they are bound
            continue;
        }
        Out.push_back(std::move(S));
    }
}

// Sets a saved value back when it differs; true when it did. Only changed values are set, so
// setters with side effects (ShowHint clears ParentShowHint) are not run for nothing.
bool TRollbackJournal::RestoreProperty(const TSavedProp& S) {
    const TPropInfo& P = *S.Prop;
    TObject& O = *S.Target;
    if (IsOrdinalKind(P.Kind)) {
        if (P.GetOrd(O) == S.Ord)
            return false;
        P.SetOrd(O, S.Ord);
        return true;
    }
    switch (P.Kind) {
    case TPropKind::Float:
        if (P.GetFloat(O) == S.Float)
            return false;
        P.SetFloat(O, S.Float);
        return true;
    case TPropKind::String:
        if (P.GetStr(O) == S.Str)
            return false;
        P.SetStr(O, S.Str);
        return true;
    case TPropKind::Component:
        if (P.GetComponent(O) == S.Comp)
            return false;
        P.SetComponent(O, S.Comp);
        return true;
    case TPropKind::Binary:
        if (P.GetBinary(O) == S.Bytes)
            return false;
        P.SetBinary(O, S.Bytes);
        return true;
    default:
        return false;
    }
}

template <class Describe>
void TRollbackJournal::Record(Describe&& What, const char* Reason) noexcept {
    try {
        // Reason may point into the exception being handled, so its text is copied into the entry
        // while that exception still exists. Building the description can itself raise, hence the
        // call to What inside the try.
        FFailures.push_back({What(), Reason});
    } catch (...) {
        ++FUnrecorded; // out of memory while recording: counted, the undo goes on
    }
}

// What is a callable, so the description is built only when the step fails. bad_alloc is caught
// ahead of std::exception, its base class, to get its own wording.
template <class Step, class Describe> void TRollbackJournal::Attempt(Step&& Fn, Describe&& What) {
    try {
        Fn();
    } catch (const std::bad_alloc&) {
        Record(What, "out of memory");
    } catch (const std::exception& E) {
        Record(What, E.what());
    } catch (...) {
        Record(What, "an error that is not a std::exception");
    }
}

void TRollbackJournal::Undo() {
    if (FKind == TRoot::Created) {
        if (*FRootAlive)
            delete &FRoot;
        // FRoot refers to a destroyed object from here on, so nothing below may run.
        return;
    }
    UndoExisting();
    if (FClassNameSaved && *FRootAlive)
        Attempt(
            [&] {
                // When the saved name equals the registered class's own name, an empty string is
                // passed. With a registered TForm, a saved TForm1 is set as it is, while a saved
                // TForm becomes empty.
                FRoot.SetStreamedClassName(FClassName == FRoot.ClassInfo().Name ? std::string()
                                                                                : FClassName);
            },
            [&] { return "restoring the class name " + FClassName + " of " + Label(FRoot); });
}

void TRollbackJournal::UndoExisting() {
    // Existing components go back to their parents first, so destroying a created container
    // does not take them along.
    for (TSavedComponent& S : FSaved)
        if (*S.Alive && S.Component != &FRoot && S.Component->GetParentComponent() != S.Parent)
            Attempt([&] { S.Component->SetParentComponent(S.Parent); },
                    [&] {
                        return "putting " + Label(*S.Component) + " back on " +
                               (S.Parent ? Label(*S.Parent) : std::string("no parent"));
                    });
    // The flag is read just before each delete, because destroying one entry may already have
    // destroyed another that it owned.
    for (auto It = FCreated.rbegin(); It != FCreated.rend(); ++It)
        if (*It->second)
            delete It->first;
    FCreated.clear();
    for (TSavedComponent& S : FSaved) {
        if (!*S.Alive)
            continue;
        // Setting one property can move another (Color and ParentColor): a few passes until
        // nothing differs. What fails is recorded from the last pass only: an earlier pass may
        // fail where a later one, after another value came back, succeeds.
        const std::size_t Before = FFailures.size();
        // The limit of three ends the loop even when two properties keep changing each other. A
        // pass in which nothing was set ends it sooner.
        for (int Pass = 0; Pass < 3; ++Pass) {
            FFailures.resize(Before);
            bool Changed = false;
            // Each property has its own Attempt, so one failing setter does not keep the rest from
            // being restored.
            for (const TSavedProp& P : S.Props)
                Attempt([&] { Changed |= RestoreProperty(P); },
                        [&] {
                            return "restoring " + (P.Path.empty() ? P.Prop->Name : P.Path) +
                                   " of " + (S.Name.empty() ? Label(*S.Component) : S.Name);
                        });
            if (!Changed)
                break;
        }
        Attempt([&] { S.Component->SetName(S.Name); },
                [&] { return "renaming " + Label(*S.Component) + " back to '" + S.Name + "'"; });
        // Clears both flags, then sets again only those in the snapshot: if csLoading alone was
        // saved, csReading ends up off. This comes after the setters and the rename, which
        // therefore run under the state the read left.
        S.Component->SetComponentState(csLoading | csReading, false);
        S.Component->SetComponentState(S.State & (csLoading | csReading), true);
    }
    for (const TBinding& B : FBindings) {
        if (!*B.Alive)
            continue;
        Attempt(
            [&] {
                // Only the handler's name was journaled, so the handler is looked up on the root
                // again. An empty name, or one the root does not resolve, leaves the event
                // cleared.
                const THandler* H = B.OldName.empty() ? nullptr : FRoot.FindHandler(B.OldName);
                if (H)
                    B.Prop->SetEvent(*B.Target, B.OldName, *H);
                else
                    B.Prop->SetEvent(*B.Target, "", nullptr);
            },
            [&] { return "restoring " + B.Prop->Name + " of " + Label(*B.Owner); });
    }
}

} // namespace Rtl
