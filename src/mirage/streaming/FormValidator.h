#pragma once
// Checks an object tree against the registered classes and turns it into a plan (see
// FormPlan.h): the class of each component to create or the inherited one to find, each
// property's setter and its value, the references and handlers it names. Every fault is found
// here, in file order, before the applier changes anything. Internal to the streaming code.
//
// A new root is checked in two steps: without the instance, everything the classes decide
// (then the root is created), and with it, what only it can decide: the inherited components it
// holds, the names it already has, its handlers and the components a reference names. A root
// that exists is checked in one walk that does both as it meets them.

#include <mirage/streaming/FormPlan.h>
#include <mirage/streaming/FormReadErrors.h>
#include <mirage/streaming/FormScope.h>

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Rtl {

// Walks a dotted path: at each level the longest run of segments that names a property of the
// current class ("Picture.Data" may be one property), descending through Class-kind ones.
// Descend(Prop) gives the class of the sub-object, or nullptr to stop the walk
// (Unverifiable). A path of one name is one look-up.
template <class DescendFn>
const TPropInfo* WalkPropertyPath(const TClassInfo& Start, std::string_view Path, DescendFn Descend,
                                  bool& Unverifiable);

class TFormValidator {
public:
    TFormValidator(TFormScope& Scope, const TFormReadErrors& Errors)
        : FScope(Scope), FErrors(Errors) {}

    // A new root, before it exists: its class (a registered component class, or a TForm that
    // keeps the file's class name) and everything that needs no instance.
    TFormPlan Plan();
    // The new root exists now (the scope's root): the checks that need it, on a plan that
    // Plan() made. The properties of inherited objects are resolved on the components they name.
    void Bind(TFormPlan& Plan);
    // A root that exists (the scope's root): everything, in one walk.
    TFormPlan PlanInto();

    // The ordinal a value stands for on an ordinal property (0 for the other kinds), or the
    // error that says why the value does not fit the property. The applier checks with it what
    // the plan left to the instance.
    std::int64_t CheckValue(const TFormObject& Obj, const TPropInfo& P,
                            const TFormProperty& FP) const;

private:
    struct TReference {
        const TFormObject* Obj;
        const TFormProperty* Prop;
        const TPropInfo* Info;
    };

    void Walk(TFormPlan& Plan, const TClassInfo& RootClass);
    void VisitObject(TFormPlan& Plan, const TFormObject& Obj, const TClassInfo* Class,
                     std::uint32_t Parent, bool Inherited);
    const TClassInfo* CreatedClass(const TFormObject& Child);
    TComponent& FindInherited(const TFormObject& Child) const;
    void CheckNameIsFree(const TFormObject& Child) const;
    TPlannedProperty PlanProperty(const TFormObject& Obj, const TClassInfo* Class,
                                  const TFormProperty& FP);
    void CheckLink(const TFormObject& Obj, const TFormProperty& FP, const TPropInfo& P);
    void CheckReferences() const;
    const TClassInfo* ReferenceClass(std::string_view Name) const;

    std::int64_t Ordinal(const TFormObject& Obj, const TPropInfo& P, const TFormProperty& FP) const;
    [[noreturn]] void WrongKind(const TFormObject& Obj, const TFormProperty& FP,
                                const std::string& Expected) const;
    [[noreturn]] void OutOfRange(const TFormObject& Obj, const TFormProperty& FP) const;
    [[noreturn]] void NotAValue(const TFormObject& Obj, const TFormProperty& FP,
                                const std::string& Value, const std::string& TypeName) const;

    TFormScope& FScope;
    const TFormReadErrors& FErrors;
    // The root is known: what it decides is checked as the walk meets it.
    bool FInstance = false;
    const TClassInfo* FRootClass = nullptr;
    // The names of the components the file creates (they live in the tree), with their classes.
    std::unordered_map<std::string_view, const TClassInfo*, TTextHash, TTextEqual> FNames;
    // The component references by name, in file order, checked once the walk is done (a
    // reference may name a component further on).
    std::vector<TReference> FReferences;
};

template <class DescendFn>
const TPropInfo* WalkPropertyPath(const TClassInfo& Start, std::string_view Path, DescendFn Descend,
                                  bool& Unverifiable) {
    if (Path.find('.') == std::string_view::npos)
        return Start.FindProperty(Path);
    std::vector<std::string_view> Parts;
    for (std::size_t From = 0;;) {
        std::size_t Dot = Path.find('.', From);
        Parts.push_back(Path.substr(From, Dot - From));
        if (Dot == std::string_view::npos)
            break;
        From = Dot + 1;
    }
    const TClassInfo* C = &Start;
    std::size_t From = 0;
    while (true) {
        bool Moved = false;
        for (std::size_t To = Parts.size(); To > From; --To) {
            std::string_view Name(
                Parts[From].data(),
                std::size_t(Parts[To - 1].data() + Parts[To - 1].size() - Parts[From].data()));
            const TPropInfo* P = C->FindProperty(Name);
            if (!P)
                continue;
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

} // namespace Rtl
