#pragma once
// TComponent: named objects with an owner. The owner destroys what it owns; a component
// destroyed on its own leaves its owner (and, for controls, its parent) first.

#include <mirage/base/Events.h>
#include <mirage/base/Persistent.h>
#include <mirage/base/TypInfo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Rtl {

enum class TComponentStateBit : std::uint8_t {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csAncestor,
    csUpdating,
    csFixups,
    csFreeNotification,
    csInline,
    csDesignInstance,
};
using TComponentState = std::uint16_t;
constexpr TComponentState Bit(TComponentStateBit B) {
    return TComponentState(1u << unsigned(B));
}
constexpr TComponentState csLoading = Bit(TComponentStateBit::csLoading);
constexpr TComponentState csReading = Bit(TComponentStateBit::csReading);
constexpr TComponentState csWriting = Bit(TComponentStateBit::csWriting);
constexpr TComponentState csDestroying = Bit(TComponentStateBit::csDestroying);
constexpr TComponentState csDesigning = Bit(TComponentStateBit::csDesigning);
constexpr TComponentState csAncestor = Bit(TComponentStateBit::csAncestor);
constexpr TComponentState csInline = Bit(TComponentStateBit::csInline);

enum class TOperation : std::uint8_t { opInsert, opRemove };

class TComponent;

// Notices when a component is destroyed, so code that calls user handlers can stop touching it:
//   TFreeTracker Alive(this); Click(); if (!Alive) return;
class TFreeTracker {
public:
    explicit TFreeTracker(const TComponent* C);
    explicit operator bool() const { return FAlive && *FAlive; }

private:
    std::shared_ptr<bool> FAlive;
};

class TComponent : public TPersistent {
    RTL_DECLARE_CLASS(TComponent)
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int Index) const { return FComponents.at(std::size_t(Index)); }
    TComponent* FindComponent(std::string_view Name) const;
    void InsertComponent(TComponent* C);
    void RemoveComponent(TComponent* C);
    // Destroys every owned component, last first.
    void DestroyComponents();

    const std::string& Name() const { return FName; }
    // An identifier of at most MaxIdentLength characters, unique among the owner's components
    // (case-insensitive); else EComponentError naming the duplicate. The empty name is allowed.
    virtual void SetName(const std::string& Value);
    // Raises what SetName would raise for Value, and renames nothing.
    void ValidateName(std::string_view Value) const;
    std::intptr_t Tag() const { return FTag; }
    void SetTag(std::intptr_t Value) { FTag = Value; }

    TComponentState ComponentState() const { return FComponentState; }
    bool HasState(TComponentState S) const { return (FComponentState & S) != 0; }
    // The designer and the streaming system set these; SetDesigning reaches owned components.
    void SetDesigning(bool Value, bool SetChildren = true);
    void SetComponentState(TComponentState S, bool On);

    // Called once after the component and all its siblings have been read from a stream.
    virtual void Loaded();
    // Told when a component is inserted into or removed from this one, or when a component this
    // one asked FreeNotification of is destroyed.
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    // Streaming hooks. A component with a parent is written inside its parent; GetChildren
    // lists what is written inside this one (owned by Root).
    virtual bool HasParent() const { return false; }
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent*) {}
    virtual void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root);
    // The class name written into a form file (a form read from a file of an unregistered
    // class keeps the file's name).
    std::string ClassName() const override;
    void SetStreamedClassName(const std::string& Name) { FClassNameOverride = Name; }

    // Handlers that event names in form files bind to, registered on the root by name. A
    // handler shaped like one assigned in code to OnClick (TObject* Sender) serves any event and
    // is told only the sender; the generic form is also told the event and its arguments.
    void RegisterHandler(const std::string& Name, THandler Handler);
    void RegisterHandler(const std::string& Name, TNotifyEvent::TFn Handler) {
        THandler Generic;
        if (Handler)
            Generic = [Fn = std::move(Handler)](TObject* Sender, const TEventArgs&) { Fn(Sender); };
        RegisterHandler(Name, std::move(Generic));
    }
    const THandler* FindHandler(std::string_view Name) const;
    const std::vector<std::pair<std::string, THandler>>& Handlers() const { return FHandlers; }

    std::shared_ptr<bool> AliveFlag() const { return FAlive; }
    // A number no other component of this process has had: what tells this component from
    // one made later at the same address.
    std::uint64_t Serial() const { return FSerial; }

protected:
    // Sent by Destroy first so a descendant can do work while it is still whole.
    virtual void BeforeDestruction();
    std::string FClassNameOverride;

private:
    friend class TFreeTracker;
    void SetOwnerOnly(TComponent* AOwner) { FOwner = AOwner; }

    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    // The named ones among FComponents by name, compared as SameText compares (names are unique
    // among an owner's components), so that FindComponent does not walk a form of thousands.
    std::unordered_map<std::string, TComponent*, TTextHash, TTextEqual> FNameIndex;
    std::vector<TComponent*> FFreeNotifies;
    std::string FName;
    std::intptr_t FTag = 0;
    TComponentState FComponentState = 0;
    std::vector<std::pair<std::string, THandler>> FHandlers;
    std::shared_ptr<bool> FAlive;
    std::uint64_t FSerial;
};

// The longest name a form file holds (of a component, of an event's handler): a longer one
// would be written where the reader refuses it.
constexpr std::size_t MaxIdentLength = 255;

// The errors SetName raises: Value is not an identifier (or a longer one than MaxIdentLength);
// another component has it.
EComponentError InvalidNameError(std::string_view Value);
EComponentError DuplicateNameError(std::string_view Value);

// The live component at Address, or nullptr when none lives there: for message parameters that
// carry a reference, which a sender could fill with anything.
TComponent* FindLiveComponent(std::intptr_t Address);

// The component of Owner named Name if it is a T (or derives from one), else nullptr:
//   if (auto* Red = FindComponent<TMirageButton>(*Form, "Red")) Red->SetDown(true);
template <class T> T* FindComponent(const TComponent& Owner, std::string_view Name) {
    return dynamic_cast<T*>(Owner.FindComponent(Name));
}

inline TFreeTracker::TFreeTracker(const TComponent* C) : FAlive(C ? C->FAlive : nullptr) {}

} // namespace Rtl
