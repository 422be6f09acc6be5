#include <mirage/streaming/FormWriter.h>

#include <mirage/core/Forms.h>
#include <mirage/graphics/Colors.h>

#include <algorithm>

namespace Rtl {

namespace {

constexpr int MaxSubObjectDepth = 32;

void WriteProperties(TObject& Object, const TClassInfo& Class, const std::string& Prefix,
                     TComponent* Root, std::vector<TFormProperty>& Out,
                     const TFormWriteOptions& Options, int Depth) {
    if (Depth > MaxSubObjectDepth)
        throw EWriteError("sub-objects of " + Class.Name + " nested deeper than " +
                          std::to_string(MaxSubObjectDepth) + " levels at '" + Prefix + "'");
    for (const TPropInfo* P : Class.AllProperties()) {
        // The name of a component is its object header.
        if (Depth == 0 && SameText(P->Name, "Name") && P->Kind == TPropKind::String &&
            dynamic_cast<TComponent*>(&Object))
            continue;
        if (P->Kind == TPropKind::Class) {
            if (!Options.IncludeDefaults && !P->IsStored(Object))
                continue;
            TPersistent* Sub = P->GetObject ? P->GetObject(Object) : nullptr;
            if (!Sub)
                continue;
            const TClassInfo& SubClass =
                (P->ObjectClass && !Sub->ClassInfo().InheritsFrom(*P->ObjectClass))
                    ? *P->ObjectClass
                    : Sub->ClassInfo();
            WriteProperties(*Sub, SubClass, Prefix + P->Name + ".", Root, Out, Options, Depth + 1);
            continue;
        }
        if (auto V = PropertyValue(*P, Object, Root, Options)) {
            TFormProperty FP;
            FP.Name = Prefix + P->Name;
            FP.Value = std::move(*V);
            Out.push_back(std::move(FP));
        }
    }
}

std::string Describe(TComponent& C) {
    return C.Name().empty() ? C.ClassName() : C.Name() + ": " + C.ClassName();
}

// The root is at depth 1, as the readers count.
TFormObject WriteComponent(TComponent& C, TComponent& Root, const TFormWriteOptions& Options,
                           int Depth) {
    const int MaxDepth = TFormLimits().MaxDepth;
    if (Depth > MaxDepth)
        throw EWriteError("cannot write " + Describe(C) +
                          ": nested deeper than the reader's limit of " + std::to_string(MaxDepth) +
                          " levels");
    TFormObject Obj;
    Obj.ClassName = C.ClassName();
    Obj.Name = C.Name();
    WriteProperties(C, C.ClassInfo(), "", &Root, Obj.Properties, Options, 0);
    std::vector<TComponent*> Children;
    C.GetChildren([&](TComponent* Child) { Children.push_back(Child); }, &Root);
    // As the library writes a form: the controls first, in z-order, then the components that
    // have no parent (a timer), each group in the order it was listed.
    std::stable_partition(Children.begin(), Children.end(), [](const TComponent* Child) {
        return Child && Child->HasParent() && Child->GetParentComponent();
    });
    for (TComponent* Child : Children)
        if (Child && Child != &C) {
            const std::string Refusal = PlacementRefusal(Child->ClassInfo(), C.ClassInfo());
            if (!Refusal.empty())
                throw EWriteError("cannot write " + Describe(*Child) + " inside " + Describe(C) +
                                  ": " + Refusal);
            Obj.Children.push_back(WriteComponent(*Child, Root, Options, Depth + 1));
        }
    return Obj;
}

} // namespace

std::string PlacementRefusal(const TClassInfo& Child, const TClassInfo& Parent) {
    if (Child.InheritsFrom(TCustomForm::StaticClassInfo()))
        return "a form is placed inside no other component";
    if (Child.InheritsFrom(TControl::StaticClassInfo()) &&
        !Parent.InheritsFrom(TWinControl::StaticClassInfo()))
        return "a control is placed only inside a windowed control, which " + Parent.Name +
               " is not";
    return {};
}

std::string ComponentReferenceName(const TComponent& Component, const TComponent* Root) {
    if (&Component == Root || Component.Owner() == Root || !Component.Owner() ||
        Component.Owner()->Name().empty())
        return Component.Name();
    return Component.Owner()->Name() + "." + Component.Name();
}

std::optional<TFormValue> PropertyValue(const TPropInfo& P, TObject& Object, TComponent* Root,
                                        const TFormWriteOptions& Options) {
    if (!Options.IncludeDefaults && (!P.IsStored(Object) || P.IsDefault(Object)))
        return std::nullopt;
    switch (P.Kind) {
    case TPropKind::Integer:
    case TPropKind::Int64: {
        if (!P.GetOrd)
            return std::nullopt;
        std::int64_t V = P.GetOrd(Object);
        if (P.IntToIdent)
            if (auto Ident = P.IntToIdent(V))
                return TFormValue::Ident(*Ident);
        return TFormValue::Integer(V);
    }
    case TPropKind::Boolean:
        if (!P.GetOrd)
            return std::nullopt;
        return TFormValue::Boolean(P.GetOrd(Object) != 0);
    case TPropKind::Enumeration: {
        if (!P.GetOrd)
            return std::nullopt;
        std::int64_t V = P.GetOrd(Object);
        if (P.Enum)
            if (auto Name = P.Enum->NameOf(V))
                return TFormValue::Ident(*Name);
        return TFormValue::Integer(V);
    }
    case TPropKind::Set: {
        if (!P.GetOrd)
            return std::nullopt;
        auto Bits = static_cast<std::uint64_t>(P.GetOrd(Object));
        std::vector<std::string> Elements;
        for (int I = 0; I < 64; ++I)
            if (Bits & (std::uint64_t(1) << I)) {
                std::optional<std::string> Name = P.Enum ? P.Enum->NameOf(I) : std::nullopt;
                Elements.push_back(Name ? *Name : std::to_string(I));
            }
        return TFormValue::Set(std::move(Elements));
    }
    case TPropKind::Color: {
        if (!P.GetOrd)
            return std::nullopt;
        auto C = static_cast<TColor>(static_cast<std::uint32_t>(P.GetOrd(Object)));
        std::optional<std::string> Ident;
        if (P.IntToIdent)
            Ident = P.IntToIdent(C);
        if (!Ident)
            Ident = ColorToIdent(C);
        if (Ident)
            return TFormValue::Ident(*Ident);
        // As the library's converter writes any integer: in decimal (a system colour without a
        // name is the negative number the 32-bit type holds).
        return TFormValue::Integer(C);
    }
    case TPropKind::Float:
        if (!P.GetFloat)
            return std::nullopt;
        return TFormValue::Extended(P.GetFloat(Object));
    case TPropKind::String:
        if (!P.GetStr)
            return std::nullopt;
        return TFormValue::String(P.GetStr(Object));
    case TPropKind::Component: {
        TComponent* C = P.GetComponent ? P.GetComponent(Object) : nullptr;
        if (!C || C->Name().empty())
            return Options.IncludeDefaults ? std::optional(TFormValue::Nil()) : std::nullopt;
        return TFormValue::Ident(ComponentReferenceName(*C, Root));
    }
    case TPropKind::Event: {
        std::string Name = P.GetEventName ? P.GetEventName(Object) : std::string();
        if (Name.empty())
            return std::nullopt;
        return TFormValue::Ident(Name);
    }
    case TPropKind::Binary: {
        if (!P.GetBinary)
            return std::nullopt;
        std::vector<std::uint8_t> Bytes = P.GetBinary(Object);
        if (Bytes.empty())
            return std::nullopt; // no data: nothing to define
        return TFormValue::Binary(std::move(Bytes));
    }
    case TPropKind::Class:
        return std::nullopt;
    }
    return std::nullopt;
}

void WriteObjectProperties(TObject& Object, const std::string& Prefix, TComponent* Root,
                           std::vector<TFormProperty>& Out, const TFormWriteOptions& Options) {
    WriteProperties(Object, Object.ClassInfo(), Prefix, Root, Out, Options, Prefix.empty() ? 0 : 1);
}

TFormObject ComponentToTree(TComponent& Root, const TFormWriteOptions& Options) {
    auto Old = Root.ComponentState();
    Root.SetComponentState(csWriting, true);
    try {
        TFormObject Tree = WriteComponent(Root, Root, Options, 1);
        Root.SetComponentState(csWriting, (Old & csWriting) != 0);
        return Tree;
    } catch (...) {
        Root.SetComponentState(csWriting, (Old & csWriting) != 0);
        throw;
    }
}

} // namespace Rtl
