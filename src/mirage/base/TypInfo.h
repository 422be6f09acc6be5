#pragma once
// The runtime's own type information, in place of the library's run-time type information: each
// described class has its name, its parent, a factory, its message handlers, and its published
// properties in declaration order. Streaming reads and writes objects through exactly this.

#include <mirage/base/Persistent.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Rtl {

class TComponent;

enum class TPropKind : std::uint8_t {
    Integer, // 32-bit signed
    Int64,
    Boolean,
    Enumeration, // ordinal, with value names
    Set,         // bit set of an enumeration
    Color,       // TColor, written by identifier where one exists
    Float,
    String,
    Class,     // a sub-object (Font, Picture...), streamed as dotted properties
    Component, // a reference to another component, streamed by name
    Event,     // a handler, streamed by name
    Binary,    // defined binary data (Picture.Data)
};

// The kinds whose values pass through GetOrd / SetOrd.
constexpr bool IsOrdinalKind(TPropKind Kind) {
    switch (Kind) {
    case TPropKind::Integer:
    case TPropKind::Int64:
    case TPropKind::Boolean:
    case TPropKind::Enumeration:
    case TPropKind::Set:
    case TPropKind::Color:
        return true;
    default:
        return false;
    }
}

struct TEnumInfo {
    std::string TypeName;
    std::vector<std::string> Names; // index = ordinal
    // For a type whose storage holds values beyond its names, which code may set and the writer
    // then writes as numbers: the largest number read back as a value (from 0). Without it a value
    // is read by name only.
    std::optional<std::int64_t> MaxNumber = std::nullopt;

    // Ordinal of a name (case-insensitive), or nothing.
    std::optional<int> ValueOf(std::string_view Name) const;
    // Name of an ordinal, or nothing when out of range.
    std::optional<std::string> NameOf(std::int64_t Ordinal) const;
};

// Arguments of a fired event, as a handler bound by name sees them.
struct TEventArgs {
    std::string EventName; // "OnClick"
    int Button = -1;       // TMouseButton ordinal, -1 for none
    std::uint16_t Shift = 0;
    int X = 0;
    int Y = 0;
    bool HasPosition = false;
    std::int32_t Key = -1; // key events: the virtual key or the character, -1 for none
};
using THandler = std::function<void(TObject* Sender, const TEventArgs& Args)>;

struct TPropInfo {
    std::string Name;
    TPropKind Kind = TPropKind::Integer;
    const TEnumInfo* Enum = nullptr;                // Enumeration, and the element type of a Set
    const struct TClassInfo* ObjectClass = nullptr; // Class and Component kinds

    // Ordinal kinds (Integer, Int64, Boolean, Enumeration, Set, Color).
    std::function<std::int64_t(const TObject&)> GetOrd;
    std::function<void(TObject&, std::int64_t)> SetOrd;
    std::optional<std::int64_t> Default;
    // Float.
    std::function<double(const TObject&)> GetFloat;
    std::function<void(TObject&, double)> SetFloat;
    // String.
    std::function<std::string(const TObject&)> GetStr;
    std::function<void(TObject&, const std::string&)> SetStr;
    std::optional<std::string> DefaultStr;
    // Class: the sub-object itself.
    std::function<TPersistent*(TObject&)> GetObject;
    // Component reference.
    std::function<TComponent*(const TObject&)> GetComponent;
    std::function<void(TObject&, TComponent*)> SetComponent;
    // Event: the bound handler's name ("" when unassigned) and the binding.
    std::function<std::string(const TObject&)> GetEventName;
    std::function<void(TObject&, const std::string& Name, THandler Handler)> SetEvent;
    // Binary: the bytes written as { ... } and read back.
    std::function<std::vector<std::uint8_t>(const TObject&)> GetBinary;
    std::function<void(TObject&, const std::vector<std::uint8_t>&)> SetBinary;

    // Integer and Color kinds: identifiers that stand for some values (clRed, DEFAULT_CHARSET).
    std::function<std::optional<std::string>(std::int64_t)> IntToIdent;
    std::function<std::optional<std::int64_t>(std::string_view)> IdentToInt;
    // Integer kind: the values its type holds (an Integer's 32 bits unless narrower, as a
    // cursor's 16).
    std::int64_t MinValue = -2147483647 - 1;
    std::int64_t MaxValue = 2147483647;

    // The stored rule (IsFontStored...); none means always stored.
    std::function<bool(const TObject&)> Stored;
    // The property is read straight from its field (no getter), as the class declares it.
    bool ReadsField = false;

