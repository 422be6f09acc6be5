// mirage: the command-line host of the runtime and the Mirage controls.

#include "Command.h"

#include <mirage/base/Exceptions.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <stdexcept>
#include <system_error>

namespace MirageTool {

// Sorts the arguments in one pass. An option must be in one of the two lists, else it is a usage
// error, so a mistyped option is not taken for a file name. Options and positional arguments may
// be mixed freely.
TArgs::TArgs(const std::vector<std::string>& Args, const std::vector<std::string>& ValueOptions,
             const std::vector<std::string>& FlagOptions) {
    auto Is = [](const std::vector<std::string>& V, const std::string& S) {
        return std::find(V.begin(), V.end(), S) != V.end();
    };
    for (std::size_t I = 0; I < Args.size(); ++I) {
        const std::string& A = Args[I];
        // A lone "-" is a positional argument. Anything longer that starts with a dash counts as
        // an option, even a file name, which then has to be written as "./-name".
        if (A.size() > 1 && A[0] == '-' && A != "-") {
            if (Is(ValueOptions, A)) {
                if (I + 1 >= Args.size())
                    throw TUsageError("option " + A + " needs a value");
                // The next argument is taken as the value whatever it looks like: "-o --design"
                // sets -o to "--design" and does not set the flag. The increment keeps the loop
                // from reading the value again.
                FOptions.emplace_back(A, Args[++I]);
            } else if (Is(FlagOptions, A)) {
                // A flag is stored with an empty value, so only Has tells it from an option that
                // was not given.
                FOptions.emplace_back(A, "");
            } else {
                throw TUsageError("unknown option " + A);
            }
        } else {
            FPositional.push_back(A);
        }
    }
}

bool TArgs::Has(const std::string& Option) const {
    return std::any_of(FOptions.begin(), FOptions.end(),
                       [&](const auto& O) { return O.first == Option; });
}

// Searches from the back, so the last of several wins: "-o a.png -o b.png" gives b.png. Default is
// returned only when the option is absent, not when its value is empty.
std::string TArgs::Value(const std::string& Option, const std::string& Default) const {
    for (auto It = FOptions.rbegin(); It != FOptions.rend(); ++It)
        if (It->first == Option)
            return It->second;
    return Default;
}

namespace {
// The innermost step under way. The objects form a stack through FPrevious, each keeping the text
// that it replaced.
std::string GStep;
} // namespace

// The old text is moved into FPrevious before the body overwrites GStep. The count of exceptions
// in flight is kept for the destructor to compare with.
TStep::TStep(std::string What)
    : FPrevious(std::move(GStep)), FUncaught(std::uncaught_exceptions()) {
    GStep = std::move(What);
}

// The counts are compared, rather than tested against zero, so that a step made during unwinding
// still ends normally: 1 at both ends restores the previous text, while 0 at the start and 1 at
// the end means that an exception is leaving. With "writing b.dfm" inside "reading a.dfm", a
// failed write passes both destructors and "writing b.dfm" remains.
TStep::~TStep() {
    // A step that an exception leaves stays the current one, for main to name.
    if (std::uncaught_exceptions() == FUncaught)
        GStep = std::move(FPrevious);
}

const std::string& TStep::Current() {
    return GStep;
}

// Built at the first call and the same list ever after, so main may keep an iterator into it. The
// first line of each Usage must stand on its own as a synopsis, because main prints just that line
// after a usage error.
const std::vector<TCommand>& Commands() {
    static const std::vector<TCommand> List = {
        {"demo", "show the demo form (in a window when there is a display, else as a PNG)",
         "usage: mirage demo [-o OUT.png | --window] [--dpi N]\n"
         "  Loads the package and builds the demo form: a picture under transparent labels, one\n"
         "  for each copy mode, and a panel of buttons in their states. With a display it opens\n"
         "  a window (Escape closes it); without one, or with -o, it writes a PNG.\n"
         "  -o OUT.png   the picture to write (default demo.png)\n"
         "  --window     a window, or fail\n"
         "  --dpi N      the screen's density in pixels per inch (24..480; default: the\n"
         "               display's in a window, else 96); the demo is laid out at 96\n",
         RunDemo},
        {"render", "paint a form file into a PNG, optionally after a script of input events",
         "usage: mirage render FORM -o OUT.png [--design] [--events SCRIPT [--trace]] "
         "[--save FORM_OUT] [--dpi N]\n"
         "  Reads a text or binary form file, paints the whole form and writes its client area.\n"
         "  -o OUT.png       the picture to write\n"
         "  --design         paint as the designer shows the form (csDesigning everywhere)\n"
         "  --events SCRIPT  play a script of input events first, one a line:\n"
         "                     move X Y | down left|right|middle X Y | up BUTTON X Y\n"
         "                     click X Y | dblclick X Y | key CHAR [alt] | wait MS\n"
         "                     set Name.Property Value | paint | png FILE\n"
         "                   (form client pixels; a move outside the form leaves the window;\n"
         "                   wait moves the virtual clock on and fires the timers due)\n"
         "  --trace          print every fired event (\"Button1 OnClick\")\n"
         "  --save FORM_OUT  write the form's state afterwards as a text form file\n"
         "  --dpi N          the screen's density in pixels per inch (24..480, default 96): a\n"
         "                   form laid out at another density is scaled when it is read\n",
         RunRender},
        {"convert", "convert a form file between the text and the binary encoding",
         "usage: mirage convert IN OUT [--text | --binary]\n"
         "  Converts the encoding alone: no class needs to be known, every object, property and\n"
         "  value is kept in order. By default into the other encoding.\n",
         RunConvert},
        {"show", "open a form in a window and run it",
         "usage: mirage show FORM [--watch] [--trace] [--dpi N]\n"
         "       mirage show --demo [--trace] [--dpi N]\n"
         "  Reads a text or binary form file and runs it in a window (SDL2) until the window\n"
         "  is closed or Escape is pressed.\n"
         "  --watch   read the file again whenever it changes and show the new form in the\n"
         "            same window; while it does not read, the last good form stays, under a\n"
         "            red band that tells the error\n"
         "  --demo    the built-in demo form instead of a form file\n"
         "  --trace   print one line for every event fired, e.g. \"Button1 OnClick\"\n"
         "  --dpi N   the screen's density in pixels per inch (24..480, default the display's):\n"
         "            a form laid out at another density is scaled when it is read\n",
         RunShow},
        {"palette", "load a package as the design host does and show its palette",
         "usage: mirage palette [--package PATH] [--bitmaps DIR] [--unload]\n"
         "  Loads the package (by default the Mirage package beside the host), initialises it,\n"
         "  calls its Register and prints each palette page with its classes, the package's\n"
         "  description and version.\n"
         "  --bitmaps DIR  write each class's palette bitmap as DIR/<CLASSNAME>.png\n"
         "  --unload       unload the package again and show the palette after it\n",
         RunPalette},
        {"design", "the design host: place controls on a form, edit them, save the form",
         "usage: mirage design FORM [--new] [--package PATH] [--dpi N]\n"
         "       mirage design FORM [--new] --events SCRIPT [--save OUT] [-o OUT.png]\n"
         "  Opens FORM (text or binary) in the design host: the palette across the top (the\n"
         "  runtime's Standard page and the package's pages), the form on a grid in the middle,\n"
         "  the object inspector on the right. Ctrl+S saves FORM in its own encoding.\n"
         "  --new            start an empty form that Ctrl+S writes to FORM (not over a file)\n"
         "  --events SCRIPT  play a script on the headless host instead of opening a window:\n"
         "                   the lines of render's scripts (pointer positions in the designed\n"
         "                   form's client pixels), and\n"
         "                     palette CLASS            click that class's palette button\n"
         "                     inspect PROPERTY VALUE   type VALUE into the inspector's row\n"
         "                                              of PROPERTY (Font.Height) and Enter\n"
         "  --save OUT       write the designed form to OUT when the script ends\n"
         "  -o OUT.png       write a picture of the whole host window at the end\n"
         "  --dpi N          the screen's density in pixels per inch (24..480)\n"
         "  --where          tell on stderr where the palette's buttons, the form and the\n"
         "                   inspector's values are in the window (for driving it in tests)\n",
         RunDesign},
    };
    return List;
}

} // namespace MirageTool

