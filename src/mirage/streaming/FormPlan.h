#pragma once
// What a form read will do, as the validator resolved it from the object tree and the
// registered classes, before the applier does any of it. Internal to the streaming code.
//
// The objects are kept in file order, each before its children (the order in which they are
// created and their properties set); the properties of each object follow one another in
// Properties, one entry for each property of its tree object, in file order.

#include <mirage/base/TypInfo.h>
#include <mirage/streaming/ObjectTree.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace Rtl {

// A component reference or an event handler given by name: what only the instance can check.
inline bool IsLink(const TPropInfo& P, const TFormProperty& FP) {
    return (P.Kind == TPropKind::Component || P.Kind == TPropKind::Event) &&
           FP.Value.Kind == TFormValueKind::Ident;
}

struct TPlannedProperty {
    const TFormProperty* Source = nullptr; // its path and value
    // The property the path names on the object's planned class, its value checked against it;
    // nullptr when the path runs through a sub-object whose class is not declared (or the
    // object's class is not known yet): the applier resolves and checks it on the instance.
    const TPropInfo* Setter = nullptr;
    std::int64_t Ord = 0; // the value as an ordinal, for the ordinal kinds
    // A dotted path: its target is a sub-object, found on the instance when it is set.
    bool OnSubObject = false;
};

struct TPlannedObject {
    static constexpr std::uint32_t NoParent = std::numeric_limits<std::uint32_t>::max();

    const TFormObject* Source = nullptr;
    // What is created (the registered class of the file's name); for an inherited object the
    // class of the component it names once the root is known (before that, the file's class if
    // it is registered, or nullptr). The properties were resolved on this class.
    const TClassInfo* Class = nullptr;
    std::uint32_t Parent = NoParent; // index in TFormPlan::Objects
    std::uint32_t FirstProperty = 0; // Source->Properties.size() entries from here
    bool Inherited = false;          // found among the root's components by name, not created
};

struct TFormPlan {
    std::vector<TPlannedObject> Objects; // the root first
    std::vector<TPlannedProperty> Properties;
    // The root is a TForm standing for a class the runtime does not know: it keeps the file's
    // class name.
    bool KeepsFileClassName = false;
    bool HasInherited = false;
};

} // namespace Rtl
