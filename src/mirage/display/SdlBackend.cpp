#include <mirage/display/SdlBackend.h>

#include <mirage/base/Keys.h>
#include <mirage/core/Clipboard.h>
#include <mirage/core/Forms.h>
#include <mirage/core/Scaling.h>
#include <mirage/core/SizeConstraints.h>
#include <mirage/core/Timer.h>
#include <mirage/graphics/Text.h>

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace Rtl {

namespace SdlX11 {
void PassOverLateWakeUps(); // SdlX11Errors.cpp
}

namespace {

TShiftState ModifiersOf(SDL_Keymod Mod) {
    TShiftState S = 0;
    if (Mod & KMOD_SHIFT)
        S |= ssShift;
    if (Mod & KMOD_CTRL)
        S |= ssCtrl;
    if (Mod & KMOD_ALT)
        S |= ssAlt;
    return S;
}

std::optional<TMouseButton> ButtonOf(std::uint8_t B) {
    switch (B) {
    case SDL_BUTTON_LEFT:
        return TMouseButton::mbLeft;
    case SDL_BUTTON_RIGHT:
        return TMouseButton::mbRight;
    case SDL_BUTTON_MIDDLE:
        return TMouseButton::mbMiddle;
    default:
        return std::nullopt;
    }
}

// libwayland writes a complaint of its own to stderr when it has nowhere to look for a
// compositor, and SDL tries Wayland among its drivers whether or not one can be reached. Where
// none can (no socket handed over, no absolute display path, no runtime folder), Wayland is left
// out of the drivers SDL tries; a driver the user chose is tried as chosen.
void LeaveOutUnreachableWayland() {
    auto Set = [](const char* Name) {
        const char* Value = SDL_getenv(Name);
        return Value && *Value;
    };
    auto Absolute = [](const char* Name) {
        const char* Value = SDL_getenv(Name);
        return Value && Value[0] == '/';
    };
    if (Set("SDL_VIDEODRIVER") || Set("WAYLAND_SOCKET") || Absolute("WAYLAND_DISPLAY") ||
        Absolute("XDG_RUNTIME_DIR"))
        return;
    std::string Drivers;
    for (int I = 0; I < SDL_GetNumVideoDrivers(); ++I) {
        const char* Name = SDL_GetVideoDriver(I);
        if (!Name || std::string_view(Name) == "wayland")
            continue;
        Drivers.append(Drivers.empty() ? "" : ",").append(Name);
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, Drivers.c_str(), SDL_HINT_DEFAULT);
}

// Why SDL found no display but the ones that show nothing, or "" when the X display that
// DISPLAY names takes the connection after all (SDL's video is then up on it). With DISPLAY set,
// SDL is asked for its X11 driver alone, so that the reason it gives is that driver's.
std::string NoDisplayReason() {
    const char* Display = SDL_getenv("DISPLAY");
    if (!Display || !*Display)
        return "no display (set DISPLAY)";
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    std::string Reason;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Reason = SDL_GetError();
        if (Reason.empty())
            Reason = "SDL gives no reason";
        Reason =
            "cannot connect to the X display " + std::string(Display) + " (DISPLAY): " + Reason;
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return Reason;
}

// The virtual key of an SDL key, or 0 for one the runtime has no code for.
std::uint16_t VirtualKeyOf(SDL_Keycode K) {
    if (K >= SDLK_a && K <= SDLK_z)
        return std::uint16_t('A' + (K - SDLK_a));
    if (K >= SDLK_0 && K <= SDLK_9)
        return std::uint16_t(K);
    if (K >= SDLK_F1 && K <= SDLK_F12)
        return std::uint16_t(VK_F1 + (K - SDLK_F1));
    switch (K) {
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_END:
        return VK_END;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    default:
        return 0;
    }
}

// The system's clipboard, through SDL.
class TSdlClipboard : public TClipboard {
public:
    std::string AsText() override {
        char* Text = SDL_GetClipboardText();
        std::string Out = Text ? Text : "";
        SDL_free(Text);
        return Out;
    }
    void SetAsText(std::string_view Text) override {
        SDL_SetClipboardText(std::string(Text).c_str());
    }
};

// The window cannot be made smaller or larger than the form's Constraints let it be.
void TakeLimits(SDL_Window* Window, const TCustomForm& Form) {
    const TSizeConstraints& C = Form.Constraints();
    SDL_SetWindowMinimumSize(Window, std::max(1, C.MinWidth()), std::max(1, C.MinHeight()));
    constexpr int NoLimit = 16384;
    SDL_SetWindowMaximumSize(Window, C.MaxWidth() > 0 ? C.MaxWidth() : NoLimit,
                             C.MaxHeight() > 0 ? C.MaxHeight() : NoLimit);
}

} // namespace

struct TSdlBackend::TImpl {
    TSdlClipboard Board;
    std::optional<TClipboardInUse> BoardInUse;
    SDL_Window* Window = nullptr;
    bool Quit = false;
    bool Shown = false;
    bool PresentAll = true;
    int Width = 0;
    int Height = 0;
    std::string Title;
    // The modifiers as of the event being handled: what the last key event said. SDL's own state
    // (SDL_GetModState) is already past every event it has queued, so a program that lags behind
    // a quick Ctrl+S would see the S without its Ctrl.
    SDL_Keymod KeyMods = KMOD_NONE;
};

TSdlBackend::TSdlBackend(TCustomForm& Form) : TBackend(Form), FImpl(std::make_unique<TImpl>()) {
    // The first click on a window that is not yet focused is a click, as on the desktop the
    // library knows.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
    LeaveOutUnreachableWayland();
    SdlX11::PassOverLateWakeUps();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw EOutOfResources(std::string("cannot open a window: ") + SDL_GetError());
    // Without a display SDL falls back to drivers that show nothing; only take them when asked.
    std::string Driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* Asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((Driver == "offscreen" || Driver == "dummy") && !(Asked && Driver == Asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (std::string Reason = NoDisplayReason(); !Reason.empty())
            throw EOutOfResources("cannot open a window: " + Reason);
    }
    FImpl->Width = std::max(1, Form.ClientWidth());
    FImpl->Height = std::max(1, Form.ClientHeight());
    FImpl->Title = Form.Caption();
    Uint32 Flags = SDL_WINDOW_SHOWN;
    if (Form.Sizeable())
        Flags |= SDL_WINDOW_RESIZABLE;
    else if (Form.BorderStyle() == TFormBorderStyle::bsNone)
        Flags |= SDL_WINDOW_BORDERLESS;
    FImpl->Window = SDL_CreateWindow(FImpl->Title.c_str(), Form.Left(), Form.Top(), FImpl->Width,
                                     FImpl->Height, Flags);
    if (!FImpl->Window) {
        std::string Error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw EOutOfResources("cannot open a window: " + Error);
    }
    int X = 0, Y = 0;
    SDL_GetWindowPosition(FImpl->Window, &X, &Y);
    Form.SetBounds(X, Y, Form.Width(), Form.Height());
    TakeLimits(FImpl->Window, Form);
    SDL_RaiseWindow(FImpl->Window);
    // Text comes as SDL's text events (UTF-8, whatever the keyboard layout), so that every
    // character typed reaches a focused edit whole.
    SDL_StartTextInput();
    FImpl->BoardInUse.emplace(&FImpl->Board);
    try {
        Form.FocusOnShow();
    } catch (...) {
        // What an OnEnter raised: the window goes with the backend that is not made.
        SDL_DestroyWindow(FImpl->Window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw;
    }
}

TSdlBackend::~TSdlBackend() {
    if (FImpl->Window)
        SDL_DestroyWindow(FImpl->Window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::uint32_t TSdlBackend::Ticks() const {
    return SDL_GetTicks();
}

void TSdlBackend::SetForm(TCustomForm& Form) {
    TBackend::SetForm(Form);
    if (FImpl->Window) {
        int X = 0, Y = 0;
        SDL_GetWindowPosition(FImpl->Window, &X, &Y);
        Form.SetBounds(X, Y, Form.Width(), Form.Height());
        TakeLimits(FImpl->Window, Form);
    }
    FImpl->PresentAll = true;
    Form.FocusOnShow();
}

void TSdlBackend::Quit() {
    FImpl->Quit = true;
}

void TSdlBackend::Present(const TRect& R) {
    TCustomForm* F = Form();
    if (!FImpl || !FImpl->Window || !F)
        return;
    TSurface Pixels = F->Surface().Pixels();
    SDL_Surface* Target = SDL_GetWindowSurface(FImpl->Window);
    if (!Target || Pixels.IsEmpty())
        return;
    // B, G, R, X bytes in memory are 0x00RRGGBB words: SDL's RGB888.
    SDL_Surface* Source =
        SDL_CreateRGBSurfaceWithFormatFrom(Pixels.Bits, Pixels.Width, Pixels.Height, 32,
                                           int(Pixels.Stride * 4), SDL_PIXELFORMAT_RGB888);
    if (!Source)
        return;
    TRect Clip = IntersectRect(R, Pixels.Bounds());
    SDL_Rect Area{Clip.Left, Clip.Top, Clip.Width(), Clip.Height()};
    SDL_Rect Dest = Area;
    SDL_BlitSurface(Source, &Area, Target, &Dest);
    SDL_FreeSurface(Source);
    SDL_UpdateWindowSurfaceRects(FImpl->Window, &Area, 1);
}

int TSdlBackend::Run() {
    TImpl& I = *FImpl;
    I.Quit = false;
    I.KeyMods = SDL_GetModState();
    auto Handle = [&](const SDL_Event& E) {
        TCustomForm* F = Form();
        if (!F) {
            I.Quit = true;
            return;
        }
        if (E.type == SDL_KEYDOWN || E.type == SDL_KEYUP)
            I.KeyMods = SDL_Keymod(E.key.keysym.mod);
        else if (E.type == SDL_WINDOWEVENT && E.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            I.KeyMods = SDL_GetModState(); // what changed while the window did not listen
        TShiftState Mods = ModifiersOf(I.KeyMods);
        switch (E.type) {
        case SDL_QUIT:
            I.Quit = !OnCloseQuery || OnCloseQuery();
            break;
        case SDL_WINDOWEVENT:
            switch (E.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                I.Quit = !OnCloseQuery || OnCloseQuery();
                break;
            case SDL_WINDOWEVENT_LEAVE:
                if (Router().ButtonsHeld() == 0)
                    Router().PointerLeft();
                break;
            case SDL_WINDOWEVENT_MOVED:
                F->SetBounds(E.window.data1, E.window.data2, F->Width(), F->Height());
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                // The user resized the window: the form follows and lays itself out, and only
                // what that changed is painted. The window's own surface is new, so all of it is
                // shown.
                I.Width = std::max(1, E.window.data1);
                I.Height = std::max(1, E.window.data2);
                if (F->Sizeable())
                    F->SetBounds(F->Left(), F->Top(), I.Width, I.Height);
                I.PresentAll = true;
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                I.PresentAll = true;
                break;
            default:
                break;
            }
            break;
        case SDL_MOUSEMOTION:
            Router().PointerMoved(E.motion.x, E.motion.y, Mods);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (auto B = ButtonOf(E.button.button))
                Router().ButtonPressed(*B, E.button.x, E.button.y, E.button.timestamp, Mods);
            break;
        case SDL_MOUSEBUTTONUP:
            if (auto B = ButtonOf(E.button.button))
                Router().ButtonReleased(*B, E.button.x, E.button.y, E.button.timestamp, Mods);
            break;
        case SDL_KEYDOWN:
            if (E.key.keysym.sym == SDLK_ESCAPE && EscapeCloses) {
                I.Quit = !OnCloseQuery || OnCloseQuery();
                break;
            }
            Router().KeyDown(VirtualKeyOf(E.key.keysym.sym), Mods);
            if (!Form())
                break;
            if ((I.KeyMods & KMOD_LALT) && !(Mods & ssCtrl) && E.key.keysym.sym >= 0x20 &&
                E.key.keysym.sym < 0x7F) {
                // Alt+character brings no text event on every system; the key itself does.
                Router().KeyTyped(char32_t(E.key.keysym.sym), Mods);
            }
            break;
        case SDL_KEYUP:
            Router().KeyUp(VirtualKeyOf(E.key.keysym.sym), Mods);
            break;
        case SDL_TEXTINPUT: {
            // Left Alt makes accelerators, taken from the key event; the right one is AltGr on
            // many layouts, and the text it makes is plain text.
            if (I.KeyMods & KMOD_LALT)
                break;
            if (I.KeyMods & KMOD_RALT)
                Mods &= TShiftState(~(ssAlt | ssCtrl));
            std::string_view Text(E.text.text);
            for (std::size_t Pos = 0; Pos < Text.size() && Form();)
                Router().KeyTyped(Utf8Next(Text, Pos), Mods);
            break;
        }
        default:
            break;
        }
    };
    // The timers' clock moves with SDL's, by what went by since it was last told.
    TTimerQueue& Timers = ApplicationTimers();
    std::uint64_t Told = SDL_GetTicks64();
    auto RunTimers = [&] {
        const std::uint64_t Now = SDL_GetTicks64();
        const std::uint64_t Delta = Now > Told ? Now - Told : 0;
        Told = Now;
        Timers.Advance(Delta, TCatchUp::Once);
    };
    // A wait is cut short now and then all the same, so that a timer started from outside the
    // loop's own calls is never waited for long.
    constexpr std::uint64_t LongestWait = 500;
    while (!I.Quit) {
        std::uint64_t Wait = LongestWait;
        if (auto Next = Timers.TimeToNext()) {
            const std::uint64_t Since = SDL_GetTicks64() - Told;
            Wait = std::min(Wait, *Next > Since ? *Next - Since : 0);
        }
        SDL_Event E;
        if (SDL_WaitEventTimeout(&E, int(Wait))) {
            Handle(E);
            while (!I.Quit && SDL_PollEvent(&E))
                Handle(E);
        }
        if (!I.Quit)
            RunTimers();
        TCustomForm* F = Form();
        if (!F)
            break;
        if (F->Caption() != I.Title) {
            I.Title = F->Caption();
            SDL_SetWindowTitle(I.Window, I.Title.c_str());
        }
        if (F->ClientWidth() != I.Width || F->ClientHeight() != I.Height) {
            I.Width = std::max(1, F->ClientWidth());
            I.Height = std::max(1, F->ClientHeight());
            SDL_SetWindowSize(I.Window, I.Width, I.Height);
            I.PresentAll = true;
        }
        Idle();
        if (!Form())
            break;
        if (I.PresentAll) {
            I.PresentAll = false;
            Present(Form()->ClientRect());
        }
        if (!I.Shown) {
            I.Shown = true;
            if (OnShown)
                OnShown();
        }
    }
    return 0;
}

int TSdlBackend::Ask(const std::string& Title, const std::string& Text,
                     const std::vector<std::string>& Buttons) {
    std::vector<SDL_MessageBoxButtonData> Data;
    for (std::size_t I = 0; I < Buttons.size(); ++I) {
        SDL_MessageBoxButtonData B{};
        B.buttonid = int(I);
        B.text = Buttons[I].c_str();
        if (I == 0)
            B.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (I + 1 == Buttons.size())
            B.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        Data.push_back(B);
    }
    SDL_MessageBoxData Box{};
    Box.flags = SDL_MESSAGEBOX_WARNING;
    Box.window = FImpl->Window;
    Box.title = Title.c_str();
    Box.message = Text.c_str();
    Box.numbuttons = int(Data.size());
    Box.buttons = Data.data();
    int Chosen = -1;
    if (SDL_ShowMessageBox(&Box, &Chosen) != 0)
        return -1;
    return Chosen;
}

int TSdlBackend::DisplayPixelsPerInch() {
    LeaveOutUnreachableWayland();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return DefaultPixelsPerInch;
    float Vertical = 0;
    const bool Known = SDL_GetDisplayDPI(0, nullptr, nullptr, &Vertical) == 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // NaN fails both comparisons.
    if (!Known || !(Vertical >= MinPixelsPerInch - 0.5f && Vertical < MaxPixelsPerInch + 0.5f))
        return DefaultPixelsPerInch;
    return int(Vertical + 0.5f);
}

} // namespace Rtl