namespace {

// For an exception being handled that is not one of the runtime's.
std::string FailureText() {
    // Works only while an exception is being handled: the bare throw below raises that exception
    // again to sort it by type, and outside a handler it would end the program.
    std::string What;
    try {
        throw;
    } catch (const std::bad_alloc&) {
        What = "out of memory";
    } catch (const std::length_error&) {
        What = "out of memory"; // a string or vector asked for more than it can hold
    } catch (const std::system_error& E) {
        // Takes the error code's own message, without the text that what() may put around it.
        What = E.code().message();
    } catch (...) {
        What = "unexpected failure";
    }
    const std::string& Step = MirageTool::TStep::Current();
    // Gives "out of memory reading app.dfm" when a step was left by the exception, and the bare
    // reason when there was none.
    return Step.empty() ? What : What + " " + Step;
}

void PrintHelp() {
    std::cout << "usage: mirage COMMAND [ARGS...]\n\ncommands:\n";
    // Pads the names so that the summaries line up: "demo" gets 6 spaces and "convert" 3, both
    // ending at ten characters. The cap of 9 keeps at least one space after a longer name and the
    // subtraction from wrapping round.
    for (const auto& C : MirageTool::Commands())
        std::cout << "  " << C.Name
                  << std::string(10 - std::min<std::size_t>(9, C.Name.size()), ' ') << C.Summary
                  << "\n";
    std::cout << "\nmirage COMMAND --help shows a command's arguments.\n"
                 "--package PATH (any command) loads the controls from that package instead of\n"
                 "the Mirage package beside the host.\n";
}

} // namespace

