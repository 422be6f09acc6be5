/*
 * Turns a script, one event per line, into a list of events and plays them in order on a headless
 * backend. Every event keeps its line and column, so a failure while playing is reported at the
 * place in the text it came from. A set event walks its dotted path to a property, converts the
 * value by the property's kind, and only then calls the setter. A tracer can be laid over the
 * events of a component tree: it prints each one and passes it on to the named handler bound
 * before.
 */
#include <mirage/display/EventScript.h>

#include <mirage/base/FileIO.h>
#include <mirage/base/Keys.h>
#include <mirage/base/TokenText.h>
#include <mirage/core/Control.h>
#include <mirage/core/Forms.h>
#include <mirage/display/HeadlessBackend.h>
#include <mirage/graphics/Colors.h>
#include <mirage/graphics/Png.h>
#include <mirage/graphics/Text.h>
#include <mirage/streaming/TextForm.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>

namespace Rtl {

namespace {

using TKind = TScriptEvent::TKind;

// A carriage return counts as blank, so lines ending in CR LF lose it when trimmed. A line feed
// does not: the script is split at it beforehand.
bool IsBlank(char C) {
    return C == ' ' || C == '\t' || C == '\r' || C == '\v' || C == '\f';
}

std::string_view Trim(std::string_view S) {
    while (!S.empty() && IsBlank(S.front()))
        S.remove_prefix(1);
    while (!S.empty() && IsBlank(S.back()))
        S.remove_suffix(1);
    return S;
}

// Splits off the first word of S.
std::string_view NextWord(std::string_view& S) {
    // Word and remainder stay views into the caller's text, which ColumnOf relies on. A blank S
    // gives an empty word.
    S = Trim(S);
    std::size_t End = 0;
    while (End < S.size() && !IsBlank(S[End]))
        ++End;
    std::string_view Word = S.substr(0, End);
    S.remove_prefix(End);
    // Trimming the remainder lets Parse take an empty Rest to mean that no argument was given.
    S = Trim(S);
    return Word;
}

std::vector<std::string_view> Words(std::string_view S) {
    std::vector<std::string_view> W;
    while (!Trim(S).empty())
        W.push_back(NextWord(S));
    return W;
}

// Reads an optional sign, then decimal digits, or hexadecimal ones after $ or 0x: "-$10" gives
// -16. Anything left over after the digits makes the whole text no number, as in "12px".
std::optional<std::int64_t> ParseInteger(std::string_view S) {
    bool Negative = false;
    if (!S.empty() && (S[0] == '-' || S[0] == '+')) {
        Negative = S[0] == '-';
        S.remove_prefix(1);
    }
    int Base = 10;
    if (!S.empty() && S[0] == '$') {
        Base = 16;
        S.remove_prefix(1);
    } else if (S.size() > 2 && S[0] == '0' && (S[1] == 'x' || S[1] == 'X')) {
        Base = 16;
        S.remove_prefix(2);
    }
    if (S.empty())
        return std::nullopt;
    // from_chars takes no sign for an unsigned type, so a second one, as in "--5", fails here.
    std::uint64_t V = 0;
    auto [End, Err] = std::from_chars(S.data(), S.data() + S.size(), V, Base);
    if (Err != std::errc() || End != S.data() + S.size())
        return std::nullopt;
    // An unsigned hex number whose highest bit is bit 31 is read as a negative 32-bit one:
    // $80000005 gives -2147483643, $7FFFFFFF stays 2147483647. The decimal 2147483653 has the same
    // bits and stays positive.
    if (Base == 16 && !Negative && V <= 0xFFFFFFFFu && V > 0x7FFFFFFFu)
        return std::int64_t(std::int32_t(std::uint32_t(V))); // $80000005 is a system colour
    // Bounding the magnitude before the sign is applied keeps both the cast and the negation from
    // overflowing.
    if (V > std::uint64_t(INT64_MAX))
        return std::nullopt;
    return Negative ? -std::int64_t(V) : std::int64_t(V);
}

std::optional<TMouseButton> ParseButton(std::string_view S) {
    if (SameText(S, "left"))
        return TMouseButton::mbLeft;
    if (SameText(S, "right"))
        return TMouseButton::mbRight;
    if (SameText(S, "middle"))
        return TMouseButton::mbMiddle;
    return std::nullopt;
}

std::string Place(const std::string& Name, int Line, int Column) {
    return Name + ":" + std::to_string(Line) + ":" + std::to_string(Column) + ": ";
}

// Parses one line of a script; Line is the whole line as read, and every word a message is
// about is a view into it, so that its column can be told.
class TLineParser {
public:
    // Name and Extra are kept by reference and Text as a view, so a parser must not outlive them.
    // ParseEventScript makes one for each line and drops it at once.
    TLineParser(const std::string& Name, int Line, std::string_view Text,
                const std::vector<std::string>& Extra)
        : FName(Name), FLine(Line), FText(Text), FExtra(Extra) {}

