/*
 * Walks the tree depth first, resolves classes, property paths and values, and throws at the first
 * thing that does not fit. Plan works from classes alone, for a root that does not exist yet, and
 * Bind completes that plan once the scope has its root; PlanInto does both in one walk, with
 * FInstance telling the walk that a root is there. FNames and FReferences are filled on the way,
 * because a reference can be judged only when the names in the file are known.
 */
#include <mirage/streaming/FormValidator.h>

#include <mirage/core/Forms.h>
#include <mirage/graphics/Colors.h>
#include <mirage/streaming/FormWriter.h>

#include <algorithm>
#include <limits>

namespace Rtl {

namespace {

// False for an empty string and for one with a sign or a space, so what passes can be read as an
// unsigned number.
bool IsDecimal(std::string_view S) {
    return !S.empty() &&
           std::all_of(S.begin(), S.end(), [](char C) { return C >= '0' && C <= '9'; });
}

bool IsDotted(std::string_view Path) {
    return Path.find('.') != std::string_view::npos;
}

// The objects of a tree, and their properties added to Properties: the plan holds one entry for
// each, and a vector that grows holds twice what it keeps for a while.
std::size_t CountObjects(const TFormObject& Obj, std::size_t& Properties) {
    // The object counts itself, so a root with two childless children gives 3. Properties is added
    // to and never reset, which is why the caller starts it at zero.
    std::size_t N = 1;
    Properties += Obj.Properties.size();
    for (const TFormObject& C : Obj.Children)
        N += CountObjects(C, Properties);
    return N;
}

} // namespace

// Leaves handlers, references and clashes with existing component names to Bind, since those need
// the root. The plan must not be applied before Bind has run on it.
TFormPlan TFormValidator::Plan() {
    const TFormObject& Tree = FScope.Tree();
    TFormPlan Plan;
    const TClassInfo* Class = GetClass(Tree.ClassName);
    if (!Class) {
        // The form keeps the file's class name and writes it back: it must be one that text can
        // hold (a binary file can name any bytes).
        if (!IsValidIdent(Tree.ClassName))
            FErrors.Fail(Tree.Pos, "invalid class name '" + Tree.ClassName + "'");
        Class = &TForm::StaticClassInfo();
        Plan.KeepsFileClassName = true;
    } else if (!Class->InheritsFrom(TComponent::StaticClassInfo()) || !Class->Factory) {
        FErrors.CannotBeCreated(Tree);
    }
    // Keeps the walk away from FScope.Root(), which is not set yet when a new root is planned.
    FInstance = false;
    Walk(Plan, *Class);
    return Plan;
}

// The scope must have its root already. Properties are resolved on that component's own class, so
// the class name the file gives the root plays no part here.
TFormPlan TFormValidator::PlanInto() {
    TFormPlan Plan;
    FInstance = true;
    Walk(Plan, FScope.Root()->ClassInfo());
    return Plan;
}

void TFormValidator::Walk(TFormPlan& Plan, const TClassInfo& RootClass) {
    const TFormObject& Tree = FScope.Tree();
    // Kept for ReferenceClass, which answers with it when a reference names the root itself.
    FRootClass = &RootClass;
    FNames.clear();
    FReferences.clear();
    std::size_t Properties = 0;
    // CountObjects also fills Properties, so this line has to run before the next reserve.
    Plan.Objects.reserve(CountObjects(Tree, Properties));
    Plan.Properties.reserve(Properties);
    // VisitObject checks the names of children only, so the root's name is checked here. An empty
    // name is allowed.
    if (!Tree.Name.empty() && !IsValidIdent(Tree.Name))
        FErrors.InvalidComponentName(Tree);
    VisitObject(Plan, Tree, &RootClass, TPlannedObject::NoParent, false);
    // Comes after the whole walk, because a reference may name a component further down the file.
    if (FInstance)
        CheckReferences();
}

// Needs the scope's root set and a plan made by Plan. FNames still holds the file's names from
// that walk and is used again here, so only FReferences is cleared.
void TFormValidator::Bind(TFormPlan& Plan) {
    // What the classes decide was checked before the root was made, and the walk would find it
    // again: only what needs the instance is left, in file order.
    FInstance = true;
    FReferences.clear();
    for (std::size_t I = 0; I < Plan.Objects.size(); ++I) {
        TPlannedObject& Obj = Plan.Objects[I];
        const TFormObject& Source = *Obj.Source;
        if (Obj.Inherited) {
            // Its class is the component's, which only the root knows.
            Obj.Class = &FindInherited(Source).ClassInfo();
            // The entries are overwritten in place, so their number and every FirstProperty stay
            // as they were.
            for (std::size_t K = 0; K < Source.Properties.size(); ++K)
                Plan.Properties[Obj.FirstProperty + K] =
                    PlanProperty(Source, Obj.Class, Source.Properties[K]);
            // With FInstance set, PlanProperty has already checked this object's links; going on
            // to the loop below would check them a second time.
            continue;
        }
        if (I > 0)
            CheckNameIsFree(Source);
        for (std::size_t K = 0; K < Source.Properties.size(); ++K) {
            const TPlannedProperty& P = Plan.Properties[Obj.FirstProperty + K];
            // An entry without a Setter has a path that the classes could not settle, so whether
            // it is a link is not known here.
            if (P.Setter && IsLink(*P.Setter, *P.Source))
                CheckLink(Source, *P.Source, *P.Setter);
        }
    }
    CheckReferences();
}

// Appends the object and its properties and then recurses, which gives the order parent, first
// child, that child's own children, next child. The applier relies on a parent coming first.
void TFormValidator::VisitObject(TFormPlan& Plan, const TFormObject& Obj, const TClassInfo* Class,
                                 std::uint32_t Parent, bool Inherited) {
    // Taken before the push, so it is the slot this object is about to fill; its children receive
    // it as their Parent.
    const auto Index = static_cast<std::uint32_t>(Plan.Objects.size());
    TPlannedObject Planned;
    Planned.Source = &Obj;
    Planned.Class = Class;
    Planned.Parent = Parent;
    Planned.FirstProperty = static_cast<std::uint32_t>(Plan.Properties.size());
    Planned.Inherited = Inherited;
    Plan.Objects.push_back(Planned);
    // All properties of the object go in before any child adds its own. That keeps them together,
    // so FirstProperty is enough to find them.
    for (const TFormProperty& FP : Obj.Properties)
        Plan.Properties.push_back(PlanProperty(Obj, Class, FP));
    for (const TFormObject& Child : Obj.Children) {
        if (!Child.Name.empty() && !IsValidIdent(Child.Name))
            FErrors.InvalidComponentName(Child);
        const TClassInfo* ChildClass = nullptr;
        const bool ChildInherited = (Child.Flags & ffInherited) != 0;
        if (ChildInherited) {
            Plan.HasInherited = true;
            // Without the instance the file's class stands in; it is checked again on the
            // component (see Bind).
            ChildClass = FInstance ? &FindInherited(Child).ClassInfo() : GetClass(Child.ClassName);
        } else {
            ChildClass = CreatedClass(Child);
            if (FInstance)
                CheckNameIsFree(Child);
        }
        // Placement can be judged only when both classes are known. Before the root exists, an
        // inherited object of an unregistered class has none.
        if (ChildClass && Class) {
            // An empty answer means the child may be placed there; otherwise the text is the
            // reason shown in the message.
            const std::string Refusal = PlacementRefusal(*ChildClass, *Class);
            if (!Refusal.empty())
                FErrors.Fail(Child.Pos, "cannot place " + TFormReadErrors::Describe(Child) +
                                            " inside " + TFormReadErrors::Describe(Obj) + ": " +
                                            Refusal);
        }
        VisitObject(Plan, Child, ChildClass, Index, ChildInherited);
    }
}

// The class a child that is not inherited is created by; its name, unique in the file.
const TClassInfo* TFormValidator::CreatedClass(const TFormObject& Child) {
    const TClassInfo* Class = GetClass(Child.ClassName);
    // The reader knows only the registry, not which package a class comes from.
    if (!Class || !Class->InheritsFrom(TComponent::StaticClassInfo()))
        FErrors.Fail<EClassNotFound>(Child.Pos, "unknown class '" + Child.ClassName +
                                                    "' (register it with RegisterClass, or load "
                                                    "the package that has it)");
    if (!Class->Factory)
        FErrors.CannotBeCreated(Child);
    // emplace adds nothing when the name is already there and reports it through second. Nameless
    // objects are not entered, so a file may hold several of them. Inherited objects do not come
    // through here, and references find them through the root instead.
    if (!Child.Name.empty() && !FNames.emplace(Child.Name, Class).second)
        FErrors.Fail(Child.Pos, "duplicate component name '" + Child.Name + "'");
    return Class;
}

// Throws rather than returning null, so callers use the result without a test.
TComponent& TFormValidator::FindInherited(const TFormObject& Child) const {
    TComponent* Root = FScope.Root();
    TComponent* Existing = Root->FindComponent(Child.Name);
    if (!Existing)
        FErrors.Fail(Child.Pos,
                     "inherited component '" + Child.Name + "' not found in " + Root->ClassName());
    return *Existing;
}

// Looks only among the components the root already has; clashes within the file are caught by
// CreatedClass.
void TFormValidator::CheckNameIsFree(const TFormObject& Child) const {
    TComponent* Root = FScope.Root();
    if (!Child.Name.empty() && Root->FindComponent(Child.Name))
        FErrors.Fail(Child.Pos, "a component named '" + Child.Name + "' already exists in " +
                                    Root->ClassName());
}

TPlannedProperty TFormValidator::PlanProperty(const TFormObject& Obj, const TClassInfo* Class,
                                              const TFormProperty& FP) {
    TPlannedProperty Planned;
    Planned.Source = &FP;
    Planned.OnSubObject = IsDotted(FP.Name);
    if (!Class)
        return Planned; // an inherited object whose class the root decides
    bool Unverifiable = false;
    // There is no instance to follow, so each step goes by the class the property declares:
    // Font.Height looks for Height on the ObjectClass of Font.
    const TPropInfo* P = WalkPropertyPath(
        *Class, FP.Name, [](const TPropInfo& Via) { return Via.ObjectClass; }, Unverifiable);
    if (!P) {
        // Only a name that is certainly missing is an error at this point.
        if (!Unverifiable)
            FErrors.UnknownProperty(Obj, FP);
        return Planned; // a sub-object of undeclared class: checked when it is set
    }
    // The value is checked before Setter is filled in, so an entry with a Setter has a value that
    // fits it.
    Planned.Ord = CheckValue(Obj, *P, FP);
    Planned.Setter = P;
    if (FInstance && IsLink(*P, FP))
        CheckLink(Obj, FP, *P);
    return Planned;
}

// Expects a property that passed IsLink. A handler does not depend on the rest of the file and is
// looked up at once, while a reference is queued for CheckReferences.
void TFormValidator::CheckLink(const TFormObject& Obj, const TFormProperty& FP,
                               const TPropInfo& P) {
    if (P.Kind == TPropKind::Component)
        FReferences.push_back({&Obj, &FP, &P});
    else if (!FScope.FindHandler(FP.Value.Str))
        FErrors.Fail(TFormReadErrors::ValuePos(FP), "unknown event handler '" + FP.Value.Str +
                                                        "' for " +
                                                        TFormReadErrors::Context(Obj, FP));
}

void TFormValidator::CheckReferences() const {
    for (const auto& [Obj, Prop, Info] : FReferences) {
        const std::string& Name = Prop->Value.Str;
        const TClassInfo* Class = ReferenceClass(Name);
        const TSourcePos& Pos = TFormReadErrors::ValuePos(*Prop);
        if (!Class)
            FErrors.Fail(Pos, "unknown component '" + Name + "' for " +
                                  TFormReadErrors::Context(*Obj, *Prop));
        // A property that declares no ObjectClass accepts a component of any class.
        if (Info->ObjectClass && !Class->InheritsFrom(*Info->ObjectClass))
            FErrors.NotA(Pos, Name, Class->Name, *Info->ObjectClass,
                         TFormReadErrors::Context(*Obj, *Prop));
    }
}

// The class of the component a reference names, or nullptr when there is none. The file's
// components do not exist yet; their classes are known.
const TClassInfo* TFormValidator::ReferenceClass(std::string_view Name) const {
    TComponent* Root = FScope.Root();
    std::size_t Dot = Name.find('.');
    std::string_view OwnerName = Dot == std::string_view::npos ? "" : Name.substr(0, Dot);
    std::string_view Rest = Dot == std::string_view::npos ? Name : Name.substr(Dot + 1);
    // Button1 and Form1.Button1, with Form1 as the root, search the same place for Button1.
    if (Dot == std::string_view::npos || FScope.IsRootName(OwnerName)) {
        // Only a name without a dot can mean the root itself.
        if (Dot == std::string_view::npos && FScope.IsRootName(Name))
            return FRootClass;
        // The file's own names come first, since those components may not exist yet. What the root
        // already holds, inherited components included, is found by the search after it.
        auto It = FNames.find(Rest);
        if (It != FNames.end())
            return It->second;
        TComponent* C = Root->FindComponent(Rest);
        return C ? &C->ClassInfo() : nullptr;
    }
    // Another owner already exists with its components, so the instances themselves are asked.
    TComponent* Other = FScope.FindOtherOwner(OwnerName);
    TComponent* C = Other ? Other->FindComponent(Rest) : nullptr;
    return C ? &C->ClassInfo() : nullptr;
}

// Returns the number to set for the ordinal kinds and 0 for the others, whose value the applier
// takes from the tree. Failure is always an exception, so 0 is no sign of an error.
std::int64_t TFormValidator::CheckValue(const TFormObject& Obj, const TPropInfo& P,
                                        const TFormProperty& FP) const {
    const TFormValue& V = FP.Value;
    // Called before the kind of value is looked at, so a read-only property is reported as such
    // even when its value is wrong too.
    auto NeedSetter = [&](bool Has) {
        if (!Has)
            FErrors.Fail(FP.Pos, TFormReadErrors::Context(Obj, FP) + " is read-only");
    };
    if (IsOrdinalKind(P.Kind)) {
        NeedSetter(bool(P.SetOrd));
        return Ordinal(Obj, P, FP);
    }
    switch (P.Kind) {
    case TPropKind::Float:
        NeedSetter(bool(P.SetFloat));
        // An integer will do for a Float property, so a whole number needs no decimal point.
        if (!V.IsFloat() && !V.IsInteger())
            WrongKind(Obj, FP, "a number");
        break;
    case TPropKind::String:
        NeedSetter(bool(P.SetStr));
        if (V.Kind != TFormValueKind::String)
            WrongKind(Obj, FP, "a string");
        break;
    case TPropKind::Component:
        NeedSetter(bool(P.SetComponent));
        if (V.Kind != TFormValueKind::Ident && V.Kind != TFormValueKind::Nil)
            WrongKind(Obj, FP, "a component name");
        break;
    case TPropKind::Event:
        NeedSetter(bool(P.SetEvent));
        if (V.Kind != TFormValueKind::Ident && V.Kind != TFormValueKind::Nil)
            WrongKind(Obj, FP, "an event handler name");
        // Only an identifier is tested; nil carries no name and passes.
        if (V.Kind == TFormValueKind::Ident && !IsValidIdent(V.Str))
            FErrors.Fail(TFormReadErrors::ValuePos(FP), "invalid event handler name '" + V.Str +
                                                            "' for " +
                                                            TFormReadErrors::Context(Obj, FP));
        break;
    case TPropKind::Binary:
        NeedSetter(bool(P.SetBinary));
        if (V.Kind != TFormValueKind::Binary)
            WrongKind(Obj, FP, "binary data");
        break;
    // Reached when a path ends at the object itself, as in Font = 1 instead of Font.Height = 1.
    case TPropKind::Class:
        FErrors.Fail(FP.Pos, TFormReadErrors::Context(Obj, FP) +
                                 " is an object: set its properties ('" + FP.Name +
                                 ".Name = ...')");
    default:
        break; // the ordinal kinds, above
    }
    return 0;
}

// Turns a value into the 64-bit number that SetOrd takes. WrongKind, OutOfRange and NotAValue all
// end in Fail, which throws, so a case that ends with one of them does not run on into the next.
std::int64_t TFormValidator::Ordinal(const TFormObject& Obj, const TPropInfo& P,
                                     const TFormProperty& FP) const {
    const TFormValue& V = FP.Value;
    const TSourcePos& Pos = TFormReadErrors::ValuePos(FP);
    switch (P.Kind) {
    case TPropKind::Integer:
    case TPropKind::Int64:
        if (V.IsInteger()) {
            // The limits are inclusive and apply to Integer alone: with MaxValue 100, 100 passes
            // and 101 is refused. An Int64 property takes any value the tree can hold.
            if (P.Kind == TPropKind::Integer && (V.Int < P.MinValue || V.Int > P.MaxValue))
                OutOfRange(Obj, FP);
            return V.Int;
        }
        if (V.Kind == TFormValueKind::Ident) {
            if (P.IdentToInt)
                if (auto I = P.IdentToInt(V.Str))
                    return *I;
            FErrors.Fail(Pos, "unknown identifier '" + V.Str + "' for " +
                                  TFormReadErrors::Context(Obj, FP));
        }
        WrongKind(Obj, FP, "an integer");
    case TPropKind::Boolean:
        if (!V.IsBoolean())
            WrongKind(Obj, FP, "True or False");
        return V.Kind == TFormValueKind::True ? 1 : 0;
    case TPropKind::Enumeration:
        if (V.Kind == TFormValueKind::Ident && P.Enum) {
            if (auto I = P.Enum->ValueOf(V.Str))
                return *I;
            NotAValue(Obj, FP, V.Str, P.Enum->TypeName);
        }
        // Without an enumeration table there is no name or limit to compare with, so the number is
        // taken as it is.
        if (V.IsInteger() && !P.Enum)
            return V.Int;
        // An integer without Enum has returned above, so Enum can be dereferenced. An enumeration
        // without MaxNumber takes names only, and a number for it ends in WrongKind.
        if (V.IsInteger() && P.Enum->MaxNumber) {
            if (V.Int < 0 || V.Int > *P.Enum->MaxNumber)
                OutOfRange(Obj, FP);
            return V.Int;
        }
        WrongKind(Obj, FP, P.Enum ? "a value of " + P.Enum->TypeName : "an integer");
    case TPropKind::Set: {
        if (V.Kind != TFormValueKind::Set)
            WrongKind(Obj, FP, P.Enum ? "a set of " + P.Enum->TypeName : "a set");
        // Each element sets the bit of its ordinal: elements 0 and 3 give 1 + 8 = 9. An empty set
        // gives 0, and a repeated element changes nothing.
        std::uint64_t Bits = 0;
        for (const std::string& E : V.Elements) {
            std::optional<int> I = P.Enum ? P.Enum->ValueOf(E) : std::nullopt;
            // A name is tried first, then a plain number. At most three digits are accepted, so
            // stoi sees no more than 999 and cannot overflow.
            if (!I && IsDecimal(E) && E.size() < 4)
                I = std::stoi(E);
            // The mask has 64 bits, and shifting by 64 or more would be undefined, so 63 is the
            // highest element.
            if (!I || *I < 0 || *I >= 64)
                NotAValue(Obj, FP, E, P.Enum ? P.Enum->TypeName : "the set");
            Bits |= std::uint64_t(1) << *I;
        }
        // Element 63 lands on the sign bit: the result is then negative, but the bits are kept.
        return static_cast<std::int64_t>(Bits);
    }
    case TPropKind::Color:
        if (V.IsInteger()) {
            // Signed and unsigned 32-bit notations are both accepted, so the range runs from
            // -2147483648 to 4294967295.
            if (V.Int < std::numeric_limits<std::int32_t>::min() ||
                V.Int > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
                OutOfRange(Obj, FP);
            // Going through 32 unsigned bits makes both notations agree: -1 and 4294967295 give
            // the same colour.
            return static_cast<TColor>(static_cast<std::uint32_t>(V.Int));
        }
        if (V.Kind == TFormValueKind::Ident) {
            // The property's own identifiers are tried before the general colour names, so they
            // win when both know a name.
            if (P.IdentToInt)
                if (auto I = P.IdentToInt(V.Str))
                    return *I;
            if (auto C = IdentToColor(V.Str))
                return *C;
            FErrors.Fail(Pos,
                         "unknown colour '" + V.Str + "' for " + TFormReadErrors::Context(Obj, FP));
        }
        WrongKind(Obj, FP, "a colour");
    default:
        WrongKind(Obj, FP, "an ordinal value");
    }
}

void TFormValidator::WrongKind(const TFormObject& Obj, const TFormProperty& FP,
                               const std::string& Expected) const {
    FErrors.Fail(TFormReadErrors::ValuePos(FP), TFormReadErrors::Context(Obj, FP) + " expects " +
                                                    Expected + ", found " + FP.Value.Describe());
}

// Prints the integer field of the value, so it is meant only for values that passed IsInteger.
void TFormValidator::OutOfRange(const TFormObject& Obj, const TFormProperty& FP) const {
    FErrors.Fail(TFormReadErrors::ValuePos(FP), "integer " + std::to_string(FP.Value.Int) +
                                                    " out of range for " +
                                                    TFormReadErrors::Context(Obj, FP));
}

// Value is passed separately because in a set it is the one element at fault, not the whole value.
void TFormValidator::NotAValue(const TFormObject& Obj, const TFormProperty& FP,
                               const std::string& Value, const std::string& TypeName) const {
    FErrors.Fail(TFormReadErrors::ValuePos(FP), "'" + Value + "' is not a value of " + TypeName +
                                                    " (" + TFormReadErrors::Context(Obj, FP) + ")");
}

} // namespace Rtl
