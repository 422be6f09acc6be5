#pragma once
// The mirage host's commands. Each parses its own arguments and calls the runtime; a usage error
// throws TUsageError (exit code 2), a runtime error reaches main as Rtl::Exception (exit code 1)
// and is printed as it is; any other exception is told in a line of main's own (exit code 1).

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Rtl {
class TModule;
}

namespace MirageTool {

struct TUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct TCommand {
    std::string Name;
    std::string Summary;
    std::string Usage; // the full help text
    std::function<int(const std::vector<std::string>& Args)> Run;
};

// Every command, in the order --help lists them.
const std::vector<TCommand>& Commands();

// Arguments: "--name value" options and positional arguments, in order.
class TArgs {
public:
    TArgs(const std::vector<std::string>& Args, const std::vector<std::string>& ValueOptions,
          const std::vector<std::string>& FlagOptions);
    bool Has(const std::string& Option) const;
    std::string Value(const std::string& Option, const std::string& Default = {}) const;
    const std::vector<std::string>& Positional() const { return FPositional; }

private:
    std::vector<std::pair<std::string, std::string>> FOptions;
    std::vector<std::string> FPositional;
};

// What a command is doing ("reading app.dfm"), for as long as the object lives (and, when an
// exception ends it, until main has reported that): when the command fails in a way that brings
// no words of its own (out of memory), main says what it was doing instead.
class TStep {
public:
    explicit TStep(std::string What);
    ~TStep();
    TStep(const TStep&) = delete;
    TStep& operator=(const TStep&) = delete;
    static const std::string& Current(); // empty when no step is under way

private:
    std::string FPrevious;
    int FUncaught;
};

// Sets the screen's density before a command reads or builds its form: from --dpi N (a usage
// error unless N is a whole number in 24..480), else from the display when the command opens a
// window (FromDisplay), else 96.
void SetScreenDensity(const TArgs& Args, bool FromDisplay);
int RunDemo(const std::vector<std::string>& Args);
int RunRender(const std::vector<std::string>& Args);
int RunConvert(const std::vector<std::string>& Args);
int RunShow(const std::vector<std::string>& Args);
int RunPalette(const std::vector<std::string>& Args);
int RunDesign(const std::vector<std::string>& Args);

// The controls come from the package Mirage, which the host loads as the design environment
// does (load, initialise, Register) the first time a command needs them: from the path that
// --package gave (main takes it off every command's arguments), else DefaultPackagePath().
void SetPackagePath(const std::string& Path);
std::string DefaultPackagePath(); // the package built beside the host
const Rtl::TModule& LoadControlsPackage();

} // namespace MirageTool