    // The column (1-based, in characters) where At begins.
    int ColumnOf(std::string_view At) const {
        // At must point into FText: the offset is the difference of the two data pointers, which
        // means nothing for a view of other text.
        std::size_t End = std::size_t(At.data() - FText.data());
        int Column = 1;
        // Continuation bytes of UTF-8 (10xxxxxx) are not counted. In "é x" the x is at byte 3, but
        // the loop counts one for the é and one for the blank, and the column is 3.
        for (std::size_t I = 0; I < End && I < FText.size(); ++I)
            if ((static_cast<unsigned char>(FText[I]) & 0xC0) != 0x80)
                ++Column;
        return Column;
    }

    [[noreturn]] void Fail(std::string_view At, const std::string& What) const {
        throw EParserError(Place(FName, FLine, ColumnOf(At)) + What);
    }

    // Negative coordinates pass, so a script can put the pointer left of the form or above it. The
    // 32-bit bounds make the cast to int exact.
    int Coordinate(std::string_view S) const {
        auto V = ParseInteger(S);
        if (!V || *V < INT32_MIN || *V > INT32_MAX)
            Fail(S, QuoteToken(S) + " is not a coordinate");
        return int(*V);
    }

    // A window's client size: at least a pixel each way (a surface of none cannot be painted
    // or written).
    int Size(std::string_view S) const {
        auto V = ParseInteger(S);
        // Zero is let through here to get a message of its own below.
        if (!V || *V < 0 || *V > INT32_MAX)
            Fail(S, QuoteToken(S) + " is not a size");
        if (*V == 0)
            Fail(S, QuoteToken(S) + " is too small: a window is at least 1 x 1 pixels");
        return int(*V);
    }

    // One key held: shift, ctrl or alt.
    void Modifier(std::string_view Mod, TScriptEvent& E) const {
        if (SameText(Mod, "shift"))
            E.Modifiers |= ssShift;
        else if (SameText(Mod, "ctrl"))
            E.Modifiers |= ssCtrl;
        else if (SameText(Mod, "alt"))
            E.Modifiers |= ssAlt;
        else
            Fail(Mod, "unknown modifier " + QuoteToken(Mod));
    }

    // A pointer line: Want words, and the keys held ("shift", "ctrl+alt") as one more.
    void PointerCount(std::string_view Verb, const std::vector<std::string_view>& W,
                      std::size_t Want, const char* Usage, TScriptEvent& E) const {
        // One word too many is taken for the modifiers: "move 10 20 ctrl+alt" has three words
        // where two are wanted, and the last is split at its '+'. An unknown modifier then fails
        // at its own column, while any other count fails at the verb.
        if (W.size() == Want + 1) {
            std::string_view Spec = W.back();
            while (!Spec.empty()) {
                const std::size_t Plus = Spec.find('+');
                Modifier(Spec.substr(0, Plus), E);
                Spec = Plus == std::string_view::npos ? std::string_view() : Spec.substr(Plus + 1);
            }
            return;
        }
        Count(Verb, W, Want, Usage);
    }

    void Count(std::string_view Verb, const std::vector<std::string_view>& W, std::size_t Want,
               const char* Usage) const {
        if (W.size() != Want)
            Fail(Verb, std::string("expected '") + Usage + "'");
    }

