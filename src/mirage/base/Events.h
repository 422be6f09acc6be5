#pragma once
// Events: callables bound to an object and, when they come from a form file or a handler table,
// a name. The form writer streams an event by its handler's name; a handler assigned in code
// without a name is not streamed.

#include <mirage/base/TypInfo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace Rtl {

enum class TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

// Bits of TShiftState.
enum : std::uint16_t {
    ssShift = 1 << 0,
    ssAlt = 1 << 1,
    ssCtrl = 1 << 2,
    ssLeft = 1 << 3,
    ssRight = 1 << 4,
    ssMiddle = 1 << 5,
    ssDouble = 1 << 6,
};
using TShiftState = std::uint16_t;

template <class... Args> class TEvent {
public:
    using TFn = std::function<void(Args...)>;

    TEvent() = default;
    TEvent(TFn Fn) : FFn(std::move(Fn)) {}
    TEvent& operator=(TFn Fn) {
        FFn = std::move(Fn);
        FName.clear();
        return *this;
    }
    void Bind(std::string Name, TFn Fn) {
        FFn = std::move(Fn);
        FName = std::move(Name);
    }
    void Clear() {
        FFn = nullptr;
        FName.clear();
    }
    explicit operator bool() const { return static_cast<bool>(FFn); }
    const std::string& Name() const { return FName; }

    // Calls the handler, if any. A copy is called, so a handler may reassign or clear its event.
    void operator()(Args... A) const {
        if (!FFn)
            return;
        TFn Copy = FFn;
        Copy(A...);
    }

private:
    TFn FFn;
    std::string FName;
};

class TObject;
using TNotifyEvent = TEvent<TObject*>;
using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = TEvent<TObject*, TShiftState, int, int>;
// Key is the virtual key; a handler that sets it to 0 has handled it.
using TKeyEvent = TEvent<TObject*, std::uint16_t&, TShiftState>;
// Key is one character (a code point); a handler may change it, or set it to 0 to swallow it.
using TKeyPressEvent = TEvent<TObject*, char32_t&>;

namespace Detail {
inline void FillArg(TEventArgs& A, TMouseButton B) {
    A.Button = int(B);
}
inline void FillArg(TEventArgs& A, TShiftState S) {
    A.Shift = S;
}
template <class T> void FillArg(TEventArgs&, const T&) {}

template <class... Rest> struct TAdapt;
template <> struct TAdapt<TObject*> {
    static TNotifyEvent::TFn Make(std::string Name, THandler H) {
        return [Name, H](TObject* Sender) { H(Sender, TEventArgs{Name}); };
    }
};
template <> struct TAdapt<TObject*, TMouseButton, TShiftState, int, int> {
    static TMouseEvent::TFn Make(std::string Name, THandler H) {
        return [Name, H](TObject* Sender, TMouseButton B, TShiftState S, int X, int Y) {
            H(Sender, TEventArgs{Name, int(B), S, X, Y, true});
        };
    }
};
template <> struct TAdapt<TObject*, TShiftState, int, int> {
    static TMouseMoveEvent::TFn Make(std::string Name, THandler H) {
        return [Name, H](TObject* Sender, TShiftState S, int X, int Y) {
            H(Sender, TEventArgs{Name, -1, S, X, Y, true});
        };
    }
};
template <> struct TAdapt<TObject*, std::uint16_t&, TShiftState> {
    static TKeyEvent::TFn Make(std::string Name, THandler H) {
        return [Name, H](TObject* Sender, std::uint16_t& Key, TShiftState S) {
            TEventArgs A{Name, -1, S};
            A.Key = Key;
            H(Sender, A);
        };
    }
};
template <> struct TAdapt<TObject*, char32_t&> {
    static TKeyPressEvent::TFn Make(std::string Name, THandler H) {
        return [Name, H](TObject* Sender, char32_t& Key) {
            TEventArgs A{Name};
            A.Key = std::int32_t(Key);
            H(Sender, A);
        };
    }
};
} // namespace Detail

// Binds a generic handler (one that a form's handler table or a tracer holds) to a typed event.
template <class... Args>
void BindHandler(TEvent<Args...>& Event, std::string HandlerName, std::string EventName,
                 THandler Handler) {
    Event.Bind(std::move(HandlerName),
               Detail::TAdapt<Args...>::Make(std::move(EventName), std::move(Handler)));
}

// Adds an event property to a class: Access returns the event object of an instance.
template <class T, class Access> TPropInfo EventProperty(std::string Name, Access A) {
    TPropInfo P;
    P.Name = Name;
    P.Kind = TPropKind::Event;
    P.GetEventName = [A](const TObject& O) -> std::string {
        return A(const_cast<T&>(static_cast<const T&>(O))).Name();
    };
    P.SetEvent = [A, Name](TObject& O, const std::string& HandlerName, THandler H) {
        auto& E = A(static_cast<T&>(O));
        if (!H)
            E.Clear();
        else
            BindHandler(E, HandlerName, Name, std::move(H));
    };
    return P;
}

} // namespace Rtl
