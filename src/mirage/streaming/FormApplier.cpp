/*
 * Turns a checked plan into live components: one pass over the objects, then further passes over
 * what that pass collected. Place makes or finds a component and SetProperties sets its plain
 * values, while references go to FFixups and events to FEvents, since what they name may come
 * later in the file. Apply then works through both lists and runs the loading steps over FLoaded,
 * whose alive flags let it skip components destroyed meanwhile. The scope's root must be set
 * before Apply, and the lists are not cleared, so one applier serves one read.
 */
#include <mirage/streaming/FormApplier.h>

namespace Rtl {

// Static because the root has to exist before it can be put into the scope that Apply works on. A
// factory that throws is reported at the object's place, and one that returns null becomes an
// error too, so the caller may dereference the result.
TComponent* TFormApplier::CreateRoot(const TFormPlan& Plan, TComponent* Owner,
                                     const TFormReadErrors& Errors) {
    const TPlannedObject& Root = Plan.Objects.front();
    TComponent* C = Errors.Guarded(Root.Source->Pos, "creating", Root.Source->ClassName,
                                   [&] { return Root.Class->Factory(Owner); });
    if (!C)
        Errors.CreatedNothing(*Root.Source);
    return C;
}

// Keeps the component's alive flag beside the pointer, so the later passes can test whether the
// pointer still holds before they use it.
void TFormApplier::Mark(TComponent& C) {
    C.SetComponentState(TComponentState(csLoading | csReading), true);
    FLoaded.emplace_back(&C, C.AliveFlag());
}

// Tries the name as given, then with _1, _2 and so on. If other components hold Form1 and Form1_1,
// the result is Form1_2. Without a name or an owner there is nothing to clash with.
std::string TFormApplier::UniqueRootName(const std::string& Name, TComponent* Owner) const {
    if (Name.empty() || !Owner)
        return Name;
    std::string Candidate = Name;
    for (int I = 1;; ++I) {
        TComponent* Other = Owner->FindComponent(Candidate);
        // Finding the root itself is no clash: a root read into again keeps its name instead of
        // gaining a suffix.
        if (!Other || Other == FScope.Root())
            return Candidate;
        Candidate = Name + "_" + std::to_string(I);
    }
}

void TFormApplier::Apply(const TFormPlan& Plan, TComponent* Owner, bool Existing) {
    TComponent& Root = *FScope.Root();
    const TFormObject& Tree = FScope.Tree();
    // Sized at once so that an index in Plan.Objects, such as Parent, is also the index of the
    // component here.
    FComponents.resize(Plan.Objects.size());
    FComponents[0] = &Root;
    FLoaded.reserve(Plan.Objects.size());
    Mark(Root);
    if (!Tree.Name.empty())
        FErrors.Guarded(Tree.Pos, "naming", Tree.Name,
                        [&] { Root.SetName(UniqueRootName(Tree.Name, Owner)); });
    SetProperties(Plan, Plan.Objects[0], Root, Existing);
    // Each object comes after its parent: it is created, named, placed and given its properties
    // before the next one.
    for (std::size_t I = 1; I < Plan.Objects.size(); ++I) {
        const TPlannedObject& Obj = Plan.Objects[I];
        TComponent& C = Place(Obj);
        FComponents[I] = &C;
        SetProperties(Plan, Obj, C, Obj.Inherited);
    }
    BindReferences();
    BindHandlers();
    // csReading is gone from all of them before the first Loaded runs, so a Loaded that looks at
    // its neighbours finds none still reading.
    for (auto& [C, Alive] : FLoaded)
        if (*Alive)
            C->SetComponentState(csReading, false);
    // The flag is tested anew at each step, since a Loaded call may destroy components later in
    // the list.
    for (auto& [C, Alive] : FLoaded)
        if (*Alive) {
            // Its name as it was before Loaded, which may rename it.
            const std::string Name = C->Name();
            // FLoaded keeps no tree object, so a failure is placed at the root's position and only
            // the name tells which component it was.
            FErrors.Guarded(Tree.Pos, "loading", Name, [Loading = C] { Loading->Loaded(); });
        }
    for (auto& [C, Alive] : FLoaded)
        if (*Alive)
            C->SetComponentState(csLoading, false);
}

// The component of a planned object other than the root, made (or found) and put on its parent.
TComponent& TFormApplier::Place(const TPlannedObject& Obj) {
    const TFormObject& Source = *Obj.Source;
    TComponent& Root = *FScope.Root();
    TComponent* C = nullptr;
    if (Obj.Inherited) {
        C = Root.FindComponent(Source.Name);
        // The validator found this component earlier, but setters that have run since may have
        // renamed or removed it.
        if (!C)
            FErrors.Fail(Source.Pos, "inherited component '" + Source.Name + "' not found");
        Mark(*C);
    } else {
        C = FErrors.Guarded(Source.Pos, "creating", Source.ClassName,
                            [&] { return Obj.Class->Factory(&Root); });
        if (!C)
            FErrors.CreatedNothing(Source);
        // Recorded before naming and placing, so that if either fails the journal already knows
        // the component.
        FJournal.Created(*C);
        Mark(*C);
        // A new component takes over the root's design state before it gets its name and
        // properties; an inherited one keeps the state it has.
        if (Root.HasState(csDesigning))
            C->SetDesigning(true);
        if (!Source.Name.empty())
            FErrors.Guarded(Source.Pos, "naming", Source.Name, [&] { C->SetName(Source.Name); });
    }
    // The plan lists a parent before its children, so this slot is already filled.
    TComponent* Parent = FComponents[Obj.Parent];
    // Done for inherited components as well, which puts them under the parent the file gives.
    FErrors.Guarded(Source.Pos, "placing", Source.Name, [&] { C->SetParentComponent(Parent); });
    return *C;
}

// Sets plain values at once and queues references and events. Existing decides whether an event
// binding carries its owner's alive flag, and BindHandlers journals only bindings that have one.
void TFormApplier::SetProperties(const TFormPlan& Plan, const TPlannedObject& Obj, TComponent& C,
                                 bool Existing) {
    const TFormObject& Source = *Obj.Source;
    // Resolved on the class the component has: a property of one name is set as planned.
    const bool AsPlanned = Obj.Class == &C.ClassInfo();
    // Entry FirstProperty + K of the plan belongs to property K of the object: with FirstProperty
    // 5, the third property has entry 7.
    for (std::size_t K = 0; K < Source.Properties.size(); ++K) {
        const TPlannedProperty& Planned = Plan.Properties[Obj.FirstProperty + K];
        const TFormProperty& FP = *Planned.Source;
        TObject* Target = &C;
        const TPropInfo* P = nullptr;
        // The shortcut holds only for an undotted name on exactly the planned class. A factory may
        // return an object of another class, and then the name is looked up again.
        if (AsPlanned && Planned.Setter && !Planned.OnSubObject) {
            P = Planned.Setter;
        } else {
            // A dotted path is walked on the sub-objects themselves.
            bool Nil = false;
            bool Unverifiable = false;
            P = WalkPropertyPath(
                C.ClassInfo(), FP.Name,
                [&](const TPropInfo& Via) -> const TClassInfo* {
                    // Each step moves Target one object down. For Font.Height it starts at the
                    // component and ends at the Font object, on whose actual class Height is then
                    // looked up.
                    TPersistent* Sub = Via.GetObject ? Via.GetObject(*Target) : nullptr;
                    if (!Sub) {
                        Nil = true;
                        return nullptr;
                    }
                    Target = Sub;
                    return &Sub->ClassInfo();
                },
                Unverifiable);
            if (!P) {
                // The walk gives null both for an unassigned sub-object and for an undeclared
                // name; Nil tells the two apart.
                if (Nil)
                    FErrors.Fail(FP.Pos, "cannot set " + TFormReadErrors::Context(Source, FP) +
                                             ": its object is not assigned");
                FErrors.UnknownProperty(Source, FP);
            }
        }
        // The planned property was checked with this value; another one is checked here.
        const std::int64_t Ord =
            P == Planned.Setter ? Planned.Ord : FValidator.CheckValue(Source, *P, FP);
        const TFormValue& V = FP.Value;
        const std::string_view What = FP.Name;
        // The ordinal kinds were all reduced to one 64-bit number by the check, so a single setter
        // call serves them.
        if (IsOrdinalKind(P->Kind)) {
            FErrors.Guarded(FP.Pos, "setting", What, [&] { P->SetOrd(*Target, Ord); });
            continue;
        }
        switch (P->Kind) {
        case TPropKind::Float:
            FErrors.Guarded(FP.Pos, "setting", What,
                            [&] { P->SetFloat(*Target, static_cast<double>(V.AsFloat())); });
            break;
        case TPropKind::String:
            FErrors.Guarded(FP.Pos, "setting", What, [&] { P->SetStr(*Target, V.Str); });
            break;
        case TPropKind::Binary:
            FErrors.Guarded(FP.Pos, "setting", What, [&] { P->SetBinary(*Target, V.Bytes); });
            break;
        case TPropKind::Component:
            FFixups.push_back({Target, P, &Source, &FP});
            break;
        case TPropKind::Event:
            FEvents.push_back(
                {Target, P, &FP, &C, Existing ? C.AliveFlag() : std::shared_ptr<bool>()});
            break;
        default:
            break; // a Class-kind property was refused by the check
        }
    }
}

// A value that is not an identifier, such as nil, leaves Name empty, and the setter then gets a
// null component.
void TFormApplier::BindReferences() {
    for (const TFixup& F : FFixups) {
        const TFormValue& V = F.Source->Value;
        const std::string_view Name = V.Kind == TFormValueKind::Ident ? V.Str : std::string_view();
        const TSourcePos& Pos = TFormReadErrors::ValuePos(*F.Source);
        TComponent* C = nullptr;
        if (!Name.empty()) {
            C = FScope.FindReference(Name);
            if (!C)
                FErrors.Fail(Pos, "unknown component '" + std::string(Name) + "'");
            // The plan was checked against expected classes; this tests the component that is
            // really there. A property without ObjectClass takes a component of any class.
            if (F.Prop->ObjectClass && !C->ClassInfo().InheritsFrom(*F.Prop->ObjectClass))
                FErrors.NotA(Pos, Name, C->ClassName(), *F.Prop->ObjectClass,
                             TFormReadErrors::Context(*F.Obj, *F.Source));
        }
        FErrors.Guarded(Pos, "setting", F.Prop->Name, [&] { F.Prop->SetComponent(*F.Target, C); });
    }
}

void TFormApplier::BindHandlers() {
    static const std::string None;
    for (TEventBinding& E : FEvents) {
        const TFormValue& V = E.Source->Value;
        const std::string& Name = V.Kind == TFormValueKind::Ident ? V.Str : None;
        const TSourcePos& Pos = TFormReadErrors::ValuePos(*E.Source);
        THandler H;
        if (!Name.empty()) {
            const THandler* Found = FScope.FindHandler(Name);
            if (!Found)
                FErrors.Fail(Pos, "unknown event handler '" + Name + "'");
            // Copied, because the original stays with the root or the scope and may serve further
            // events; the copy is then moved into the setter.
            H = *Found;
        }
        // The old handler name has to be read before SetEvent replaces it. A property without
        // GetEventName is journaled with an empty one.
        if (E.Alive)
            FJournal.Binding(*E.Target, *E.Prop, *E.Owner, E.Alive,
                             E.Prop->GetEventName ? E.Prop->GetEventName(*E.Target)
                                                  : std::string());
        FErrors.Guarded(Pos, "setting", E.Prop->Name,
                        [&] { E.Prop->SetEvent(*E.Target, Name, std::move(H)); });
    }
}

} // namespace Rtl