    // Text must be a view into the line given to the constructor. A mistake leaves by an exception
    // from Fail, so an event that is returned has passed every check of its verb.
    TScriptEvent Parse(std::string_view Text) const {
        TScriptEvent E;
        E.Line = FLine;
        E.Column = ColumnOf(Text);
        std::string_view Rest = Text;
        std::string_view Verb = NextWord(Rest);
        // Words works on its own copy of the view, so Rest stays whole for the verbs whose
        // argument is free text (type, set, png and the host's own).
        std::vector<std::string_view> W = Words(Rest);
        if (Verb == "move") {
            // The count has to be checked before W is indexed; since Fail throws, W[0] and W[1]
            // exist from here on.
            PointerCount(Verb, W, 2, "move X Y [MOD]", E);
            E.Kind = TKind::Move;
            E.X = Coordinate(W[0]);
            E.Y = Coordinate(W[1]);
        } else if (Verb == "down" || Verb == "up") {
            PointerCount(Verb, W, 3,
                         Verb == "down" ? "down left|right|middle X Y [MOD]"
                                        : "up left|right|middle X Y [MOD]",
                         E);
            auto B = ParseButton(W[0]);
            if (!B)
                Fail(W[0], "unknown mouse button " + QuoteToken(W[0]));
            E.Kind = Verb == "down" ? TKind::Down : TKind::Up;
            E.Button = *B;
            E.X = Coordinate(W[1]);
            E.Y = Coordinate(W[2]);
        } else if (Verb == "click" || Verb == "dblclick") {
            PointerCount(Verb, W, 2, Verb == "click" ? "click X Y [MOD]" : "dblclick X Y [MOD]", E);
            E.Kind = Verb == "click" ? TKind::Click : TKind::DblClick;
            E.X = Coordinate(W[0]);
            E.Y = Coordinate(W[1]);
        } else if (Verb == "key") {
            if (W.empty() || W.size() > 2)
                Fail(Verb, "expected 'key [shift+][ctrl+][alt+]KEY'");
            E.Kind = TKind::Key;
            if (W.size() == 2) {
                if (!SameText(W[1], "alt"))
                    Fail(W[1], "unknown modifier " + QuoteToken(W[1]));
                // Assigned before Keystroke, which adds the modifiers written in front of the key:
                // "key ctrl+a alt" ends up with both.
                E.Modifiers = ssAlt;
            }
            Keystroke(W[0], E);
        } else if (Verb == "type") {
            if (Rest.empty())
                Fail(Verb, "expected 'type TEXT'");
            E.Kind = TKind::Type;
            // Blanks inside the text are kept, but those at its ends went with the trimming. "key
            // space" sends a single one.
            E.Value = Rest;
        } else if (Verb == "set") {
            // Only the form of the path is checked here. Component and property are looked up when
            // the event is played, so a name may refer to something that an earlier event creates.
            std::string_view Path = NextWord(Rest);
            if (Path.empty() || Rest.empty())
                Fail(Verb, "expected 'set Name.Property Value'");
            if (Path.find('.') == std::string_view::npos)
                Fail(Path, QuoteToken(Path) + " is not Name.Property");
            E.Kind = TKind::Set;
            E.Target = Path;
            E.Value = Rest;
        } else if (Verb == "resize") {
            Count(Verb, W, 2, "resize W H");
            E.Kind = TKind::Resize;
            // X and Y carry the width and height for this kind; they are not a point and do not go
            // through the host's MapPoint.
            E.X = Size(W[0]);
            E.Y = Size(W[1]);
        } else if (Verb == "paint") {
            Count(Verb, W, 0, "paint");
            E.Kind = TKind::Paint;
        } else if (Verb == "png") {
            if (Rest.empty())
                Fail(Verb, "expected 'png FILE'");
            E.Kind = TKind::Png;
            E.Target = Rest;
        } else if (Verb == "wait") {
            Count(Verb, W, 1, "wait MS");
            auto V = ParseInteger(W[0]);
            if (!V || *V < 0 || *V > INT32_MAX)
                Fail(W[0], QuoteToken(W[0]) + " is not a number of milliseconds");
            E.Kind = TKind::Wait;
            E.Milliseconds = std::uint32_t(*V);
        } else if (std::find(FExtra.begin(), FExtra.end(), Verb) != FExtra.end()) {
            // The host's verbs are tried last, so one named like a built-in verb is not reached.
            // The arguments are handed on as one unparsed text for the verb to read itself.
            E.Kind = TKind::Verb;
            E.Target = std::string(Verb);
            E.Value = std::string(Trim(Rest));
        } else {
            Fail(Verb, "unknown event " + QuoteToken(Verb));
        }
        return E;
    }

private:
    // Reads "shift+ctrl+left" into E's modifiers, virtual key and character.
    void Keystroke(std::string_view S, TScriptEvent& E) const {
        // Traced for "shift++": the first '+' is at 5 with a character after it, so shift is taken
        // off and "+" is left. That '+' is the last character, so the loop stops and it becomes
        // the key.
        std::string_view Spec = S;
        // A '+' at the end is the key itself ("key shift++").
        for (std::size_t Plus;
             (Plus = Spec.find('+')) != std::string_view::npos && Plus + 1 < Spec.size();) {
            Modifier(Spec.substr(0, Plus), E);
            Spec.remove_prefix(Plus + 1);
        }
        // Of these names only space carries a character. The others leave Char at 0 and are known
        // by their virtual key alone.
        static const struct {
            const char* Name;
            std::uint16_t Key;
            char32_t Char;
        } Named[] = {{"space", VK_SPACE, U' '}, {"tab", VK_TAB, 0},       {"enter", VK_RETURN, 0},
                     {"return", VK_RETURN, 0},  {"escape", VK_ESCAPE, 0}, {"esc", VK_ESCAPE, 0},
                     {"backspace", VK_BACK, 0}, {"delete", VK_DELETE, 0}, {"del", VK_DELETE, 0},
                     {"insert", VK_INSERT, 0},  {"home", VK_HOME, 0},     {"end", VK_END, 0},
                     {"left", VK_LEFT, 0},      {"right", VK_RIGHT, 0},   {"up", VK_UP, 0},
                     {"down", VK_DOWN, 0},      {"pageup", VK_PRIOR, 0},  {"pagedown", VK_NEXT, 0}};
        for (const auto& N : Named)
            if (SameText(Spec, N.Name)) {
                E.VirtualKey = N.Key;
                E.Char = N.Char;
                return;
            }
        // A lone "f" is the letter, hence the minimum of two characters. "f5" gives VK_F1 + 4,
        // while "f13" drops through and is refused below as more than one character.
        if (Spec.size() >= 2 && (Spec[0] == 'f' || Spec[0] == 'F')) {
            auto F = ParseInteger(Spec.substr(1));
            if (F && *F >= 1 && *F <= 12) {
                E.VirtualKey = std::uint16_t(VK_F1 + *F - 1);
                return;
            }
        }
        // Spec cannot be empty here: words have at least one character, and the loop above takes
        // off a modifier only when something follows its '+'.
        std::size_t Pos = 0;
        char32_t C = Utf8Next(Spec, Pos);
        if (Pos != Spec.size())
            Fail(Spec, QuoteToken(Spec) + " is not one character or a key name");
        // Letters and digits have keys of their own codes; other characters come typed only.
        if (C >= U'a' && C <= U'z') {
            // Both cases of a letter share one virtual key, that of the capital. "a" gives key 65
            // and types a; "shift+a" gives the same key and types A, so that the character agrees
            // with the Shift held.
            E.VirtualKey = std::uint16_t(C - U'a' + U'A');
            if (E.Modifiers & ssShift)
                C = C - U'a' + U'A';
        } else if ((C >= U'A' && C <= U'Z') || (C >= U'0' && C <= U'9')) {
            // The character stays as written: "A" types a capital without Shift being held, and
            // "shift+1" still types 1.
            E.VirtualKey = std::uint16_t(C);
        }
        E.Char = C;
    }

