/*
 * Answers questions about classes at run time: which properties a class publishes, whether a value
 * is its default, which class bears a name and which handler takes a message. A TClassInfo links
 * to its Parent, and inheritance tests, property lookup and message dispatch all walk that chain
 * from the descendant upwards. Classes are told apart by the address of their TClassInfo, while
 * names are compared through SameText, without regard to case. The registry keeps bare pointers,
 * so a registered TClassInfo must outlive its entry.
 */
#include "base/TypInfo.h"

#include "base/Messages.h"

#include <algorithm>
#include <cctype>
#include <typeinfo>

namespace Rtl {

bool SameText(std::string_view A, std::string_view B) {
    if (A.size() != B.size())
        return false;
    // tolower is undefined for negative values other than EOF, so bytes above 127 go through
    // unsigned char first.
    for (std::size_t I = 0; I < A.size(); ++I)
        if (std::tolower(static_cast<unsigned char>(A[I])) !=
            std::tolower(static_cast<unsigned char>(B[I])))
            return false;
    return true;
}

bool IsValidIdent(std::string_view Name) {
    if (Name.empty())
        return false;
    auto First = static_cast<unsigned char>(Name[0]);
    if (!(std::isalpha(First) || First == '_'))
        return false;
    // Digits are allowed from the second character on: "Button1" passes and "1Button" does not.
    // The empty name was refused above, so begin() + 1 is in range.
    return std::all_of(Name.begin() + 1, Name.end(), [](char C) {
        auto U = static_cast<unsigned char>(C);
        return std::isalnum(U) || U == '_';
    });
}

// An ordinal is the position in Names; if a name occurs twice, the lower ordinal wins.
std::optional<int> TEnumInfo::ValueOf(std::string_view Name) const {
    for (std::size_t I = 0; I < Names.size(); ++I)
        if (SameText(Names[I], Name))
            return int(I);
    return std::nullopt;
}

std::optional<std::string> TEnumInfo::NameOf(std::int64_t Ordinal) const {
    // Tested while still signed: -1 cast to size_t would become a huge index.
    if (Ordinal < 0 || Ordinal >= std::int64_t(Names.size()))
        return std::nullopt;
    return Names[std::size_t(Ordinal)];
}

// Missing accessors count in opposite ways: an ordinal or string without a getter or a declared
// default is not at its default, but an event or component without a getter is.
bool TPropInfo::IsDefault(const TObject& Obj) const {
    switch (Kind) {
    case TPropKind::Integer:
    case TPropKind::Int64:
    case TPropKind::Boolean:
    case TPropKind::Enumeration:
    case TPropKind::Set:
    case TPropKind::Color:
        return Default && GetOrd && GetOrd(Obj) == *Default;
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
    std::vector<const TClassInfo*> Chain;
    for (const TClassInfo* C = this; C; C = C->Parent)
        Chain.push_back(C);
    std::vector<const TPropInfo*> Result;
    // Runs from the root class down. If a base publishes A and B and its descendant publishes A
    // again, the result is B, then the descendant's A. The pointers refer into the classes' own
    // Properties.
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

const TPropInfo* TClassInfo::FindProperty(std::string_view Name) const {
    // Starting at the descendant makes a republished property hide its ancestor's, in agreement
    // with AllProperties.
    for (const TClassInfo* C = this; C; C = C->Parent)
        for (const TPropInfo& P : C->Properties)
            if (SameText(P.Name, Name))
                return &P;
    return nullptr;
}

namespace {
std::vector<const TClassInfo*>& Registry() {
    // Built on the first call, so classes can register during static initialisation, whatever the
    // order of the units.
    static std::vector<const TClassInfo*> R;
    return R;
}
} // namespace

void RegisterClass(const TClassInfo& Class) {
    auto& R = Registry();
    for (const TClassInfo* C : R) {
        // Registering the same object again is harmless; a different one whose name matches, even
        // in another case, raises before the list changes.
        if (C == &Class)
            return;
        if (SameText(C->Name, Class.Name))
            throw EFilerError("A class named " + Class.Name + " already exists");
    }
    R.push_back(&Class);
}

void UnregisterClass(const TClassInfo& Class) {
    auto& R = Registry();
    R.erase(std::remove(R.begin(), R.end(), &Class), R.end());
}

const TClassInfo* GetClass(std::string_view Name) {
    for (const TClassInfo* C : Registry())
        if (SameText(C->Name, Name))
            return C;
    return nullptr;
}

const TClassInfo& FindClass(std::string_view Name) {
    if (const TClassInfo* C = GetClass(Name))
        return *C;
    throw EClassNotFound("Class " + std::string(Name) + " not found");
}

// Returns a copy, so later registrations do not disturb a caller that is iterating.
std::vector<const TClassInfo*> RegisteredClasses() {
    return Registry();
}

// TObject and TPersistent.

const TClassInfo& TObject::StaticClassInfo() {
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

// The handler nearest to Class ends the search; starting at a parent class skips the descendants'
// handlers.
void TObject::DispatchFrom(const TClassInfo* Class, TMessage& Message) {
    for (const TClassInfo* C = Class; C; C = C->Parent) {
        auto It = C->Messages.find(Message.Msg);
        if (It != C->Messages.end()) {
            It->second(*this, Message);
            return;
        }
    }
    DefaultHandler(Message);
}

void TObject::DefaultHandler(TMessage&) {}

const TClassInfo& TPersistent::StaticClassInfo() {
    static const TClassInfo Info = [] {
        TClassInfo I;
        I.Name = "TPersistent";
        // The call builds the parent's info first if need be, so the link is valid at once.
        I.Parent = &TObject::StaticClassInfo();
        return I;
    }();
    return Info;
}

// The default Assign calls this on the source, so the message names this object as the source and
// Dest as the target.
void TPersistent::AssignTo(TPersistent& Dest) const {
    throw EConvertError("Cannot assign a " + ClassName() + " to a " + Dest.ClassName());
}

} // namespace Rtl
