#pragma once
// The text encoding of form files:
//
//   object Form1: TForm1
//     Caption = 'Hello'
//     Font.Style = [fsBold]
//     object Label1: TLabel
//       Left = 8
//     end
//   end

#include <mirage/streaming/ObjectTree.h>

#include <iosfwd>
#include <string>
#include <string_view>

namespace Rtl {

// The text of a form file as UTF-8: a UTF-8 or UTF-16 byte-order mark is honoured and dropped;
// text without one is taken as UTF-8 when it is valid UTF-8, else as Windows-1252.
std::string DecodeFormText(std::string_view Bytes);

// Parses a text form file (any of the encodings DecodeFormText accepts). Raises EParserError
// ("file.dfm:3:7: expected '=', found ...") on malformed input.
TFormObject ParseFormText(std::string_view Bytes, const std::string& FileName = {},
                          const TFormLimits& Limits = {});

// Reads Text (UTF-8) as one string value written as a form file writes it: quoted pieces with ''
// for a quote and #nnn character codes ('Gr'#246#223'e', #65#66), pieces joined by '+'. Raises
// EParserError when Text is anything more or less than that.
std::string ParseFormString(std::string_view Text, const TFormLimits& Limits = {});

// Writes the tree in the library's text layout: two spaces per level, strings split at 64
// characters with '+', non-printable and non-ASCII characters as #nnn (UTF-16 code units),
// binary data 32 bytes per line. Raises EWriteError for a name or identifier that text cannot
// hold (a binary file may carry one with spaces) and for an infinite or NaN number.
std::string FormTreeToText(const TFormObject& Root);

// The text of one value as the writer puts it after "Name = " at nesting level Level.
std::string FormValueToText(const TFormValue& Value, int Level = 0);

// Values and trees in the text layout, for diagnostics and test output.
std::ostream& operator<<(std::ostream& Out, const TFormValue& Value);
std::ostream& operator<<(std::ostream& Out, const TFormObject& Object);

} // namespace Rtl