    const std::string& FName;
    int FLine;
    std::string_view FText;
    const std::vector<std::string>& FExtra;
};

// Searches Root and then what it owns, depth first. Where two owners have components of the same
// name, the first one met wins.
TComponent* FindByName(TComponent& Root, std::string_view Name) {
    if (SameText(Root.Name(), Name))
        return &Root;
    for (int I = 0; I < Root.ComponentCount(); ++I)
        if (TComponent* Found = FindByName(*Root.Components(I), Name))
            return Found;
    return nullptr;
}

// Takes off the outer quotes and makes one quote of each doubled one: 'it''s' gives it's. Text
// without a quote at both ends comes back as it is, and the size check keeps a single quote from
// counting as both.
std::string Unquote(std::string_view V) {
    if (V.size() < 2 || V.front() != '\'' || V.back() != '\'')
        return std::string(V);
    std::string Out;
    V = V.substr(1, V.size() - 2);
    for (std::size_t I = 0; I < V.size(); ++I) {
        Out += V[I];
        if (V[I] == '\'' && I + 1 < V.size() && V[I + 1] == '\'')
            ++I;
    }
    return Out;
}

// What a value is checked against: the component whose property it is and the property's path
// below it, for messages in the reader's words ("property 'Font.Color' of Label1").
struct TTarget {
    // Both members are borrowed. A target is made for one WriteProperty call, with Path a view
    // into the path that SetPropertyValue was given.
    TComponent& Component;
    std::string_view Path;

