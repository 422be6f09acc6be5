// A backend that changes the form it shows: presenting, painting and input follow the new form,
// and the old one gets its own paint hook back. The SDL window, on SDL's offscreen driver: what
// its loop makes of the events SDL queues.

#include <mirage/display/HeadlessBackend.h>

#include <mirage/core/Forms.h>
#include <mirage/display/SdlBackend.h>

#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdlib>
#include <dlfcn.h>
#include <optional>
#include <string>
#include <vector>

using namespace Rtl;

namespace {

TEST(BackendSetForm, PresentsAndRoutesToTheNewFormOnly) {
    TForm A(nullptr);
    TForm B(nullptr);
    int APainted = 0;
    A.OnPainted = [&](const TRect&) { ++APainted; };
    int BClicks = 0;
    B.OnClick = [&](TObject*) { ++BClicks; };
    B.PaintAll(); // nothing left for the paint cycle on B

    THeadlessBackend Backend(A);
    Backend.Paint();
    ASSERT_EQ(APainted, 1);
    const int Presents = Backend.PresentCount();

    Backend.SetForm(B);
    EXPECT_EQ(Backend.Form(), &B);
    Backend.Paint();
    EXPECT_GT(Backend.PresentCount(), Presents) << "all of the new form is shown";

    A.Invalidate();
    A.Update();
    EXPECT_EQ(APainted, 2) << "the old form's own hook is back";
    const int AfterA = Backend.PresentCount();
    B.Invalidate();
    B.Update();
    EXPECT_EQ(Backend.PresentCount(), AfterA + 1);

    Backend.Click(5, 5);
    EXPECT_EQ(BClicks, 1);
    EXPECT_EQ(Backend.Router().Form(), &B);
}

// SDL's offscreen driver while one lives, as the user would ask for it; its window's pixels are
// kept in plain memory (no graphics library is loaded for them).
struct TOffscreen {
    std::optional<std::string> Was;
    TOffscreen() {
        if (const char* V = std::getenv("SDL_VIDEODRIVER"))
            Was = V;
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    ~TOffscreen() {
        if (Was)
            ::setenv("SDL_VIDEODRIVER", Was->c_str(), 1);
        else
            ::unsetenv("SDL_VIDEODRIVER");
    }
};

void PushKey(Uint32 Type, SDL_Keycode Key, Uint16 Mod) {
    SDL_Event E{};
    E.type = Type;
    E.key.state = Type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    E.key.keysym.sym = Key;
    E.key.keysym.mod = Mod;
    SDL_PushEvent(&E);
}

// The loop takes the modifiers each key event carries, not SDL's state when it gets to the
// event: a program that lags behind has the whole of a quick Ctrl+S queued, and by then SDL's
// state has the Ctrl released already (here it never had it: the events are queued by hand).
// A click has the modifiers of the key events before it.
TEST(SdlBackend, EventsHaveTheModifiersOfTheirTimeNotOfLaterOnes) {
    TOffscreen Offscreen;
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 100, 80);
    std::vector<std::string> Seen;
    auto Tell = [&](const std::string& What, TShiftState Shift) {
        Seen.push_back(What + ((Shift & ssCtrl) ? " ctrl" : "") +
                       ((Shift & ssShift) ? " shift" : ""));
    };
    Form.OnKeyDown = [&](TObject*, std::uint16_t& Key, TShiftState Shift) {
        Tell("down " + std::to_string(Key), Shift);
    };
    Form.OnMouseDown = [&](TObject*, TMouseButton, TShiftState Shift, int, int) {
        Tell("click", Shift);
    };
    TSdlBackend Window(Form);
    PushKey(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL);
    PushKey(SDL_KEYDOWN, SDLK_s, KMOD_LCTRL);
    PushKey(SDL_KEYUP, SDLK_s, KMOD_LCTRL);
    PushKey(SDL_KEYUP, SDLK_LCTRL, KMOD_NONE);
    PushKey(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT);
    SDL_Event Click{};
    Click.type = SDL_MOUSEBUTTONDOWN;
    Click.button.button = SDL_BUTTON_LEFT;
    Click.button.state = SDL_PRESSED;
    Click.button.x = 10;
    Click.button.y = 10;
    SDL_PushEvent(&Click);
    PushKey(SDL_KEYUP, SDLK_LSHIFT, KMOD_NONE);
    PushKey(SDL_KEYDOWN, SDLK_a, KMOD_NONE);
    SDL_Event Quit{};
    Quit.type = SDL_QUIT;
    SDL_PushEvent(&Quit);
    EXPECT_EQ(Window.Run(), 0);
    EXPECT_EQ(Seen, (std::vector<std::string>{"down 17 ctrl", "down 83 ctrl", "down 16 shift",
                                              "click shift", "down 65"}));
}

// A wake-up that SDL sends its window just as the window goes comes back from the X server as
// a BadWindow for a SendEvent; the handler in place once a window has been opened passes over
// that error alone (Xlib's own handler would end the program).
TEST(SdlBackend, PassesOverABadWindowForASendEvent) {
    TOffscreen Offscreen;
    TForm Form(nullptr);
    TSdlBackend Window(Form);
    void* Library = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(Library, nullptr) << "SDL brings the X library";
    using THandler = int (*)(Display*, XErrorEvent*);
    auto Set = reinterpret_cast<THandler (*)(THandler)>(::dlsym(Library, "XSetErrorHandler"));
    ASSERT_NE(Set, nullptr);
    const THandler Current = Set(nullptr);
    Set(Current);
    XErrorEvent Error{};
    Error.type = 0;
    Error.error_code = BadWindow;
    Error.request_code = X_SendEvent;
    EXPECT_EQ(Current(nullptr, &Error), 0);
    ::dlclose(Library);
}

} // namespace