    bool IsStored(const TObject& Obj) const { return !Stored || Stored(Obj); }
    // Has the property its default value on Obj (so the writer leaves it out)?
    bool IsDefault(const TObject& Obj) const;
};

using TMessageHandler = std::function<void(TObject&, TMessage&)>;
using TComponentFactory = std::function<TComponent*(TComponent* Owner)>;

struct TClassInfo {
    std::string Name;
    const TClassInfo* Parent = nullptr;
    TComponentFactory Factory;         // components only
    std::vector<TPropInfo> Properties; // published by this class, in declaration order
    std::map<std::uint32_t, TMessageHandler> Messages;
    std::string UnitName;

    bool InheritsFrom(const TClassInfo& Other) const;
    // Every published property, a base class's first, each name once (a class that publishes an
    // inherited property again takes its place in that class's own order).
    std::vector<const TPropInfo*> AllProperties() const;
    const TPropInfo* FindProperty(std::string_view Name) const; // case-insensitive
    // The handler of a message in this class or the nearest parent that has one, or nullptr.
    const TMessageHandler* FindMessage(std::uint32_t Msg) const;

    // Made by TClassBuilder::Build, when the parents are complete: where each property name and
    // each message is found, this class's own or inherited, so that a look-up is one step. The
    // properties are an open-addressed table by a case-folded hash of the name; a slot names the
    // class that has the property (none for this one, so that the table stays true when the
    // information is moved or copied) and its place there. A class put together by hand has no
    // tables and is searched along its parents; so is one whose lists changed after it was
    // built.
    struct TPropSlot {
        std::uint32_t Hash = 0; // 0: empty
        std::uint32_t Index = 0;
        const TClassInfo* Owner = nullptr;
    };
    std::vector<TPropSlot> PropertyTable; // a power of two in size, at most half full
    // AllProperties as it comes out, each as its class (none for this one) and place there.
    std::vector<std::pair<const TClassInfo*, std::uint32_t>> PropertyOrder;
    std::unordered_map<std::uint32_t, TMessageHandler> MessageIndex;
    std::size_t IndexedProperties = 0; // the sizes of Properties and Messages when indexed
    std::size_t IndexedMessages = 0;
    bool Indexed = false;
    void BuildIndex();
};

// Registered classes: those form files can name.
void RegisterClass(const TClassInfo& Class);
void UnregisterClass(const TClassInfo& Class);
// The registered class of that name, or nullptr.
const TClassInfo* GetClass(std::string_view Name);
// The same, raising EClassNotFound ("Class TFoo not found") when there is none.
const TClassInfo& FindClass(std::string_view Name);
std::vector<const TClassInfo*> RegisteredClasses();

// Case-insensitive comparison of identifiers, as the library's names compare.
bool SameText(std::string_view A, std::string_view B);
// A hash that agrees with SameText: ASCII letters fold to lower case.
std::size_t TextHash(std::string_view S);

// Hash and equality for maps keyed by names, compared as SameText compares them; both are
// transparent, so a lookup by string_view makes no key.
struct TTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view S) const { return TextHash(S); }
};
struct TTextEqual {
    using is_transparent = void;
    bool operator()(std::string_view A, std::string_view B) const { return SameText(A, B); }
};
bool IsValidIdent(std::string_view Name);