// Finds the command, takes out what is common to all commands (--package and --help), then runs it
// and turns whatever it throws into a message on stderr and an exit code.
int main(int argc, char** argv) {
    std::vector<std::string> Args(argv + 1, argv + argc);
    if (Args.empty() || Args[0] == "--help" || Args[0] == "-h" || Args[0] == "help") {
        // The same help either way, but a call without a command counts as a usage error and exits
        // with 2, while help that was asked for exits with 0.
        if (Args.empty()) {
            PrintHelp();
            return 2;
        }
        PrintHelp();
        return 0;
    }
    const auto& Cmds = MirageTool::Commands();
    auto It =
        std::find_if(Cmds.begin(), Cmds.end(), [&](const auto& C) { return C.Name == Args[0]; });
    if (It == Cmds.end()) {
        std::cerr << "mirage: unknown command '" << Args[0] << "'\n";
        std::cerr << "usage: mirage COMMAND [ARGS...]; mirage --help lists the commands\n";
        return 2;
    }
    std::vector<std::string> Rest(Args.begin() + 1, Args.end());
    // Taken out here because TArgs would refuse --package as unknown in a command that does not
    // list it. When it is given more than once, the last path stays.
    for (auto P = Rest.begin(); P != Rest.end();) {
        if (*P != "--package") {
            ++P;
            continue;
        }
        // Reported by hand, since this runs before the try block and a TUsageError thrown here
        // would not be caught.
        if (P + 1 == Rest.end()) {
            std::cerr << "mirage " << It->Name << ": option --package needs a value\n";
            return 2;
        }
        MirageTool::SetPackagePath(*(P + 1));
        // erase returns the element after the removed pair, which has not been looked at yet, so P
        // is not advanced as well.
        P = Rest.erase(P, P + 2);
    }
    // Found anywhere among the arguments, before the command parses them, so help works beside
    // arguments that would be refused. Nothing has been loaded yet: SetPackagePath only stores the
    // path.
    if (std::find(Rest.begin(), Rest.end(), "--help") != Rest.end()) {
        std::cout << It->Usage;
        return 0;
    }
    try {
        return It->Run(Rest);
    } catch (const MirageTool::TUsageError& E) {
        std::cerr << "mirage " << It->Name << ": " << E.what() << "\n";
        // Cuts the help text at its first line break, leaving the synopsis; of show's two usage
        // lines only the first is printed.
        std::string Usage = It->Usage.substr(0, It->Usage.find('\n'));
        std::cerr << Usage << "\n";
        return 2;
    } catch (const Rtl::Exception& E) {
        std::cerr << "mirage " << It->Name << ": " << E.what() << "\n";
        return 1;
    } catch (...) {
        // The text of a standard exception ("std::bad_alloc", "basic_string::_M_create") means
        // nothing to a user: say what failed and what was being done.
        std::cerr << "mirage " << It->Name << ": " << FailureText() << "\n";
        return 1;
    }
}
