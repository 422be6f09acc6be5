/*
 * Settles the screen's pixels per inch from a strictly parsed --dpi option or, without one, from
 * the display or the default; the display is asked only when FromDisplay is set.
 */
#include "Command.h"

#include <mirage/core/Scaling.h>
#include <mirage/display/SdlBackend.h>

#include <charconv>
#include <string>

namespace MirageTool {

using namespace Rtl;

void SetScreenDensity(const TArgs& Args, bool FromDisplay) {
    if (!Args.Has("--dpi")) {
        Screen().SetPixelsPerInch(FromDisplay ? TSdlBackend::DisplayPixelsPerInch()
                                              : DefaultPixelsPerInch);
        return;
    }
    const std::string Text = Args.Value("--dpi");
    int Value = 0;
    auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    // from_chars stops at the first character that is no digit, so "96x" is caught by End, "" and
    // an overflowing number by Error, and "12" by the range.
    if (Error != std::errc() || End != Text.data() + Text.size() || Value < MinPixelsPerInch ||
        Value > MaxPixelsPerInch)
        throw TUsageError("--dpi takes a whole number from " + std::to_string(MinPixelsPerInch) +
                          " to " + std::to_string(MaxPixelsPerInch) + ", not '" + Text + "'");
    Screen().SetPixelsPerInch(Value);
}

} // namespace MirageTool