// Builds a class's information in its StaticClassInfo() definition:
//   static const TClassInfo Info = TClassBuilder<TLabel>("TLabel",
//   &TCustomLabel::StaticClassInfo())
//       .Factory().Bool("Transparent", ...).Build();
template <class T> class TClassBuilder {
public:
    TClassBuilder(std::string Name, const TClassInfo* Parent) {
        FInfo.Name = std::move(Name);
        FInfo.Parent = Parent;
    }
    TClassBuilder& Unit(std::string Name) {
        FInfo.UnitName = std::move(Name);
        return *this;
    }
    TClassBuilder& Factory() {
        FInfo.Factory = [](TComponent* Owner) -> TComponent* { return new T(Owner); };
        return *this;
    }
    TClassBuilder& Property(TPropInfo Info) {
        FInfo.Properties.push_back(std::move(Info));
        return *this;
    }
    template <class Get, class Put>
    TClassBuilder& Ord(std::string Name, TPropKind Kind, Get G, Put S,
                       std::optional<std::int64_t> Default = std::nullopt,
                       const TEnumInfo* Enum = nullptr) {
        TPropInfo P;
        P.Name = std::move(Name);
        P.Kind = Kind;
        P.Enum = Enum;
        P.GetOrd = [G](const TObject& O) -> std::int64_t {
            return static_cast<std::int64_t>(G(static_cast<const T&>(O)));
        };
        P.SetOrd = [S](TObject& O, std::int64_t V) { S(static_cast<T&>(O), V); };
        P.Default = Default;
        return Property(std::move(P));
    }
    template <class Get, class Put>
    TClassBuilder& Int(std::string Name, Get G, Put S,
                       std::optional<std::int64_t> Default = std::nullopt) {
        return Ord(std::move(Name), TPropKind::Integer, G, S, Default);
    }
    template <class Get, class Put>
    TClassBuilder& Bool(std::string Name, Get G, Put S,
                        std::optional<bool> Default = std::nullopt) {
        std::optional<std::int64_t> D;
        if (Default)
            D = *Default ? 1 : 0;
        return Ord(std::move(Name), TPropKind::Boolean, G, S, D);
    }
    template <class Get, class Put>
    TClassBuilder& Color(std::string Name, Get G, Put S,
                         std::optional<std::int64_t> Default = std::nullopt) {
        return Ord(std::move(Name), TPropKind::Color, G, S, Default);
    }
    template <class Get, class Put>
    TClassBuilder& Enum(std::string Name, const TEnumInfo& E, Get G, Put S,
                        std::optional<std::int64_t> Default = std::nullopt) {
        return Ord(std::move(Name), TPropKind::Enumeration, G, S, Default, &E);
    }
    template <class Get, class Put>
    TClassBuilder& SetOf(std::string Name, const TEnumInfo& E, Get G, Put S,
                         std::optional<std::int64_t> Default = std::nullopt) {
        return Ord(std::move(Name), TPropKind::Set, G, S, Default, &E);
    }
    template <class Get, class Put> TClassBuilder& Str(std::string Name, Get G, Put S) {
        TPropInfo P;
        P.Name = std::move(Name);
        P.Kind = TPropKind::String;
        P.GetStr = [G](const TObject& O) -> std::string { return G(static_cast<const T&>(O)); };
        P.SetStr = [S](TObject& O, const std::string& V) { S(static_cast<T&>(O), V); };
        return Property(std::move(P));
    }
    template <class Get, class Put>
    TClassBuilder& Str(std::string Name, Get G, Put S, const std::string& Default) {
        Str(std::move(Name), G, S);
        FInfo.Properties.back().DefaultStr.emplace(Default);
        return *this;
    }
    template <class Get> TClassBuilder& Object(std::string Name, const TClassInfo& Class, Get G) {
        TPropInfo P;
        P.Name = std::move(Name);
        P.Kind = TPropKind::Class;
        P.ObjectClass = &Class;
        P.GetObject = [G](TObject& O) -> TPersistent* { return G(static_cast<T&>(O)); };
        return Property(std::move(P));
    }
    // The last property added: set its stored rule or mark it as read from the field.
    TClassBuilder& Stored(std::function<bool(const T&)> Rule) {
        FInfo.Properties.back().Stored = [Rule](const TObject& O) {
            return Rule(static_cast<const T&>(O));
        };
        return *this;
    }
    TClassBuilder& Idents(std::function<std::optional<std::string>(std::int64_t)> ToIdent,
                          std::function<std::optional<std::int64_t>(std::string_view)> ToInt) {
        FInfo.Properties.back().IntToIdent = std::move(ToIdent);
        FInfo.Properties.back().IdentToInt = std::move(ToInt);
        return *this;
    }
    // The last property added (an Integer) holds only Low..High.
    TClassBuilder& Range(std::int64_t Low, std::int64_t High) {
        FInfo.Properties.back().MinValue = Low;
        FInfo.Properties.back().MaxValue = High;
        return *this;
    }
    TClassBuilder& ReadsField() {
        FInfo.Properties.back().ReadsField = true;
        return *this;
    }
    template <class Handler> TClassBuilder& Message(std::uint32_t Msg, Handler H) {
        FInfo.Messages[Msg] = [H](TObject& O, TMessage& M) { (static_cast<T&>(O).*H)(M); };
        return *this;
    }
    TClassInfo Build() {
        FInfo.BuildIndex();
        return std::move(FInfo);
    }

private:
    TClassInfo FInfo;
};

} // namespace Rtl
