#pragma once
// Event scripts: input for a form as text, one event a line, played through a headless backend.
//
//   move X Y [MOD]                the pointer moves (outside the client area: it leaves)
//   down left|right|middle X Y [MOD]   a button goes down at X Y
//   up left|right|middle X Y [MOD]     and comes up
//   click X Y [MOD]               a single left click (never the second half of a double one)
//   dblclick X Y [MOD]            a double left click
//                                 MOD: the keys held, shift, ctrl or alt ("click 5 5 shift",
//                                 "down left 5 5 shift+ctrl")
//   key [MOD+]...KEY              a keystroke: the key goes down, types its character (if
//                                 any) and comes up. MOD is shift, ctrl or alt; KEY a character
//                                 or a name: space tab enter escape backspace delete insert
//                                 home end left right up down pageup pagedown f1..f12
//                                 ("key a", "key shift+tab", "key ctrl+c"; "key s alt" too)
//   type TEXT                     the rest of the line typed as text (UTF-8), no keys
//   set Name.Property Value       a published property, through its setter; Name.Font.Height
//                                 reaches into a sub-object
//   resize W H                    the window is resized to a client area of W x H, at least 1 x 1
//                                 (a form that is not sizeable keeps its size, as its window
//                                 would)
//   paint                         the paint cycle runs
//   png FILE                      the paint cycle runs, then the form's surface is written
//   wait MS                       the virtual clock moves on by MS; every timer that falls due
//                                 meanwhile fires, in due order, as many times as it falls due
//   # ...                         a comment; blank lines are skipped
//
// Coordinates are in the form's client pixels. The virtual clock moves only with wait (and by
// the double-click time before each click, which fires timers as wait does), so "down left", "up
// left", "down left" at one place is a double click while "click", "click" are two single ones.
//
// Errors raise EParserError naming the script, the line and the column: "script.txt:3:7: unknown
// event 'jump'"; a word repeated in a message is quoted, shortened and escaped (QuoteToken). The
// whole script is parsed before anything runs; a line that fails while running (an unknown
// component, a value the property does not take, a paste the reader refuses) stops the script
// there, placed at its first word (a reader's message keeps its own place after it).

#include <mirage/base/Events.h>
#include <mirage/base/FileIO.h>
#include <mirage/core/Component.h>
#include <mirage/graphics/Types.h>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Rtl {

class TCustomForm;
class THeadlessBackend;

struct TScriptEvent {
    enum class TKind : std::uint8_t {
        Move,
        Down,
        Up,
        Click,
        DblClick,
        Key,
        Type,
        Set,
        Resize,
        Paint,
        Png,
        Wait,
        Verb // one of a host's own verbs (TScriptHost)
    };
    TKind Kind = TKind::Paint;
    int Line = 0;
    int Column = 0; // where the line's first word begins
    TMouseButton Button = TMouseButton::mbLeft;
    int X = 0;                    // Resize: the width
    int Y = 0;                    // Resize: the height
    char32_t Char = 0;            // Key: the character it types, or 0
    std::uint16_t VirtualKey = 0; // Key: the virtual key, or 0 for a character without one
    TShiftState Modifiers = 0;
    std::uint32_t Milliseconds = 0;
    std::string Target; // Set: "Name.Property"; Png: the file; Verb: the verb
    std::string Value;  // Set: the value as written; Type: the text; Verb: the rest of the line
};

struct TEventScript {
    std::string Name; // for messages
    std::vector<TScriptEvent> Events;
};

// ExtraVerbs are a host's own verbs (see TScriptHost), taken with the rest of their line.
TEventScript ParseEventScript(std::string_view Text, const std::string& Name,
                              const std::vector<std::string>& ExtraVerbs = {});

// What a host that shows a form of its own around the scripted one (the design host) changes in
// how a script plays.
struct TScriptHost {
    struct TVerb {
        std::string Name;
        // Runs the line; a runtime error it raises is reported at the line.
        std::function<void(const TScriptEvent&)> Run;
    };
    std::vector<TVerb> Verbs;
    // The window's client point of a pointer position of the script (move, down, up, click,
    // dblclick); unmapped when empty.
    std::function<TPoint(TPoint)> MapPoint;
    // The root that set addresses (the backend's form when nullptr).
    TComponent* SetRoot = nullptr;
    // The names of Verbs, for ParseEventScript.
    std::vector<std::string> VerbNames() const;
};

// Plays a parsed script on a backend, line by line.
void RunEventScript(THeadlessBackend& Backend, const TEventScript& Script,
                    const TScriptHost* Host = nullptr);
// Parses and plays a script on Form through a headless backend of its own: the form is painted
// first (as a window shows it), then every event runs, then what is pending is painted. With
// Trace, every event property of every component is traced into it while the script runs.
void RunEventScript(TCustomForm& Form, std::string_view Text, const std::string& Name,
                    std::ostream* Trace = nullptr);
// The same for a script file, named in messages as Path, read through the bounded reader;
// EReadError when it cannot be read or is longer than MaxBytes.
void RunEventScriptFile(TCustomForm& Form, const std::string& Path, std::ostream* Trace = nullptr,
                        std::size_t MaxBytes = DefaultMaxFileBytes);

// Writes a published property given as "Name.Property" (or "Name.Sub.Property") of a component
// that Root owns (or of Root itself), parsing Value by the property's kind: integers (decimal,
// $hex, 0xhex, or the property's identifiers), True/False, enumeration names, sets as [a, b],
// colours by identifier or number, strings as a form file writes them ('quoted' with '' for a
// quote, #nnn character codes, pieces joined by +) or else bare, floats, component references
// by the name of a component of the form (the top of the owners), "" or nil for none. What
// the form reader would refuse is refused here in its words: an integer out of the range of
// the property's kind (a colour takes -2147483648 to 4294967295), a string of more than
// TFormLimits::MaxStringBytes, a float that is not finite, a reference to a component that
// does not exist or is not of the property's class.
// Raises EConvertError saying what did not fit.
void SetPropertyValue(TComponent& Root, std::string_view Path, std::string_view Value);
// A string value as SetPropertyValue reads one: as a form file writes it, or else bare.
std::string ParseStringValue(std::string_view Value);

// Binds every event property of Root and of every component it owns (at any depth) to a printer
// that writes one line per fired event:
//   MirageButton1 OnClick
//   MirageButton1 OnMouseDown mbLeft 3 4
//   MirageButton1 OnMouseMove 5 6
// A handler that an event was bound to by name and that Root has registered under that name
// still runs after the line is written; the event keeps its handler name. When the tracer goes,
// the printers fall silent (the registered handlers keep running).
class TEventTracer {
public:
    TEventTracer(TComponent& Root, std::ostream& Out);
    ~TEventTracer();
    TEventTracer(const TEventTracer&) = delete;
    TEventTracer& operator=(const TEventTracer&) = delete;

private:
    std::shared_ptr<std::ostream*> FOut;
};

} // namespace Rtl
