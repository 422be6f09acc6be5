/*
 * Turns a parsed form tree into live components, either as a new root or on top of an existing
 * one. Validate goes through the tree first, so a file with a wrong name, class or value is
 * refused before Apply changes anything. Apply then creates the children and sets plain values in
 * file order, but puts off component references and events until the components they name exist,
 * and calls Loaded at the end. For a new root Validate runs twice, before and after the instance
 * is made, and the second run and Apply reuse what the first found. When a read fails, a new root
 * is deleted, while an existing one is put back from saved values by Rollback.
 */
#include "streaming/FormReader.h"

#include "core/Forms.h"
#include "graphics/Colors.h"
#include "streaming/StreamUtil.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <unordered_map>

namespace Rtl {

namespace {

// The parts are views into Path, in order and one dot apart; WalkPath relies on that to join
// neighbouring parts again without copying. Empty segments are kept: "A..B" gives "A", "" and "B".
std::vector<std::string_view> SplitPath(std::string_view Path) {
    std::vector<std::string_view> Parts;
    std::size_t Start = 0;
    while (true) {
        std::size_t Dot = Path.find('.', Start);
        Parts.push_back(Path.substr(Start, Dot - Start));
        if (Dot == std::string_view::npos)
            break;
        Start = Dot + 1;
    }
    return Parts;
}

// Walks a dotted path: at each level the longest run of segments that names a property of the
// current class ("Picture.Data" may be one property), descending through Class-kind ones.
// Descend(Prop, Class&) moves to the sub-object; false stops the walk (Unverifiable).
template <class DescendFn>
const TPropInfo* WalkPath(const TClassInfo& Start, std::string_view Path, DescendFn Descend,
                          bool& Unverifiable) {
    // Most paths are one short name.
    if (std::find(Path.begin(), Path.end(), '.') == Path.end())
        return Start.FindProperty(Path);
    // A null result has two meanings from here on: with Unverifiable set, Descend could not enter
    // a sub-object; without it, no property has that name.
    std::vector<std::string_view> Parts = SplitPath(Path);
    const TClassInfo* C = &Start;
    std::size_t From = 0;
    while (true) {
        bool Moved = false;
        // The longest run is tried first. For "Glyph.Data" the whole name is looked up before
        // "Glyph", so a property whose own name has a dot wins over a sub-object. A step taken is
        // not undone if the rest then fails to match.
        for (std::size_t To = Parts.size(); To > From; --To) {
            std::string_view Name(
                Parts[From].data(),
                std::size_t(Parts[To - 1].data() + Parts[To - 1].size() - Parts[From].data()));
            const TPropInfo* P = C->FindProperty(Name);
            if (!P)
                continue;
            // The run reaches the end of the path, so this is the property itself, of whatever
            // kind. A shorter run is only of use if it leads into a sub-object.
            if (To == Parts.size())
                return P;
            if (P->Kind != TPropKind::Class)
                continue;
            const TClassInfo* Next = Descend(*P);
            if (!Next) {
                Unverifiable = true;
                return nullptr;
            }
            C = Next;
            From = To;
            Moved = true;
            break;
        }
        if (!Moved)
            return nullptr;
    }
}

// The empty string needs its own test, because all_of is true for an empty range.
bool IsDecimal(std::string_view S) {
    return !S.empty() &&
           std::all_of(S.begin(), S.end(), [](char C) { return C >= '0' && C <= '9'; });
}

// One value to put back. Just the field that fits Prop's kind is filled. Target is the component
// or one of its sub-objects and is not owned, so the Alive flag of the TSavedComponent around it
// has to be tested before it is used.
struct TSavedProp {
    TObject* Target = nullptr;
    const TPropInfo* Prop = nullptr;
    std::int64_t Ord = 0;
    double Float = 0;
    std::string Str;
    TComponent* Comp = nullptr;
    std::vector<std::uint8_t> Bytes;
};

// What an existing component looked like before the read changed it.
struct TSavedComponent {
    TComponent* Component = nullptr;
    // Shared with the component and tested before Component is touched, since a failed read can
    // leave the pointer dangling.
    std::shared_ptr<bool> Alive;
    TComponentState State = 0;
    std::string Name;
    TComponent* Parent = nullptr;
    std::vector<TSavedProp> Props;
};

void SaveProperties(TObject& O, std::vector<TSavedProp>& Out, int Depth) {
    // Stops object properties that lead back to one another from recursing for ever. The component
    // is depth 0, so sub-objects down to depth 32 are saved.
    if (Depth > 32)
        return;
    for (const TPropInfo* P : O.ClassInfo().AllProperties()) {
        TSavedProp S;
        S.Target = &O;
        S.Prop = P;
        switch (P->Kind) {
        case TPropKind::Integer:
        case TPropKind::Int64:
        case TPropKind::Boolean:
        case TPropKind::Enumeration:
        case TPropKind::Set:
        case TPropKind::Color:
            // A property that cannot be both read and written cannot be put back. The continue
            // goes on with the next property and so also skips the push_back after the switch.
            if (!P->GetOrd || !P->SetOrd)
                continue;
            S.Ord = P->GetOrd(O);
            break;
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
            if (P->GetObject)
                if (TPersistent* Sub = P->GetObject(O))
                    SaveProperties(*Sub, Out, Depth + 1);
            continue;
        case TPropKind::Event:
            // Events are not saved here; Rollback puts them back from FBound, by handler name.
            continue;
        }
        Out.push_back(std::move(S));
    }
}

// Sets a saved value back when it differs; true when it did. Only changed values are set, so
// setters with side effects (ShowHint clears ParentShowHint) are not run for nothing.
bool RestoreProperty(const TSavedProp& S) {
    // The accessors are called without a test because SaveProperties let through only properties
    // that have both. Class and Event properties are not in the list, and would fall to the
    // default.
    const TPropInfo& P = *S.Prop;
    TObject& O = *S.Target;
    switch (P.Kind) {
    case TPropKind::Integer:
    case TPropKind::Int64:
    case TPropKind::Boolean:
    case TPropKind::Enumeration:
    case TPropKind::Set:
    case TPropKind::Color:
        if (P.GetOrd(O) == S.Ord)
            return false;
        P.SetOrd(O, S.Ord);
        return true;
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

// Holds the state of one read. Several lists, such as FFixups, FEvents and FSaved, only grow and
// are not reset, so each read needs a fresh object, as the two functions at the end make it.
class TTreeReader {
public:
    explicit TTreeReader(const TFormReadOptions& Options) : FOptions(Options) {}

    TComponent* ReadNew(const TFormObject& Tree, TComponent* Owner) {
        const TClassInfo* Class = GetClass(Tree.ClassName);
        bool Streamed = false;
        if (!Class) {
            // The form keeps the file's class name and writes it back: it must be one that text
            // can hold (a binary file can name any bytes).
            if (!IsValidIdent(Tree.ClassName))
                Fail<EReadError>(Tree.Pos, "invalid class name '" + Tree.ClassName + "'");
            // An unregistered class name is accepted for the root: a TForm stands in for it and
            // keeps the name from the file. For a child the same case is an error.
            Class = &TForm::StaticClassInfo();
            Streamed = true;
        } else if (!Class->InheritsFrom(TComponent::StaticClassInfo()) || !Class->Factory) {
            Fail<EReadError>(Tree.Pos, "class '" + Tree.ClassName + "' cannot be created");
        }
        // IsRootName reads FTree, so it has to be set before names are looked up.
        FTree = &Tree;
        // Everything that needs no instance is checked before anything is created.
        Validate(Tree, Class, false);

        TComponent* Root =
            Guarded(Tree.Pos, "creating", Tree.ClassName, [&] { return Class->Factory(Owner); });
        if (!Root)
            Fail<EReadError>(Tree.Pos, "class '" + Tree.ClassName + "' created nothing");
        FRoot = Root;
        FNewRoot = true;
        // Code run while reading may free the root itself; the flag tells the catch block whether
        // there is still something to delete.
        auto Alive = Root->AliveFlag();
        try {
            if (Streamed)
                Root->SetStreamedClassName(Tree.ClassName);
            // The second pass checks what needs the instance: handlers, references and inherited
            // objects. It reuses the results of the first pass where they still hold.
            Validate(Tree, Class, true);
            Apply(Tree, Owner);
        } catch (...) {
            if (*Alive)
                delete Root;
            throw;
        }
        return Root;
    }

    void ReadInto(TComponent& Root, const TFormObject& Tree) {
        FTree = &Tree;
        FRoot = &Root;
        FNewRoot = false;
        // A single pass is enough here, as the instance exists already. FChecked stays empty, so
        // Apply resolves and checks each property afresh.
        Validate(Tree, &Root.ClassInfo(), true);
        // Saving must come after Validate, which fills FInherited, and before the first change.
        // The lookup in the loop cannot come up empty, as Validate has just found these names.
        Save(Root);
        for (const TFormObject* Obj : FInherited)
            Save(*Root.FindComponent(Obj->Name));
        // Taken before the name below can change, so that the catch block can compare it with the
        // real class.
        const std::string ClassBefore = Root.ClassName();
        auto Alive = Root.AliveFlag();
        try {
            // The root keeps the file's class name as a new root does: a class the runtime does
            // not know is one the root stands for, and is written back as the file names it.
            const TClassInfo* FileClass = GetClass(Tree.ClassName);
            if (!FileClass && IsValidIdent(Tree.ClassName))
                Root.SetStreamedClassName(Tree.ClassName);
            else if (FileClass == &Root.ClassInfo())
                Root.SetStreamedClassName({});
            Apply(Tree, Root.Owner());
        } catch (...) {
            Rollback();
            if (*Alive)
                Root.SetStreamedClassName(ClassBefore == Root.ClassInfo().Name ? std::string()
                                                                               : ClassBefore);
            throw;
        }
    }

private:
    template <class E> [[noreturn]] void Fail(const TSourcePos& Pos, const std::string& Msg) const {
        StreamUtil::Fail<E>(FOptions.FileName, Pos, Msg);
    }

    // Runs F; an error it raises that is not a read error of ours becomes one, placed at Pos and
    // saying what was being done ("setting Font.Height: ..."). The words are put together only
    // then: a read of thousands of properties makes no message it does not need.
    template <class F>
    std::invoke_result_t<F> Guarded(const TSourcePos& Pos, std::string_view Doing,
                                    std::string_view What, F&& Fn) {
        try {
            return Fn();
        } catch (const EFilerError&) {
            // Such an error passes unchanged. Wrapping it would replace the position and message
            // it carries with those of the outer step.
            throw;
        } catch (const std::bad_alloc&) {
            throw; // not a fault of the file, and its text is no message
        } catch (const std::exception& E) {
            Fail<EReadError>(Pos, std::string(Doing) + " " + std::string(What) + ": " + E.what());
        }
    }

    static const TSourcePos& ValuePos(const TFormProperty& P) {
        // A value without a position of its own falls back to that of its property, so a message
        // still points into the file.
        return P.Value.Pos.Known() ? P.Value.Pos : P.Pos;
    }

    static std::string Context(const TFormObject& Obj, const TFormProperty& P) {
        return "property '" + P.Name + "' of " + Obj.ClassName;
    }

    // Checks.

    void Validate(const TFormObject& Root, const TClassInfo* RootClass, bool Instance) {
        // What follows is rebuilt in both passes. FChecked and FLinks are cleared only in the pass
        // without an instance, because the second pass reads them.
        FRootClass = RootClass;
        FInherited.clear();
        FReferences.clear();
        if (!Instance) {
            FChecked.clear();
            FLinks.clear();
            FSawInherited = false;
            FCheckedTree = &Root;
            FCheckedClass = RootClass;
        }
        // Earlier results count only for the very same tree object and class. In ReadInto no first
        // pass has run, so this is false.
        FReplay = Instance && FCheckedTree == &Root && FCheckedClass == RootClass;
        FReplayed = 0;
        if (FReplay && !FSawInherited && FRoot->ComponentCount() == 0) {
            // The same tree on the same class, with no inherited object whose class the
            // instance decides and no component of the root that a name could meet: the walk
            // would find again what the walk without the instance found. Only what needs the
            // instance is left: the handlers and the references, in file order.
            for (const auto& [Obj, FP, P] : FLinks)
                CheckLink(*Obj, *FP, *P);
        } else {
            // Cleared only on this path: the short one above keeps the names from the first pass,
            // which ReferenceClass needs below.
            FNames.clear();
            ValidateObject(Root, RootClass, Instance, true, true);
        }
        if (!Instance)
            return;
        // References are looked at after the whole tree has been walked, because a property may
        // name a component that comes later in the file.
        for (const auto& [Obj, Prop, Info] : FReferences) {
            const std::string& Name = Prop->Value.Str;
            const TClassInfo* Class = ReferenceClass(Name);
            if (!Class)
                Fail<EReadError>(ValuePos(*Prop),
                                 "unknown component '" + Name + "' for " + Context(*Obj, *Prop));
            if (Info->ObjectClass && !Class->InheritsFrom(*Info->ObjectClass))
                Fail<EReadError>(ValuePos(*Prop), "component '" + Name + "' is a " + Class->Name +
                                                      ", not a " + Info->ObjectClass->Name + " (" +
                                                      Context(*Obj, *Prop) + ")");
        }
    }

    // Plain: neither the object nor one it lies in is inherited, so its class is the same in
    // both passes.
    void ValidateObject(const TFormObject& Obj, const TClassInfo* Class, bool Instance, bool IsRoot,
                        bool Plain) {
        if (!Obj.Name.empty() && !IsValidIdent(Obj.Name))
            Fail<EReadError>(Obj.Pos, "invalid component name '" + Obj.Name + "'");
        // Class is null for an inherited object whose class is not registered, in the pass without
        // an instance. Its properties then wait for the second pass.
        if (Class)
            for (const TFormProperty& P : Obj.Properties)
                ValidateProperty(Obj, *Class, P, Instance, Plain);
        for (const TFormObject& Child : Obj.Children) {
            const TClassInfo* ChildClass = nullptr;
            if (!Child.Name.empty() && !IsValidIdent(Child.Name))
                Fail<EReadError>(Child.Pos, "invalid component name '" + Child.Name + "'");
            if (Child.Flags & ffInherited) {
                // Remembered from the first pass only; it rules out the short path in Validate,
                // since the class of such an object is known from the instance alone.
                FSawInherited = FSawInherited || !Instance;
                if (Instance) {
                    TComponent* Existing = FRoot->FindComponent(Child.Name);
                    if (!Existing)
                        Fail<EReadError>(Child.Pos, "inherited component '" + Child.Name +
                                                        "' not found in " + FRoot->ClassName());
                    // The class comes from the component that is there, not from the name in the
                    // file, so properties are checked against what they will really be set on.
                    ChildClass = &Existing->ClassInfo();
                    // ReadInto saves the components in this list before it changes anything.
                    FInherited.push_back(&Child);
                } else {
                    ChildClass = GetClass(Child.ClassName); // checked again on the instance
                }
            } else {
                ChildClass = GetClass(Child.ClassName);
                // The reader knows only the registry, not which package a class comes from.
                if (!ChildClass || !ChildClass->InheritsFrom(TComponent::StaticClassInfo()))
                    Fail<EClassNotFound>(Child.Pos, "unknown class '" + Child.ClassName +
                                                        "' (register it with RegisterClass, or "
                                                        "load the package that has it)");
                if (!ChildClass->Factory)
                    Fail<EReadError>(Child.Pos,
                                     "class '" + Child.ClassName + "' cannot be created");
                // Components without a name are allowed in any number; they cannot be referred to
                // and cannot clash.
                if (!Child.Name.empty()) {
                    // The keys are views of the names in the tree, so the tree must stay unchanged
                    // as long as the reader is in use.
                    if (!FNames.emplace(Child.Name, ChildClass).second)
                        Fail<EReadError>(Child.Pos,
                                         "duplicate component name '" + Child.Name + "'");
                    if (Instance && FRoot->FindComponent(Child.Name))
                        Fail<EReadError>(Child.Pos, "a component named '" + Child.Name +
                                                        "' already exists in " +
                                                        FRoot->ClassName());
                }
            }
            // Plain is lost for good below an inherited object. That keeps the properties of plain
            // objects in the same order in both passes, which the FReplayed cursor depends on.
            ValidateObject(Child, ChildClass, Instance, false,
                           Plain && !(Child.Flags & ffInherited));
        }
        (void)IsRoot;
    }

    const TPropInfo* ResolveStatic(const TClassInfo& Class, std::string_view Path,
                                   bool& Unverifiable) const {
        // Without an instance the way down follows the declared class of each object property.
        // Where none is declared, the lambda returns null and the path counts as Unverifiable, not
        // as wrong.
        return WalkPath(
            Class, Path, [](const TPropInfo& P) { return P.ObjectClass; }, Unverifiable);
    }

    // Without an instance it resolves and checks a property and records the result; with one it
    // reuses that result if it can. In both cases it may throw, and the instance pass ends by
    // checking the link, if there is one.
    void ValidateProperty(const TFormObject& Obj, const TClassInfo& Class, const TFormProperty& FP,
                          bool Instance, bool Plain) {
        const TPropInfo* P = nullptr;
        // FReplayed moves along FChecked in step with the walk. Comparing addresses is enough to
        // see that both are at the same property, as both passes go over the same tree.
        if (Instance && Plain && FReplay && FReplayed < FChecked.size() &&
            FChecked[FReplayed].Prop == &FP) {
            // Resolved and checked against the same class before the root was made.
            P = FChecked[FReplayed++].Info;
            // Recorded as Unverifiable in the first pass; ApplyProperties decides on it once it
            // can walk the real sub-objects.
            if (!P)
                return;
        } else {
            // Only a plain property met out of step ends the replay. Properties of inherited
            // objects were not recorded, so they pass by without moving the cursor or switching
            // the replay off.
            FReplay = FReplay && !(Instance && Plain); // out of step: check the rest in full
            bool Unverifiable = false;
            P = ResolveStatic(Class, FP.Name, Unverifiable);
            if (!P) {
                if (!Unverifiable)
                    Fail<EReadError>(FP.Pos,
                                     "unknown property '" + FP.Name + "' of " + Obj.ClassName);
                // A sub-object of undeclared class: checked when it is set.
                if (!Instance && Plain)
                    FChecked.push_back({&FP, nullptr, 0});
                return;
            }
            // The value is checked here in either pass, so a wrong one stops the read before
            // Apply; the ordinal is kept so Apply need not work it out again.
            const std::int64_t Ord = CheckValue(Obj, *P, FP);
            if (!Instance) {
                if (Plain)
                    FChecked.push_back({&FP, P, Ord});
                if (IsLink(*P, FP))
                    FLinks.emplace_back(&Obj, &FP, P);
                return;
            }
        }
        if (IsLink(*P, FP))
            CheckLink(Obj, FP, *P);
    }

    // A reference to a component or a handler by name: what only the instance can check.
    static bool IsLink(const TPropInfo& P, const TFormProperty& FP) {
        // A nil value names nothing, so it is not a link and needs no lookup.
        return (P.Kind == TPropKind::Component || P.Kind == TPropKind::Event) &&
               FP.Value.Kind == TFormValueKind::Ident;
    }

    void CheckLink(const TFormObject& Obj, const TFormProperty& FP, const TPropInfo& P) {
        // A component reference is only noted, since its target may stand further on in the file.
        // Handlers do not depend on the tree and are looked up at once.
        if (P.Kind == TPropKind::Component)
            FReferences.emplace_back(&Obj, &FP, &P);
        else if (!FindHandler(FP.Value.Str))
            Fail<EReadError>(ValuePos(FP), "unknown event handler '" + FP.Value.Str + "' for " +
                                               Context(Obj, FP));
    }

    // Does not return, so the switches that call it may end a case with it and need no break.
    [[noreturn]] void WrongKind(const TFormObject& Obj, const TFormProperty& FP,
                                const std::string& Expected) const {
        Fail<EReadError>(ValuePos(FP), Context(Obj, FP) + " expects " + Expected + ", found " +
                                           FP.Value.Describe());
    }

    void NeedSetter(const TFormObject& Obj, const TFormProperty& FP, bool Has) const {
        if (!Has)
            Fail<EReadError>(FP.Pos, Context(Obj, FP) + " is read-only");
    }

    // Returns the ordinal of an ordinal property's value (0 for the other kinds).
    std::int64_t CheckValue(const TFormObject& Obj, const TPropInfo& P,
                            const TFormProperty& FP) const {
        const TFormValue& V = FP.Value;
        switch (P.Kind) {
        case TPropKind::Integer:
        case TPropKind::Int64:
        case TPropKind::Boolean:
        case TPropKind::Enumeration:
        case TPropKind::Set:
        case TPropKind::Color:
            NeedSetter(Obj, FP, bool(P.SetOrd));
            return Ordinal(Obj, P, FP);
        case TPropKind::Float:
            NeedSetter(Obj, FP, bool(P.SetFloat));
            // A whole number is taken for a float property too, so a file may say 2 instead of
            // 2.0.
            if (!V.IsFloat() && !V.IsInteger())
                WrongKind(Obj, FP, "a number");
            break;
        case TPropKind::String:
            NeedSetter(Obj, FP, bool(P.SetStr));
            if (V.Kind != TFormValueKind::String)
                WrongKind(Obj, FP, "a string");
            break;
        case TPropKind::Component:
            NeedSetter(Obj, FP, bool(P.SetComponent));
            if (V.Kind != TFormValueKind::Ident && V.Kind != TFormValueKind::Nil)
                WrongKind(Obj, FP, "a component name");
            break;
        case TPropKind::Event:
            NeedSetter(Obj, FP, bool(P.SetEvent));
            if (V.Kind != TFormValueKind::Ident && V.Kind != TFormValueKind::Nil)
                WrongKind(Obj, FP, "an event handler name");
            // A binary file can carry any bytes as a name, so the identifier is checked here and
            // not left to the parser.
            if (V.Kind == TFormValueKind::Ident && !IsValidIdent(V.Str))
                Fail<EReadError>(ValuePos(FP), "invalid event handler name '" + V.Str + "' for " +
                                                   Context(Obj, FP));
            break;
        case TPropKind::Binary:
            NeedSetter(Obj, FP, bool(P.SetBinary));
            if (V.Kind != TFormValueKind::Binary)
                WrongKind(Obj, FP, "binary data");
            break;
        case TPropKind::Class:
            // An object property takes no value of its own; a file sets what is inside it through
            // dotted names.
            Fail<EReadError>(FP.Pos, Context(Obj, FP) + " is an object: set its properties ('" +
                                         FP.Name + ".Name = ...')");
        }
        return 0;
    }

    // The ordinal a value stands for, or the error that says why it does not fit.
    std::int64_t Ordinal(const TFormObject& Obj, const TPropInfo& P,
                         const TFormProperty& FP) const {
        const TFormValue& V = FP.Value;
        switch (P.Kind) {
        case TPropKind::Integer:
        case TPropKind::Int64:
            if (V.IsInteger()) {
                // Only Integer is held to 32 bits: 2147483648 is refused for it and accepted for
                // Int64.
                if (P.Kind == TPropKind::Integer &&
                    (V.Int < std::numeric_limits<std::int32_t>::min() ||
                     V.Int > std::numeric_limits<std::int32_t>::max()))
                    Fail<EReadError>(ValuePos(FP), "integer " + std::to_string(V.Int) +
                                                       " out of range for " + Context(Obj, FP));
                return V.Int;
            }
            if (V.Kind == TFormValueKind::Ident) {
                // A property can have names for some of its numbers. The optional is tested for
                // being set, so a name that stands for 0 works as well.
                if (P.IdentToInt)
                    if (auto I = P.IdentToInt(V.Str))
                        return *I;
                Fail<EReadError>(ValuePos(FP),
                                 "unknown identifier '" + V.Str + "' for " + Context(Obj, FP));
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
                Fail<EReadError>(ValuePos(FP), "'" + V.Str + "' is not a value of " +
                                                   P.Enum->TypeName + " (" + Context(Obj, FP) +
                                                   ")");
            }
            // Numbers for an enumeration depend on what is known of it: without TEnumInfo any
            // integer passes, with a MaxNumber those from 0 up to it do, and otherwise a name is
            // required.
            if (V.IsInteger() && !P.Enum)
                return V.Int;
            if (V.IsInteger() && P.Enum->MaxNumber) {
                if (V.Int < 0 || V.Int > *P.Enum->MaxNumber)
                    Fail<EReadError>(ValuePos(FP), "integer " + std::to_string(V.Int) +
                                                       " out of range for " + Context(Obj, FP));
                return V.Int;
            }
            WrongKind(Obj, FP, P.Enum ? "a value of " + P.Enum->TypeName : "an integer");
        case TPropKind::Set: {
            if (V.Kind != TFormValueKind::Set)
                WrongKind(Obj, FP, P.Enum ? "a set of " + P.Enum->TypeName : "a set");
            std::uint64_t Bits = 0;
            for (const std::string& E : V.Elements) {
                std::optional<int> I = P.Enum ? P.Enum->ValueOf(E) : std::nullopt;
                // Elements without a name may be written as numbers. At most three digits are
                // converted, so stoi cannot overflow; "63" passes, while "64" and "1000" are both
                // refused below, the second without being converted.
                if (!I && IsDecimal(E) && E.size() < 4)
                    I = std::stoi(E);
                if (!I || *I < 0 || *I >= 64)
                    Fail<EReadError>(ValuePos(FP), "'" + E + "' is not a value of " +
                                                       (P.Enum ? P.Enum->TypeName : "the set") +
                                                       " (" + Context(Obj, FP) + ")");
                // An element's ordinal is its bit: elements 0 and 3 give 1 + 8 = 9. A repeated
                // element changes nothing.
                Bits |= std::uint64_t(1) << *I;
            }
            return static_cast<std::int64_t>(Bits);
        }
        case TPropKind::Color:
            if (V.IsInteger()) {
                // A colour may be written signed or unsigned. -1 and 4294967295 are both accepted
                // and go through the same 32-bit pattern, so they give the same TColor.
                if (V.Int < std::numeric_limits<std::int32_t>::min() ||
                    V.Int > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
                    Fail<EReadError>(ValuePos(FP), "integer " + std::to_string(V.Int) +
                                                       " out of range for " + Context(Obj, FP));
                return static_cast<TColor>(static_cast<std::uint32_t>(V.Int));
            }
            if (V.Kind == TFormValueKind::Ident) {
                // The property's own names go before the common colour names.
                if (P.IdentToInt)
                    if (auto I = P.IdentToInt(V.Str))
                        return *I;
                if (auto C = IdentToColor(V.Str))
                    return *C;
                Fail<EReadError>(ValuePos(FP),
                                 "unknown colour '" + V.Str + "' for " + Context(Obj, FP));
            }
            WrongKind(Obj, FP, "a colour");
        default:
            WrongKind(Obj, FP, "an ordinal value");
        }
    }

    const THandler* FindHandler(const std::string& Name) {
        // The root's own handlers take precedence over the ones the options resolve.
        if (const THandler* H = FRoot->FindHandler(Name))
            return H;
        if (FOptions.ResolveHandler) {
            // Validation and Apply both ask for the same name. Keeping the answer means the
            // callback runs once for a name it knows and both get the same handler; an empty
            // answer is not kept. The returned pointer stays valid, as later insertions do not
            // move a map's elements.
            auto It = FResolved.find(Name);
            if (It == FResolved.end()) {
                THandler H = FOptions.ResolveHandler(Name);
                if (!H)
                    return nullptr;
                It = FResolved.emplace(Name, std::move(H)).first;
            }
            return &It->second;
        }
        return nullptr;
    }

    bool IsRootName(std::string_view Name) const {
        // Both names count because UniqueRootName may have renamed the root: a file that says
        // Form1 can become Form1_1 while its references still say "Form1.Edit1". An empty name
        // matches nothing.
        return (!FRoot->Name().empty() && SameText(Name, FRoot->Name())) ||
               (!FTree->Name.empty() && SameText(Name, FTree->Name));
    }

    // At validation time: the components of the file are not there yet, their names are.
    // The class of the component a reference names, or nullptr when there is none. At
    // validation time the file's components do not exist yet; their classes are known.
    const TClassInfo* ReferenceClass(std::string_view Name) const {
        // "Edit1" and, if the root is Form1, "Form1.Edit1" are looked up in this file and root;
        // "Form2.Edit1" goes to another owner. Only the first dot splits the name.
        std::size_t Dot = Name.find('.');
        std::string_view OwnerName = Dot == std::string_view::npos ? "" : Name.substr(0, Dot);
        std::string_view Rest = Dot == std::string_view::npos ? Name : Name.substr(Dot + 1);
        if (Dot == std::string_view::npos || IsRootName(OwnerName)) {
            if (Dot == std::string_view::npos && IsRootName(Name))
                return FRootClass;
            // Names from the file go first, as their components are still to be created; what the
            // root already has comes second.
            auto It = FNames.find(Rest);
            if (It != FNames.end())
                return It->second;
            TComponent* C = FRoot->FindComponent(Rest);
            return C ? &C->ClassInfo() : nullptr;
        }
        TComponent* Other = FindOtherOwner(OwnerName);
        TComponent* C = Other ? Other->FindComponent(Rest) : nullptr;
        return C ? &C->ClassInfo() : nullptr;
    }

    TComponent* FindOtherOwner(std::string_view Name) const {
        // The forms are searched first, without the root itself, and then the components of the
        // root's owner, so a reference can reach something beside the root that is not a form.
        for (TCustomForm* F : Forms())
            if (F != FRoot && SameText(F->Name(), Name))
                return F;
        if (FRoot->Owner())
            if (TComponent* C = FRoot->Owner()->FindComponent(Name))
                return C;
        return nullptr;
    }

    // The counterpart of ReferenceClass for the time when the components exist. Both must split
    // and search alike, or a name that passed validation could end at a different component.
    TComponent* FindReference(std::string_view Name) const {
        std::size_t Dot = Name.find('.');
        if (Dot == std::string_view::npos)
            return IsRootName(Name) ? FRoot : FRoot->FindComponent(Name);
        std::string_view OwnerName = Name.substr(0, Dot);
        std::string_view Rest = Name.substr(Dot + 1);
        TComponent* Owner = IsRootName(OwnerName) ? FRoot : FindOtherOwner(OwnerName);
        return Owner ? Owner->FindComponent(Rest) : nullptr;
    }

    // Applying.

    void Save(TComponent& C) {
        // Takes the state as it is before Mark sets its flags; Rollback needs the original
        // csLoading and csReading bits.
        TSavedComponent S;
        S.Component = &C;
        S.Alive = C.AliveFlag();
        S.State = C.ComponentState();
        S.Name = C.Name();
        S.Parent = C.GetParentComponent();
        SaveProperties(C, S.Props, 0);
        FSaved.push_back(std::move(S));
    }

    // Runs inside a catch block, with the first error waiting to be thrown again. So the steps
    // swallow their own exceptions, and one setter that fails does not keep the rest from being
    // put back.
    void Rollback() {
        // Existing components go back to their parents first, so destroying a created
        // container does not take them along.
        for (TSavedComponent& S : FSaved)
            if (*S.Alive && S.Component != FRoot && S.Component->GetParentComponent() != S.Parent) {
                try {
                    S.Component->SetParentComponent(S.Parent);
                } catch (...) {
                }
            }
        // Last created goes first, so children go before the containers made ahead of them. The
        // flag covers those that something else has already destroyed.
        for (auto It = FCreated.rbegin(); It != FCreated.rend(); ++It)
            if (*It->second)
                delete It->first;
        FCreated.clear();
        for (TSavedComponent& S : FSaved) {
            if (!*S.Alive)
                continue;
            // Setting one property can move another (Color and ParentColor): a few passes
            // until nothing differs.
            for (int Pass = 0; Pass < 3; ++Pass) {
                bool Changed = false;
                for (const TSavedProp& P : S.Props) {
                    try {
                        Changed |= RestoreProperty(P);
                    } catch (...) {
                    }
                }
                if (!Changed)
                    break;
            }
            try {
                S.Component->SetName(S.Name);
            } catch (...) {
            }
            // Both flags are cleared and then only those set before the read are put back, so a
            // component that was itself still loading stays that way.
            S.Component->SetComponentState(csLoading | csReading, false);
            S.Component->SetComponentState(S.State & (csLoading | csReading), true);
        }
        for (const TEventBinding& E : FBound) {
            // Bindings on components this read created need nothing, as those are destroyed by
            // now.
            if (!*E.Alive || !E.Existing)
                continue;
            try {
                // The old handler is found by its name; with no name or no such handler the event
                // is cleared.
                const THandler* H = E.OldName.empty() ? nullptr : FRoot->FindHandler(E.OldName);
                if (H)
                    E.Prop->SetEvent(*E.Target, E.OldName, *H);
                else
                    E.Prop->SetEvent(*E.Target, "", nullptr);
            } catch (...) {
            }
        }
    }

    void Mark(TComponent& C) {
        // Sets the flags and notes the component in one step, so that the end of Apply takes them
        // off again from what is listed here.
        C.SetComponentState(TComponentState(csLoading | csReading), true);
        FLoaded.emplace_back(&C, C.AliveFlag());
    }

    std::string UniqueRootName(const std::string& Name, TComponent* Owner) const {
        if (Name.empty() || !Owner)
            return Name;
        std::string Candidate = Name;
        for (int I = 1;; ++I) {
            TComponent* Other = Owner->FindComponent(Candidate);
            // Finding the root itself is no clash, which matters when it already has this name.
            // Otherwise Form1 becomes Form1_1, then Form1_2, until a name is free.
            if (!Other || Other == FRoot)
                return Candidate;
            Candidate = Name + "_" + std::to_string(I);
        }
    }

    // The order is fixed: plain values and children, then references, then events, then Loaded.
    // References and events need the components to exist, and Loaded has to see a component with
    // everything set.
    void Apply(const TFormObject& Tree, TComponent* Owner) {
        Mark(*FRoot);
        if (!Tree.Name.empty())
            Guarded(Tree.Pos, "naming", Tree.Name,
                    [&] { FRoot->SetName(UniqueRootName(Tree.Name, Owner)); });
        FApplied = 0;
        // The factory may have made something other than the validated class, so the root's real
        // class is compared. After ReadInto this is false, as no pass without an instance has
        // recorded a tree.
        const bool Checked = FCheckedTree == &Tree && FCheckedClass == &FRoot->ClassInfo();
        ApplyProperties(Tree, *FRoot, !FNewRoot, Checked);
        ApplyChildren(Tree, *FRoot, Checked);
        for (const TFixup& F : FFixups) {
            TComponent* C = nullptr;
            if (!F.Name.empty()) {
                // Looked up and checked again although Validate did both, because setters and
                // factories have run in the meantime and can have changed what the name leads to.
                C = FindReference(F.Name);
                if (!C)
                    Fail<EReadError>(F.Pos, "unknown component '" + F.Name + "'");
                if (F.Prop->ObjectClass && !C->ClassInfo().InheritsFrom(*F.Prop->ObjectClass))
                    Fail<EReadError>(F.Pos, "component '" + F.Name + "' is a " + C->ClassName() +
                                                ", not a " + F.Prop->ObjectClass->Name + " (" +
                                                F.Context + ")");
            }
            Guarded(F.Pos, "setting", F.Prop->Name, [&] { F.Prop->SetComponent(*F.Target, C); });
        }
        for (TEventBinding& E : FEvents) {
            THandler H;
            if (!E.Name.empty()) {
                const THandler* Found = FindHandler(E.Name);
                if (!Found)
                    Fail<EReadError>(E.Pos, "unknown event handler '" + E.Name + "'");
                H = *Found;
            }
            // Read just before the event is replaced, for Rollback to go back to.
            if (E.Existing && E.Prop->GetEventName)
                E.OldName = E.Prop->GetEventName(*E.Target);
            // Recorded before the setter runs, so a setter that fails halfway is undone as well.
            FBound.push_back(E);
            Guarded(E.Pos, "setting", E.Prop->Name,
                    [&] { E.Prop->SetEvent(*E.Target, E.Name, std::move(H)); });
        }
        // csReading goes from all components before the first Loaded runs, while csLoading stays
        // until the last one has run. The flags are tested each time round, as one component's
        // Loaded may free another.
        for (auto& [C, Alive] : FLoaded)
            if (*Alive)
                C->SetComponentState(csReading, false);
        for (auto& [C, Alive] : FLoaded)
            if (*Alive) {
                // Its name as it was before Loaded, which may rename it.
                const std::string Name = C->Name();
                // The pointer is copied into the lambda because a structured binding could not be
                // captured itself before C++20. The error carries the root's position, as FLoaded
                // keeps none for the single component.
                Guarded(Tree.Pos, "loading", Name, [Loading = C] { Loading->Loaded(); });
            }
        for (auto& [C, Alive] : FLoaded)
            if (*Alive)
                C->SetComponentState(csLoading, false);
    }

    // Checked: the objects were validated against the classes their components have, and
    // FChecked holds what that found, in this order (see ApplyProperties).
    void ApplyChildren(const TFormObject& Obj, TComponent& Parent, bool Checked) {
        for (const TFormObject& Child : Obj.Children) {
            TComponent* C = nullptr;
            bool ChildChecked = false;
            if (Child.Flags & ffInherited) {
                C = FRoot->FindComponent(Child.Name);
                if (!C)
                    Fail<EReadError>(Child.Pos,
                                     "inherited component '" + Child.Name + "' not found");
                Mark(*C);
            } else {
                // The class was found in Validate already; only plain children get here, so the
                // name in the file is the class to create.
                const TClassInfo& Class = FindClass(Child.ClassName);
                C = Guarded(Child.Pos, "creating", Child.ClassName,
                            [&] { return Class.Factory(FRoot); });
                if (!C)
                    Fail<EReadError>(Child.Pos, "class '" + Child.ClassName + "' created nothing");
                // Noted before anything else is done to it, so a failure while naming or placing
                // still lets Rollback destroy it.
                FCreated.emplace_back(C, C->AliveFlag());
                // A factory may return an object of another class than the one it is registered
                // for. The recorded results do not hold for that one, and it is resolved and
                // checked in full.
                ChildChecked = Checked && &C->ClassInfo() == &Class;
                Mark(*C);
                if (FRoot->HasState(csDesigning))
                    C->SetDesigning(true);
                if (!Child.Name.empty())
                    Guarded(Child.Pos, "naming", Child.Name, [&] { C->SetName(Child.Name); });
            }
            // Placed before its properties are set, since a setter may need the parent: a
            // TSpeedButton without one tells no group that it is down. An inherited component is
            // placed as well, which can move it to another parent.
            Guarded(Child.Pos, "placing", Child.Name, [&] { C->SetParentComponent(&Parent); });
            ApplyProperties(Child, *C, (Child.Flags & ffInherited) != 0, ChildChecked);
            // Properties first, then children, depth first, just as ValidateObject walks, so
            // FApplied meets the entries of FChecked in the order they were made.
            ApplyChildren(Child, *C, ChildChecked);
        }
    }

    void ApplyProperties(const TFormObject& Obj, TComponent& C, bool Existing, bool Checked) {
        for (const TFormProperty& FP : Obj.Properties) {
            // A property of one name that validation resolved on this very class needs neither
            // resolving nor checking again; a dotted one is walked on the sub-objects themselves.
            const TPropInfo* Known = nullptr;
            std::int64_t KnownOrd = 0;
            // FApplied moves on only when the addresses agree. If they do not, Known stays null
            // and the property takes the full way, so being out of step costs time but gives no
            // wrong result.
            if (Checked && FApplied < FChecked.size() && FChecked[FApplied].Prop == &FP) {
                Known = FChecked[FApplied].Info;
                KnownOrd = FChecked[FApplied++].Ord;
                if (Known && std::find(FP.Name.begin(), FP.Name.end(), '.') != FP.Name.end())
                    Known = nullptr;
            }
            TObject* Target = &C;
            bool Nil = false;
            bool Unverifiable = false;
            const TPropInfo* P =
                Known ? Known
                      : WalkPath(
                            C.ClassInfo(), FP.Name,
                            [&](const TPropInfo& Via) -> const TClassInfo* {
                                // Descends through the live objects and moves Target along, so
                                // that at the end it is the sub-object that has the property. Nil
                                // separates an object that is not there from a name that is
                                // unknown.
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
                if (Nil)
                    Fail<EReadError>(FP.Pos, "cannot set " + Context(Obj, FP) +
                                                 ": its object is not assigned");
                Fail<EReadError>(FP.Pos, "unknown property '" + FP.Name + "' of " + Obj.ClassName);
            }
            // Covers what validation could not settle, such as properties below a sub-object of
            // undeclared class. An error found here comes after changes were made and ends in
            // Rollback or in deleting the new root.
            if (!Known)
                CheckValue(Obj, *P, FP);
            const TFormValue& V = FP.Value;
            const std::string_view What = FP.Name;
            switch (P->Kind) {
            case TPropKind::Integer:
            case TPropKind::Int64:
            case TPropKind::Boolean:
            case TPropKind::Enumeration:
            case TPropKind::Set:
            case TPropKind::Color: {
                const std::int64_t Ord = Known ? KnownOrd : Ordinal(Obj, *P, FP);
                Guarded(FP.Pos, "setting", What, [&] { P->SetOrd(*Target, Ord); });
                break;
            }
            case TPropKind::Float:
                Guarded(FP.Pos, "setting", What,
                        [&] { P->SetFloat(*Target, static_cast<double>(V.AsFloat())); });
                break;
            case TPropKind::String:
                Guarded(FP.Pos, "setting", What, [&] { P->SetStr(*Target, V.Str); });
                break;
            case TPropKind::Binary:
                Guarded(FP.Pos, "setting", What, [&] { P->SetBinary(*Target, V.Bytes); });
                break;
            case TPropKind::Component:
                // Put off, because the component named may not have been created yet. An empty
                // name stands for nil and later sets a null pointer.
                FFixups.push_back({Target, P, V.Kind == TFormValueKind::Ident ? V.Str : "",
                                   ValuePos(FP), Context(Obj, FP)});
                break;
            case TPropKind::Event: {
                TEventBinding E;
                E.Target = Target;
                E.Prop = P;
                E.Name = V.Kind == TFormValueKind::Ident ? V.Str : "";
                E.Pos = ValuePos(FP);
                // The flag is the component's even when Target is one of its sub-objects, which
                // have none noted here; Rollback tests it before it touches Target.
                E.Alive = C.AliveFlag();
                E.Existing = Existing;
                FEvents.push_back(std::move(E));
                break;
            }
            case TPropKind::Class:
                break; // refused by CheckValue
            }
        }
    }

    // A component reference waiting for the whole tree to exist. Context is put together when the
    // reference is met, because the object from the file is no longer at hand when the list is
    // worked through.
    struct TFixup {
        TObject* Target;
        const TPropInfo* Prop;
        std::string Name; // empty for nil
        TSourcePos Pos;
        std::string Context;
    };
    struct TEventBinding {
        TObject* Target = nullptr;
        const TPropInfo* Prop = nullptr;
        std::string Name; // empty for nil
        TSourcePos Pos;
        std::shared_ptr<bool> Alive;
        bool Existing = false; // on a component that was there before the read
        // Filled only for bindings on existing components, shortly before the new handler is set.
        std::string OldName;
    };

    // Held by reference, so the options must outlive the reader.
    const TFormReadOptions& FOptions;
    const TFormObject* FTree = nullptr;
    TComponent* FRoot = nullptr;
    bool FNewRoot = false;
    // The names of the components the file creates (they live in the tree), with their classes.
    std::unordered_map<std::string_view, const TClassInfo*, TTextHash, TTextEqual> FNames;
    const TClassInfo* FRootClass = nullptr;
    // What the pass without an instance found for each property of a plain object, in the
    // order the pass with the instance meets them again, so that the second pass does not
    // resolve and check them twice.
    struct TChecked {
        const TFormProperty* Prop;
        const TPropInfo* Info; // nullptr: a sub-object of undeclared class
        std::int64_t Ord;      // the value's ordinal, for ordinal kinds
    };
    std::vector<TChecked> FChecked;
    const TFormObject* FCheckedTree = nullptr;
    const TClassInfo* FCheckedClass = nullptr;
    bool FReplay = false;
    // The next entry of FChecked for the second validation pass. FApplied is the same for Apply
    // and starts from 0 on its own, so the list is read twice.
    std::size_t FReplayed = 0;
    // What the pass without an instance found that only the instance can check (see IsLink),
    // and whether it met an inherited object.
    std::vector<std::tuple<const TFormObject*, const TFormProperty*, const TPropInfo*>> FLinks;
    bool FSawInherited = false;
    std::size_t FApplied = 0;
    std::vector<const TFormObject*> FInherited;
    std::vector<std::tuple<const TFormObject*, const TFormProperty*, const TPropInfo*>> FReferences;
    std::unordered_map<std::string, THandler, TTextHash, TTextEqual> FResolved;
    // Each pointer goes with its flag because code run during the read can destroy a component
    // early.
    std::vector<std::pair<TComponent*, std::shared_ptr<bool>>> FCreated;
    std::vector<std::pair<TComponent*, std::shared_ptr<bool>>> FLoaded;
    std::vector<TSavedComponent> FSaved;
    std::vector<TFixup> FFixups;
    std::vector<TEventBinding> FEvents;
    // The part of FEvents that Apply got round to. Only these can have changed an event, so
    // Rollback goes by this list and not by FEvents.
    std::vector<TEventBinding> FBound;
};

} // namespace

// Returns the new root, made with Owner as its owner; Owner may be null, in which case the file's
// name is taken as it is. Errors come out as exceptions, after the half-built root has been
// deleted.
TComponent* ReadComponentTree(const TFormObject& Tree, TComponent* Owner,
                              const TFormReadOptions& Options) {
    TTreeReader Reader(Options);
    return Reader.ReadNew(Tree, Owner);
}

// Reads over an existing root: inherited objects in the tree change components already there,
// others are created. Root must not already have a component with the name of one to be created.
// After an error the exception goes on to the caller once Rollback has run.
void ReadComponentTreeInto(TComponent& Root, const TFormObject& Tree,
                           const TFormReadOptions& Options) {
    TTreeReader Reader(Options);
    Reader.ReadInto(Root, Tree);
}

} // namespace Rtl
