/*
 * Maintains a tree in which an owner lists its components, indexes the named ones and deletes them
 * when it dies. The list, the name index and each component's FOwner have to agree, so inserting,
 * removing, renaming and destroying update them in a deliberate order. Separately, two components
 * can register with one another to hear of each other's end. A process-wide set of live addresses,
 * a serial number and a shared alive flag let code that holds an old pointer learn whether its
 * component still exists.
 */
#include <mirage/core/Component.h>

#include <algorithm>
#include <unordered_set>

namespace Rtl {

const TClassInfo& TComponent::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TComponent>("TComponent", &TPersistent::StaticClassInfo())
            .Unit("Classes")
            .Factory()
            .Int(
                "Tag", [](const TComponent& C) { return C.Tag(); },
                [](TComponent& C, std::int64_t V) { C.SetTag(std::intptr_t(V)); }, 0)
            .Build();
    return Info;
}

namespace {
std::unordered_set<const TComponent*>& LiveComponents() {
    static std::unordered_set<const TComponent*> Set;
    return Set;
}

using TNameIndex = std::unordered_map<std::string, TComponent*, TTextHash, TTextEqual>;

// Erases the entry only if it belongs to C, so an entry of the same name that leads to another
// component stays.
void Unindex(TNameIndex& Index, const std::string& Name, const TComponent* C) {
    if (Name.empty())
        return;
    auto It = Index.find(std::string_view(Name));
    if (It != Index.end() && It->second == C)
        Index.erase(It);
}
} // namespace

// The address serves only as a key and is not dereferenced before it is found, so any integer may
// be passed. A newer component at a reused address matches too; comparing Serial tells the two
// apart.
TComponent* FindLiveComponent(std::intptr_t Address) {
    auto* C = reinterpret_cast<TComponent*>(Address);
    return LiveComponents().count(C) ? C : nullptr;
}

TComponent::TComponent(TComponent* AOwner)
    : FAlive(std::make_shared<bool>(true)), FSerial([] {
          // Incremented before use: the first component gets 1, and 0 belongs to none.
          static std::uint64_t Last = 0;
          return ++Last;
      }()) {
    LiveComponents().insert(this);
    // The owner's Notification runs while this object is only a TComponent: its derived fields do
    // not exist yet, and virtual calls on it reach the base versions.
    if (AOwner)
        AOwner->InsertComponent(this);
}

// The derived parts are already gone here, so the Notification that DestroyComponents calls on
// this object is the empty base one, unless a derived destructor destroyed the children earlier.
TComponent::~TComponent() {
    FComponentState |= csDestroying;
    *FAlive = false;
    // Those who asked to be told hear of it first, while the name is still there.
    auto Notifies = FFreeNotifies;
    // The loop walks a copy, since a listener may call RemoveFreeNotification on this component
    // and change the member list meanwhile.
    FFreeNotifies.clear();
    for (TComponent* C : Notifies) {
        // The link back goes before the listener is told, so its own destructor will not later
        // reach for this dead object.
        auto& Theirs = C->FFreeNotifies;
        Theirs.erase(std::remove(Theirs.begin(), Theirs.end(), this), Theirs.end());
        C->Notification(this, TOperation::opRemove);
    }
    DestroyComponents();
    if (FOwner)
        FOwner->RemoveComponent(this);
    LiveComponents().erase(this);
}

void TComponent::BeforeDestruction() {
    FComponentState |= csDestroying;
}

TComponent* TComponent::FindComponent(std::string_view Name) const {
    if (Name.empty())
        return nullptr;
    auto It = FNameIndex.find(Name);
    return It == FNameIndex.end() ? nullptr : It->second;
}

void TComponent::InsertComponent(TComponent* C) {
    if (!C || C->FOwner == this)
        return;
    // A clash is found before C leaves its old owner, so a throw leaves C where it was.
    if (!C->FName.empty() && FindComponent(C->FName))
        throw DuplicateNameError(C->FName);
    if (C->FOwner)
        C->FOwner->RemoveComponent(C);
    FComponents.push_back(C);
    if (!C->FName.empty())
        FNameIndex.insert_or_assign(C->FName, C);
    C->FOwner = this;
    Notification(C, TOperation::opInsert);
}

// Here the owner hears opRemove while C is still listed, indexed and owned; DestroyComponents
// sends it after undoing all three.
void TComponent::RemoveComponent(TComponent* C) {
    // From the back: components mostly go in the reverse order of their making, so destroying
    // a form of thousands does not walk the list for each.
    auto Find = [this, C] { return std::find(FComponents.rbegin(), FComponents.rend(), C); };
    if (Find() == FComponents.rend())
        return;
    Notification(C, TOperation::opRemove);
    // The notification may have changed the list.
    if (auto It = Find(); It != FComponents.rend())
        FComponents.erase(std::next(It).base());
    Unindex(FNameIndex, C->FName, C);
    C->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
    // Tests the list afresh each round, so components added by a notification or a destructor are
    // destroyed as well.
    while (!FComponents.empty()) {
        TComponent* C = FComponents.back();
        // Leaves the list itself in its destructor; take it out first in case it doesn't.
        FComponents.pop_back();
        Unindex(FNameIndex, C->FName, C);
        // With no owner set, the destructor of C skips RemoveComponent, and opRemove is not sent a
        // second time.
        C->FOwner = nullptr;
        Notification(C, TOperation::opRemove);
        delete C;
    }
}