    std::string Context() const {
        return "property '" + std::string(Path) + "' of " +
               (Component.Name().empty() ? Component.ClassName() : Component.Name());
    }
    [[noreturn]] void OutOfRange(std::int64_t V, std::int64_t Low, std::int64_t High) const {
        throw EConvertError("integer " + std::to_string(V) + " out of range for " + Context() +
                            " (from " + std::to_string(Low) + " to " + std::to_string(High) + ")");
    }
};

// Builds the mask in which the element with ordinal N is bit N: elements 0 and 2 give 5. Naming an
// element twice changes nothing, and [] gives 0.
std::int64_t SetValue(const TPropInfo& P, std::string_view V) {
    V = Trim(V);
    if (V.size() < 2 || V.front() != '[' || V.back() != ']')
        throw EConvertError(QuoteToken(V) + " is not a set like [a, b]");
    V = V.substr(1, V.size() - 2);
    std::int64_t Bits = 0;
    while (!Trim(V).empty()) {
        std::size_t Comma = V.find(',');
        std::string_view Item = Trim(V.substr(0, Comma));
        V = Comma == std::string_view::npos ? std::string_view() : V.substr(Comma + 1);
        // A property without an enumeration knows no names, so any item is refused.
        auto Ord = P.Enum ? P.Enum->ValueOf(Item) : std::nullopt;
        // A set holds at most 64 elements, as the reader takes them.
        if (!Ord || *Ord < 0 || *Ord >= 64)
            throw EConvertError(QuoteToken(Item) + " is not an element of " + P.Name);
        // The range check has to come first, since shifting a 64-bit number by 64 or more is
        // undefined.
        Bits |= std::int64_t(1) << *Ord;
    }
    return Bits;
}

// Gives the number for the property's SetOrd. Text that does not fit the kind throws before the
// setter is reached.
std::int64_t OrdinalValue(const TPropInfo& P, std::string_view V, const TTarget& T) {
    switch (P.Kind) {
    case TPropKind::Boolean:
        if (SameText(V, "True"))
            return 1;
        if (SameText(V, "False"))
            return 0;
        throw EConvertError(QuoteToken(V) + " is not True or False");
    case TPropKind::Enumeration:
        if (P.Enum)
            if (auto Ord = P.Enum->ValueOf(V))
                return *Ord;
        throw EConvertError(QuoteToken(V) + " is not a value of " +
                            (P.Enum ? P.Enum->TypeName : P.Name));
    case TPropKind::Set:
        return SetValue(P, V);
    case TPropKind::Color:
        // The property's own names come first, then the general colour names, then numbers, so a
        // property can give a name a meaning of its own.
        if (P.IdentToInt)
            if (auto I = P.IdentToInt(V))
                return *I;
        if (auto C = IdentToColor(V))
            return std::int64_t(*C);
        if (auto I = ParseInteger(V)) {
            // The reader's range: a signed or an unsigned 32-bit number, kept as its 32 bits.
            if (*I < INT32_MIN || *I > std::int64_t(UINT32_MAX))
                T.OutOfRange(*I, INT32_MIN, UINT32_MAX);
            // $80000005 arrives as -2147483643 and 2147483653 as a positive number. Cut to 32 bits
            // they are the same colour.
            return TColor(std::uint32_t(*I));
        }
        throw EConvertError(QuoteToken(V) + " is not a colour");
    default:
        // A name the property knows is taken without a range check. A number for an Integer
        // property must lie between MinValue and MaxValue, both included.
        if (P.IdentToInt)
            if (auto I = P.IdentToInt(V))
                return *I;
        if (auto I = ParseInteger(V)) {
            if (P.Kind == TPropKind::Integer && (*I < P.MinValue || *I > P.MaxValue))
                T.OutOfRange(*I, P.MinValue, P.MaxValue);
            return *I;
        }
        throw EConvertError(QuoteToken(V) + " is not an integer");
    }
}

// The component a reference names, as the reader finds it: a component of the form (the top
// of the owners), "Form.Name" with the form's own name, or the form itself; nullptr for nil.
TComponent* ReferencedComponent(const TPropInfo& P, std::string_view V, const TTarget& T) {
    std::string Name = ParseStringValue(V);
    if (Name.empty() || SameText(Name, "nil"))
        return nullptr;
    // References are resolved from the topmost owner, not from the component whose property is
    // set, so siblings can be named from anywhere in the form.
    TComponent* Root = &T.Component;
    while (Root->Owner())
        Root = Root->Owner();
    std::string_view Rest = Name;
    const std::size_t Dot = Rest.find('.');
    // With a dot, the first part must be the root's name: under Form1, "Form1.Button1" looks for
    // Button1, while "Other.Button1" leaves Rest empty and ends as an unknown component.
    if (Dot != std::string_view::npos)
        Rest = SameText(Rest.substr(0, Dot), Root->Name()) ? Rest.substr(Dot + 1) : "";
    TComponent* Found = nullptr;
    if (Dot == std::string_view::npos && SameText(Rest, Root->Name()))
        Found = Root;
    else if (!Rest.empty())
        Found = Root->FindComponent(Rest);
    if (!Found)
        throw EConvertError("unknown component " + QuoteToken(Name) + " for " + T.Context());
    // Checked before the setter sees the component. A property without an ObjectClass takes any.
    if (P.ObjectClass && !Found->ClassInfo().InheritsFrom(*P.ObjectClass))
        throw EConvertError("component " + QuoteToken(Name) + " is a " + Found->ClassName() +
                            ", not a " + P.ObjectClass->Name + " (" + T.Context() + ")");
    return Found;
}

// Converts the whole value before calling the setter, so a value that is refused leaves the
// property as it was. A kind not handled here, or a property without the setter for its kind, ends
// at the throw below.
void WriteProperty(TObject& Obj, const TPropInfo& P, std::string_view V, const TTarget& T) {
    if (IsOrdinalKind(P.Kind) && P.SetOrd) {
        P.SetOrd(Obj, OrdinalValue(P, V, T));
        return;
    }
    switch (P.Kind) {
    case TPropKind::String: {
        if (!P.SetStr)
            break;
        std::string S = ParseStringValue(V);
        // The limit is the one of a default TFormLimits, and it is held against the bytes of the
        // decoded string, not its characters.
        const std::size_t Limit = TFormLimits{}.MaxStringBytes;
        if (S.size() > Limit)
            throw EConvertError("a string of " + std::to_string(S.size()) + " bytes for " +
                                T.Context() + " is longer than the reader's limit of " +
                                std::to_string(Limit) + " bytes");
        P.SetStr(Obj, std::move(S));
        return;
    }
    case TPropKind::Float: {
        if (!P.SetFloat)
            break;
        double D = 0;
        std::string S(V);
        // from_chars ignores the locale, so the decimal point is a full stop. It also reads inf
        // and nan, which the isfinite test turns away.
        auto [End, Err] = std::from_chars(S.data(), S.data() + S.size(), D);
        // A form file holds finite numbers only.
        if (Err != std::errc() || End != S.data() + S.size() || !std::isfinite(D))
            throw EConvertError(QuoteToken(S) + " is not a number");
        P.SetFloat(Obj, D);
        return;
    }
    case TPropKind::Component:
        if (!P.SetComponent)
            break;
        // For nil the setter is called with nullptr.
        P.SetComponent(Obj, ReferencedComponent(P, V, T));
        return;
    default:
        break;
    }
    throw EConvertError("property " + P.Name + " cannot be set from a script");
}

// A null Sender makes the cast give null as well, and is printed as "?" like an object that is no
// component.
std::string SenderName(TObject* Sender) {
    auto* C = dynamic_cast<TComponent*>(Sender);
    if (!C)
        return "?";
    return C->Name().empty() ? C->ClassName() : C->Name();
}

// Puts a printing wrapper on each event of C that has a setter, then does the same for all that C
// owns. The wrapper is set under the name already bound.
void BindTracer(TComponent& Root, TComponent& C, const std::shared_ptr<std::ostream*>& Out) {
    for (const TPropInfo* P : C.ClassInfo().AllProperties()) {
        if (P->Kind != TPropKind::Event || !P->SetEvent)
            continue;
        std::string Bound = P->GetEventName ? P->GetEventName(C) : std::string();
        THandler Chained;
        // The handler to pass on to is found by its bound name. With no name, or none registered
        // under it in Root, Chained stays empty and the wrapper only prints.
        if (!Bound.empty())
            if (const THandler* H = Root.FindHandler(Bound))
                Chained = *H;
        P->SetEvent(C, Bound, [Out, Chained](TObject* Sender, const TEventArgs& A) {
            // All wrappers share this pointer. Once the tracer is gone it is null, and they pass
            // events on without printing.
            if (std::ostream* S = *Out) {
                *S << SenderName(Sender) << ' ' << A.EventName;
                // A negative Button or Key means that the event has none, and the line leaves it
                // out.
                if (A.Button >= 0)
                    *S << ' ' << MouseButtonEnum().NameOf(A.Button).value_or("?");
                if (A.HasPosition)
                    *S << ' ' << A.X << ' ' << A.Y;
                if (A.Key >= 0)
                    *S << ' ' << A.Key;
                *S << std::endl;
            }
            // Runs after the line is written, so events that the handler itself sets off appear
            // below the one that caused them.
            if (Chained)
                Chained(Sender, A);
        });
    }
    // Root stays the same all the way down, because handler names are looked up there.
    for (int I = 0; I < C.ComponentCount(); ++I)
        BindTracer(Root, *C.Components(I), Out);
}

} // namespace

// Meant for ParseEventScript's ExtraVerbs: the parser then lets through the names that
// RunEventScript looks for in Verbs.
std::vector<std::string> TScriptHost::VerbNames() const {
    std::vector<std::string> Names;
    for (const TVerb& V : Verbs)
        Names.push_back(V.Name);
    return Names;
}

// Blank lines and lines beginning with # give no event but are counted, so line numbers match the
// text. The first bad line throws, and no part of the script is returned.
TEventScript ParseEventScript(std::string_view Text, const std::string& Name,
                              const std::vector<std::string>& ExtraVerbs) {
    TEventScript Script;
    Script.Name = Name;
    int Line = 0;
    while (!Text.empty()) {
        ++Line;
        std::size_t End = Text.find('\n');
        // On a last line without a line feed End is npos, and substr takes all that is left.
        std::string_view Raw = Text.substr(0, End);
        Text = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
        std::string_view L = Trim(Raw);
        if (L.empty() || L.front() == '#')
            continue;
        // The parser gets the untrimmed line beside the trimmed one, so columns include the
        // indentation: an event written after two blanks is in column 3.
        Script.Events.push_back(TLineParser(Name, Line, Raw, ExtraVerbs).Parse(L));
    }
    return Script;
}

std::string ParseStringValue(std::string_view Value) {
    // As a form file writes it (and so as the inspector shows it), pasted whole: a long one
    // comes from the file in pieces on lines of their own. What the form reader would not take
    // is read as before: bare, or between quotes.
    const std::size_t First = Value.find_first_not_of(" \t\r\n");
    if (First != std::string_view::npos && (Value[First] == '\'' || Value[First] == '#')) {
        // Plain text may also begin with a quote or #, so an error from the form reader is no
        // failure here: the value is then read the simple way below.
        try {
            return ParseFormString(Value.substr(First));
        } catch (const EParserError&) {
        }
    }
    return Unquote(Trim(Value));
}

// For "Label1.Font.Color" the loop finds Font on Label1, steps into its object, and writes Color
// there. Obj moves along the path while C stays at the component, for the messages.
void SetPropertyValue(TComponent& Root, std::string_view Path, std::string_view Value) {
    std::size_t Dot = Path.find('.');
    if (Dot == std::string_view::npos)
        throw EConvertError(QuoteToken(Path) + " is not Name.Property");
    std::string_view Name = Path.substr(0, Dot);
    TComponent* C = FindByName(Root, Name);
    if (!C)
        throw EConvertError("no component named " + QuoteToken(Name));
    TObject* Obj = C;
    std::string_view Rest = Path.substr(Dot + 1);
    for (;;) {
        Dot = Rest.find('.');
        std::string_view PropName = Rest.substr(0, Dot);
        const TPropInfo* P = Obj->ClassInfo().FindProperty(PropName);
        if (!P)
            throw EConvertError(Obj->ClassName() + " has no property " + QuoteToken(PropName));
        if (Dot == std::string_view::npos) {
            // Cutting the component's name and the dot leaves the property path for messages, here
            // "Font.Color".
            WriteProperty(*Obj, *P, Trim(Value), TTarget{*C, Path.substr(Name.size() + 1)});
            return;
        }
        // Only a Class property with a getter that returns an object can be stepped into; null
        // counts as having no properties.
        TPersistent* Sub =
            P->Kind == TPropKind::Class && P->GetObject ? P->GetObject(*Obj) : nullptr;
        if (!Sub)
            throw EConvertError("property " + P->Name + " has no properties of its own");
        Obj = Sub;
        Rest = Rest.substr(Dot + 1);
    }
}

// Host may be null: points are then used as written, set looks names up from the form shown, and
// host verbs do nothing.
void RunEventScript(THeadlessBackend& Backend, const TEventScript& Script,
                    const TScriptHost* Host) {
    // Called once for X and once for Y, so MapPoint has to give the same answer both times.
    auto At = [&](const TScriptEvent& E) {
        return Host && Host->MapPoint ? Host->MapPoint(TPoint{E.X, E.Y}) : TPoint{E.X, E.Y};
    };
    for (const TScriptEvent& E : Script.Events) {
        // Asked anew for each event, since the one before may have destroyed the form or put
        // another in its place. With no form left the script ends without an error.
        TCustomForm* Form = Backend.Form();
        if (!Form)
            return;
        try {
            switch (E.Kind) {
            case TKind::Move:
                Backend.Move(At(E).X, At(E).Y, E.Modifiers);
                break;
            case TKind::Down:
                Backend.Press(E.Button, At(E).X, At(E).Y, E.Modifiers);
                break;
            case TKind::Up:
                Backend.Release(E.Button, At(E).X, At(E).Y, E.Modifiers);
                break;
            case TKind::Click:
                Backend.Click(At(E).X, At(E).Y, E.Modifiers);
                break;
            case TKind::DblClick:
                Backend.DblClick(At(E).X, At(E).Y, E.Modifiers);
                break;
            case TKind::Key:
                Backend.Stroke(E.VirtualKey, E.Char, E.Modifiers);
                break;
            case TKind::Type:
                Backend.Type(E.Value);
                break;
            case TKind::Set:
                SetPropertyValue(Host && Host->SetRoot ? *Host->SetRoot : *Form, E.Target, E.Value);
                // The new value may have moved or hidden the control under the pointer, so the
                // router looks again without waiting for a move.
                Backend.Router().Recheck();
                break;
            case TKind::Resize:
                Backend.Resize(E.X, E.Y);
                break;
            case TKind::Paint:
                Backend.Paint();
                break;
            case TKind::Png:
                // Painting first brings pending changes into the picture. The form is then asked
                // for again, as a handler run by the paint may have destroyed it.
                Backend.Paint();
                if (TCustomForm* F = Backend.Form())
                    WritePng(E.Target, F->Surface().Pixels());
                break;
            case TKind::Wait:
                Backend.Advance(E.Milliseconds);
                break;
            case TKind::Verb:
                if (Host)
                    for (const TScriptHost::TVerb& V : Host->Verbs)
                        if (V.Name == E.Target) {
                            V.Run(E);
                            // Leaves the loop over the verbs, so of two with the same name only
                            // the first runs.
                            break;
                        }
                break;
            }
        } catch (const Exception& X) {
            // Ours say what went wrong (a reader's error, of a paste say, keeps its own place
            // after the line's); anything else (out of memory) goes on as it is.
            throw EParserError(Place(Script.Name, E.Line, E.Column) + X.what());
        }
    }
}

void RunEventScript(TCustomForm& Form, std::string_view Text, const std::string& Name,
                    std::ostream* Trace) {
    // The whole text is parsed first, so a mistake in the last line throws before the form is
    // traced, hooked or painted.
    TEventScript Script = ParseEventScript(Text, Name);
    std::unique_ptr<TEventTracer> Tracer;
    // Bound ahead of the backend and its first paint, so what they set off is traced too.
    if (Trace)
        Tracer = std::make_unique<TEventTracer>(Form, *Trace);
    THeadlessBackend Backend(Form);
    Backend.Paint();
    RunEventScript(Backend, Script);
    Backend.Run();
}

void RunEventScriptFile(TCustomForm& Form, const std::string& Path, std::ostream* Trace,
                        std::size_t MaxBytes) {
    // Path also serves as the script's name, so error messages begin with it.
    RunEventScript(Form, ReadTextFileBounded(Path, MaxBytes), Path, Trace);
}

// The stream's address sits in a shared cell of which each wrapper holds a share, so the cell
// outlives the tracer for as long as a wrapper is bound.
TEventTracer::TEventTracer(TComponent& Root, std::ostream& Out)
    : FOut(std::make_shared<std::ostream*>(&Out)) {
    BindTracer(Root, Root, FOut);
}

// The wrappers stay on the components; clearing the cell only silences them. The stream must
// therefore live as long as the tracer, but need not outlive it.
TEventTracer::~TEventTracer() {
    *FOut = nullptr;
}

} // namespace Rtl
