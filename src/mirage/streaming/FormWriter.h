#pragma once
// Components to the object tree: the published properties of each component in declaration
// order (a base class's first), defaults and stored rules applied, sub-objects (Font) as dotted
// properties, then the children that GetChildren lists: the controls in z-order, then the
// components that have no parent.

#include <mirage/base/TypInfo.h>
#include <mirage/core/Component.h>
#include <mirage/streaming/ObjectTree.h>

#include <optional>
#include <string>
#include <vector>

namespace Rtl {

struct TFormWriteOptions {
    // Write every property that has a getter, defaults and stored rules notwithstanding.
    bool IncludeDefaults = false;
};

// The tree of Root and everything written inside it. Raises EWriteError, naming the component,
// for a class whose properties cannot be written (sub-objects nested without end), for
// components nested deeper than the readers' MaxDepth and for a component written where the
// reader would not place it (see PlacementRefusal).
TFormObject ComponentToTree(TComponent& Root, const TFormWriteOptions& Options = {});

// Where a component may stand in a form file, one rule for the readers and the writer: a form
// inside no other object, a control only inside a windowed control; other components (a timer,
// a menu) inside any object. Empty when a component of class Child may stand inside one of class
// Parent, else why not ("a form is placed inside no other component"). The readers refuse such
// a file with this message and its place; the writer refuses to write such a tree.
std::string PlacementRefusal(const TClassInfo& Child, const TClassInfo& Parent);

// The published properties of one object (a component or a sub-object), names prefixed with
// Prefix ("Font."), appended to Out. Root names component references.
void WriteObjectProperties(TObject& Object, const std::string& Prefix, TComponent* Root,
                           std::vector<TFormProperty>& Out, const TFormWriteOptions& Options = {});

// The value the writer streams for one property, or nothing when it leaves it out (default
// value, stored rule, unnamed handler, nil reference). Class-kind properties give nothing:
// their sub-properties are written instead. A string is left out when it is its declared
// default: '' for captions, texts and hints, which a new object has empty, so that an empty one
// has no line, as in the library's files; a string that declares none (a font's name, which a
// new font has filled in) is written even when empty, or the read would give the new object's
// value back.
std::optional<TFormValue> PropertyValue(const TPropInfo& Prop, TObject& Object, TComponent* Root,
                                        const TFormWriteOptions& Options = {});

// How a component reference is written: its name when Root owns it (or is it), "Form2.Edit1"
// for a component of another named owner.
std::string ComponentReferenceName(const TComponent& Component, const TComponent* Root);

} // namespace Rtl