namespace {
// Words a form file reads as values of their own: a reference to a component of that name
// would be written as one and read back as something else (nil: no component at all).
bool IsValueWord(std::string_view Value) {
    for (std::string_view Word : {"nil", "True", "False", "Null"})
        if (SameText(Value, Word))
            return true;
    return false;
}

bool IsValidName(std::string_view Value) {
    return Value.size() <= MaxIdentLength && IsValidIdent(Value) && !IsValueWord(Value);
}
} // namespace

EComponentError InvalidNameError(std::string_view Value) {
    // Length is tested first, so an overlong name is quoted by its first 32 characters only: 255
    // characters pass this test, 256 do not.
    if (Value.size() > MaxIdentLength)
        return EComponentError(std::string("'").append(Value.substr(0, 32)) +
                               "...' is not a valid component name: it is longer than " +
                               std::to_string(MaxIdentLength) + " characters");
    if (IsValueWord(Value))
        return EComponentError(std::string("'").append(Value) +
                               "' is not a valid component name: a form file reads it as a value");
    return EComponentError(std::string("'").append(Value) + "' is not a valid component name");
}

EComponentError DuplicateNameError(std::string_view Value) {
    return EComponentError("A component named " + std::string(Value) + " already exists");
}

void TComponent::ValidateName(std::string_view Value) const {
    if (Value == FName)
        return;
    if (!Value.empty() && !IsValidName(Value))
        throw InvalidNameError(Value);
    // The index ignores case, so changing "Red" to "RED" finds this component itself, which is no
    // clash.
    if (FOwner && !Value.empty())
        if (const TComponent* Other = FOwner->FindComponent(Value); Other && Other != this)
            throw DuplicateNameError(Value);
}

void TComponent::SetName(const std::string& Value) {
    if (Value == FName)
        return;
    if (!Value.empty() && !IsValidName(Value))
        throw InvalidNameError(Value);
    if (FOwner) {
        // One lookup finds a clash and makes the new entry; a change of case only keeps ours.
        bool Inserted = false;
        if (!Value.empty()) {
            // From "Red" to "Blue" this adds an entry, and the old one is dropped below. From
            // "Red" to "RED" it finds our own entry, Inserted stays false and the entry is kept;
            // dropping it would leave the component unfindable. A clash throws before FName or the
            // index has changed.
            auto [It, New] = FOwner->FNameIndex.try_emplace(Value, this);
            if (!New && It->second != this)
                throw DuplicateNameError(Value);
            Inserted = New;
        }
        if (Inserted || Value.empty())
            Unindex(FOwner->FNameIndex, FName, this);
    }
    FName = Value;
}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
    SetComponentState(csDesigning, Value);
    if (SetChildren)
        for (TComponent* C : FComponents)
            C->SetDesigning(Value, true);
}

void TComponent::SetComponentState(TComponentState S, bool On) {
    if (On)
        FComponentState |= S;
    else
        FComponentState &= TComponentState(~S);
}

void TComponent::Loaded() {
    FComponentState &= TComponentState(~csLoading);
}

void TComponent::Notification(TComponent*, TOperation) {}

// Registers both ways, so whichever of the two dies first tells the other; asking twice adds
// nothing.
void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this)
        return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
        FFreeNotifies.push_back(AComponent);
    auto& Theirs = AComponent->FFreeNotifies;
    if (std::find(Theirs.begin(), Theirs.end(), this) == Theirs.end())
        Theirs.push_back(this);
}

// Cuts the link in both directions, whichever side asked for it.
void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (!AComponent)
        return;
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent),
                        FFreeNotifies.end());
    auto& Theirs = AComponent->FFreeNotifies;
    Theirs.erase(std::remove(Theirs.begin(), Theirs.end(), this), Theirs.end());
}

void TComponent::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
    // Owned components without a parent (non-visual ones) are written inside their owner.
    if (Root != this)
        return;
    // A component that can have a parent but has none now is listed here too, or no parent would
    // write it.
    for (TComponent* C : FComponents)
        if (!C->HasParent() || !C->GetParentComponent())
            Proc(C);
}

std::string TComponent::ClassName() const {
    if (!FClassNameOverride.empty())
        return FClassNameOverride;
    return TPersistent::ClassName();
}

void TComponent::RegisterHandler(const std::string& Name, THandler Handler) {
    // Replaces a handler in place when the name matches regardless of case, so a name occurs once.
    for (auto& [N, H] : FHandlers)
        if (SameText(N, Name)) {
            H = std::move(Handler);
            return;
        }
    FHandlers.emplace_back(Name, std::move(Handler));
}

// The pointer leads into FHandlers and may dangle once another name is registered, as the vector
// can move.
const THandler* TComponent::FindHandler(std::string_view Name) const {
    for (auto& [N, H] : FHandlers)
        if (SameText(N, Name))
            return &H;
    return nullptr;
}

} // namespace Rtl
