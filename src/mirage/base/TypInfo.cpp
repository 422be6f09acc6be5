/*
 * Resolves property names, message numbers and class names to their descriptions, and carries out
 * message dispatch on top of that. BuildIndex flattens a class and its ancestors into look-up
 * tables; FindProperty, FindMessage and AllProperties use them while the recorded list sizes still
 * match, and otherwise follow the Parent pointers. Dispatch enters at the object's own class
 * information and ends in a handler or in DefaultHandler. Indexes and registry hold plain pointers
 * to class information, so parents and registered classes must stay at their addresses while in
 * use.
 */
#include <mirage/base/TypInfo.h>

#include <mirage/base/Messages.h>

#include <algorithm>
#include <typeinfo>

namespace Rtl {

bool SameText(std::string_view A, std::string_view B) {
    if (A.size() != B.size())
        return false;
    // ASCII letters only, whatever the C locale says: identifiers are ASCII.
    auto Fold = [](char C) { return (C >= 'A' && C <= 'Z') ? char(C - 'A' + 'a') : C; };
    for (std::size_t I = 0; I < A.size(); ++I)
        if (A[I] != B[I] && Fold(A[I]) != Fold(B[I]))
            return false;
    return true;
}

std::size_t TextHash(std::string_view S) {
    // FNV-1a, 64 bits.
    std::uint64_t H = 14695981039346656037u;
    for (char C : S) {
        // The same folding as in SameText: names that compare equal must hash equal, or the hashed
        // look-ups would miss them.
        if (C >= 'A' && C <= 'Z')
            C = char(C - 'A' + 'a');
        // The cast keeps the hash of bytes above 0x7F the same whether char is signed or not.
        H = (H ^ static_cast<unsigned char>(C)) * 1099511628211u;
    }
    return static_cast<std::size_t>(H);
}

bool IsValidIdent(std::string_view Name) {
    // ASCII letters, digits and '_', whatever the C locale says.
    auto Letter = [](char C) {
        return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_';
    };
    if (Name.empty() || !Letter(Name[0]))
        return false;
    // The empty test above is also what makes begin() + 1 valid.
    return std::all_of(Name.begin() + 1, Name.end(),
                       [&](char C) { return Letter(C) || (C >= '0' && C <= '9'); });
}

std::optional<int> TEnumInfo::ValueOf(std::string_view Name) const {
    for (std::size_t I = 0; I < Names.size(); ++I)
        if (SameText(Names[I], Name))
            return int(I);
    return std::nullopt;
}

std::optional<std::string> TEnumInfo::NameOf(std::int64_t Ordinal) const {
    // Compared in 64 bits before the cast, so a huge ordinal is refused instead of being cut down
    // to a valid index.
    if (Ordinal < 0 || Ordinal >= std::int64_t(Names.size()))
        return std::nullopt;
    return Names[std::size_t(Ordinal)];
}

bool TPropInfo::IsDefault(const TObject& Obj) const {
    // Without a declared default or a getter, an ordinal or string property never counts as
    // default. Events and component references work the other way round: unassigned is their
    // default, and so is having no getter.
    if (IsOrdinalKind(Kind))
        return Default && GetOrd && GetOrd(Obj) == *Default;
    switch (Kind) {
    case TPropKind::String:
        return DefaultStr && GetStr && GetStr(Obj) == *DefaultStr;
    case TPropKind::Event:
        return !GetEventName || GetEventName(Obj).empty();
    case TPropKind::Component:
        return !GetComponent || GetComponent(Obj) == nullptr;
    default:
        return false;
    }
}

bool TClassInfo::InheritsFrom(const TClassInfo& Other) const {
    for (const TClassInfo* C = this; C; C = C->Parent)
        if (C == &Other)
            return true;
    return false;
}

std::vector<const TPropInfo*> TClassInfo::AllProperties() const {
    // The size test notices only an own list that grew or shrank. After editing an entry in place
    // or changing a parent, run BuildIndex again.
    if (Indexed && IndexedProperties == Properties.size()) {
        std::vector<const TPropInfo*> Result;
        Result.reserve(PropertyOrder.size());
        for (const auto& [Owner, Index] : PropertyOrder)
            Result.push_back(&(Owner ? *Owner : *this).Properties[Index]);
        return Result;
    }
    std::vector<const TClassInfo*> Chain;
    for (const TClassInfo* C = this; C; C = C->Parent)
        Chain.push_back(C);
    std::vector<const TPropInfo*> Result;
    // Chain runs from this class up, so it is read backwards to put the root first. If the parent
    // publishes A and B, and the child C and then A, the result is B, C, A, with the child's A.
    for (auto It = Chain.rbegin(); It != Chain.rend(); ++It)
        for (const TPropInfo& P : (*It)->Properties) {
            // Published again by a descendant: it moves to the descendant's place.
            Result.erase(
                std::remove_if(Result.begin(), Result.end(),
                               [&](const TPropInfo* Q) { return SameText(Q->Name, P.Name); }),
                Result.end());
            Result.push_back(&P);
        }
    return Result;
}

namespace {

// TextHash in 32 bits; never 0 (an empty slot).
std::uint32_t NameHash(std::string_view S) {
    // Widened to 64 bits so that the shift by 32 stays defined where size_t has only 32.
    const std::uint64_t H = TextHash(S);
    return std::uint32_t(H ^ (H >> 32)) | 1u;
}

} // namespace

void TClassInfo::BuildIndex() {
    // Cleared first, so that the AllProperties call below takes the long walk instead of reading
    // the PropertyOrder being rebuilt.
    Indexed = false;
    MessageIndex.clear();
    // From the root down, so a class's own entries replace what it inherits; within a class the
    // first of a name wins, as the search along the parents finds it.
    std::vector<const TClassInfo*> Chain;
    for (const TClassInfo* C = this; C; C = C->Parent)
        Chain.push_back(C);
    struct TEntry {
        TPropSlot Slot;
        std::string_view Name;
        // Steps up from this class: 0 is the class itself, 1 its parent.
        std::size_t Up;
    };
    std::vector<TEntry> Entries; // one per name, the nearest class's
    for (std::size_t Up = Chain.size(); Up-- > 0;) {
        const TClassInfo& C = *Chain[Up];
        for (std::size_t I = 0; I < C.Properties.size(); ++I) {
            const std::string_view Name = C.Properties[I].Name;
            const TEntry E{{NameHash(Name), std::uint32_t(I), Up == 0 ? nullptr : &C}, Name, Up};
            auto It = std::find_if(Entries.begin(), Entries.end(),
                                   [&](const TEntry& O) { return SameText(O.Name, Name); });
            if (It == Entries.end())
                Entries.push_back(E);
            else if (It->Up != Up)
                *It = E; // published again here
        }
        // Assignment lets the nearer class overwrite an inherited handler. The index holds copies,
        // not references to the handlers in Messages.
        for (const auto& [Msg, Handler] : C.Messages)
            MessageIndex[Msg] = Handler;
    }
    // Five names give 4, 8, then 16 slots. The power of two lets a mask replace the remainder, and
    // the slots left empty are what end the probing loops here and in FindProperty.
    std::size_t Size = 4;
    while (Size < 2 * Entries.size())
        Size *= 2;
    PropertyTable.assign(Size, TPropSlot{});
    for (const TEntry& E : Entries) {
        std::size_t At = E.Slot.Hash & (Size - 1);
        // A collision moves on to the next slot, wrapping at the end; FindProperty must step the
        // same way to find the entry.
        while (PropertyTable[At].Hash != 0)
            At = (At + 1) & (Size - 1);
        PropertyTable[At] = E.Slot;
    }
    // The order of AllProperties, found the long way once.
    PropertyOrder.clear();
    for (const TPropInfo* P : AllProperties()) {
        const TClassInfo* Owner = nullptr;
        // The owner is the parent whose property array contains P's address. The search starts at
        // 1, so a property of this class matches none and keeps a null Owner.
        for (std::size_t Up = 1; Up < Chain.size() && !Owner; ++Up) {
            const auto& Props = Chain[Up]->Properties;
            if (!Props.empty() && P >= Props.data() && P < Props.data() + Props.size())
                Owner = Chain[Up];
        }
        const TPropInfo* First = (Owner ? *Owner : *this).Properties.data();
        PropertyOrder.emplace_back(Owner, std::uint32_t(P - First));
    }
    IndexedProperties = Properties.size();
    IndexedMessages = Messages.size();
    Indexed = true;
}

const TPropInfo* TClassInfo::FindProperty(std::string_view Name) const {
    // An empty table would make Mask wrap round to the largest value, so that case goes to the
    // walk below.
    if (Indexed && IndexedProperties == Properties.size() && !PropertyTable.empty()) {
        const std::uint32_t H = NameHash(Name);
        const std::size_t Mask = PropertyTable.size() - 1;
        for (std::size_t At = H & Mask;; At = (At + 1) & Mask) {
            const TPropSlot& Slot = PropertyTable[At];
            if (Slot.Hash == 0)
                return nullptr;
            if (Slot.Hash != H)
                continue;
            const TClassInfo& C = Slot.Owner ? *Slot.Owner : *this;
            // Different names can share a hash, so the name decides. The index is tested because
            // the size check above covers only this class's list, not a parent's.
            if (Slot.Index < C.Properties.size() && SameText(C.Properties[Slot.Index].Name, Name))
                return &C.Properties[Slot.Index];
        }
    }
    for (const TClassInfo* C = this; C; C = C->Parent)
        for (const TPropInfo& P : C->Properties)
            if (P.Name.size() == Name.size() && SameText(P.Name, Name))
                return &P;
    return nullptr;
}

namespace {
// Registered classes in the order of registration, and by name.
struct TRegistry {
    std::vector<const TClassInfo*> Classes;
    // The keys are views into each class's Name, which must therefore not change while the class
    // is registered.
    std::unordered_map<std::string_view, const TClassInfo*, TTextHash, TTextEqual> ByName;
};
TRegistry& Registry() {
    // Made on the first call, so registration during static initialization works whatever order
    // the source files are initialized in.
    static TRegistry R;
    return R;
}
} // namespace

void RegisterClass(const TClassInfo& Class) {
    auto& R = Registry();
    auto It = R.ByName.find(std::string_view(Class.Name));
    if (It != R.ByName.end()) {
        // Registering the same object again does nothing; another object under the same name,
        // ignoring case, raises before either container is touched.
        if (It->second == &Class)
            return;
        throw EFilerError("A class named " + Class.Name + " already exists");
    }
    R.Classes.push_back(&Class);
    R.ByName.emplace(Class.Name, &Class);
}

void UnregisterClass(const TClassInfo& Class) {
    auto& R = Registry();
    auto It = R.ByName.find(std::string_view(Class.Name));
    // The address is compared too, so a class that was never registered cannot remove another one
    // of the same name.
    if (It == R.ByName.end() || It->second != &Class)
        return;
    R.ByName.erase(It);
    R.Classes.erase(std::remove(R.Classes.begin(), R.Classes.end(), &Class), R.Classes.end());
}

const TClassInfo* GetClass(std::string_view Name) {
    auto& R = Registry();
    auto It = R.ByName.find(Name);
    return It == R.ByName.end() ? nullptr : It->second;
}

const TClassInfo& FindClass(std::string_view Name) {
    if (const TClassInfo* C = GetClass(Name))
        return *C;
    throw EClassNotFound("Class " + std::string(Name) + " not found");
}

std::vector<const TClassInfo*> RegisteredClasses() {
    // Returns a copy, so a caller may register or unregister classes while going through it.
    return Registry().Classes;
}

// TObject and TPersistent.

const TClassInfo& TObject::StaticClassInfo() {
    // Filled in without BuildIndex, so look-ups starting here search the lists directly.
    static const TClassInfo Info = [] {
        TClassInfo I;
        I.Name = "TObject";
        return I;
    }();
    return Info;
}

std::string TObject::ClassName() const {
    return ClassInfo().Name;
}

bool TObject::InheritsFrom(const TClassInfo& Class) const {
    return ClassInfo().InheritsFrom(Class);
}

void TObject::Dispatch(TMessage& Message) {
    DispatchFrom(&ClassInfo(), Message);
}

const TMessageHandler* TClassInfo::FindMessage(std::uint32_t Msg) const {
    // With the index in use a miss is final, since inherited handlers are already in it.
    if (Indexed && IndexedMessages == Messages.size()) {
        auto It = MessageIndex.find(Msg);
        return It == MessageIndex.end() ? nullptr : &It->second;
    }
    for (const TClassInfo* C = this; C; C = C->Parent) {
        auto It = C->Messages.find(Msg);
        if (It != C->Messages.end())
            return &It->second;
    }
    return nullptr;
}

void TObject::DispatchFrom(const TClassInfo* Class, TMessage& Message) {
    // Class is null when a handler of a root class makes the inherited call; the message then goes
    // to DefaultHandler.
    if (const TMessageHandler* H = Class ? Class->FindMessage(Message.Msg) : nullptr) {
        (*H)(*this, Message);
        return;
    }
    DefaultHandler(Message);
}

void TObject::DefaultHandler(TMessage&) {}

const TClassInfo& TPersistent::StaticClassInfo() {
    static const TClassInfo Info = [] {
        TClassInfo I;
        I.Name = "TPersistent";
        // This call completes TObject's information first, so Parent points to a finished object.
        I.Parent = &TObject::StaticClassInfo();
        return I;
    }();
    return Info;
}

void TPersistent::AssignTo(TPersistent& Dest) const {
    // Assign calls this on the source, so ClassName() names what was to be copied and Dest the
    // object to be filled. A class that can copy itself into Dest overrides AssignTo.
    throw EConvertError("Cannot assign a " + ClassName() + " to a " + Dest.ClassName());
}

} // namespace Rtl
