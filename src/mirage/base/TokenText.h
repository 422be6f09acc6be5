#pragma once
// A piece of input as an error message shows it: short, and never a byte that a terminal would
// act on or that cuts the message short.

#include <cstddef>
#include <string>
#include <string_view>

namespace Rtl {

// The longest part of a token a message repeats unless told otherwise.
inline constexpr std::size_t DefaultQuotedBytes = 40;

// Token quoted as a form file writes a string: runs of printable ASCII in quotes (a quote
// doubled), every other byte as #nnn, its value ("'fl'#0'y'", "#195#169"). A token longer than
// MaxBytes is cut there and ends in "... (N bytes)"; an empty one is ''.
std::string QuoteToken(std::string_view Token, std::size_t MaxBytes = DefaultQuotedBytes);

} // namespace Rtl
