#pragma once
// Form files: reading components from them, writing components into them, and converting
// between the two encodings (text "object Form1: TForm1 ... end" and binary "TPF0...").
//
//   TComponent* Form = ReadFormFile("main.dfm");           // creates the form and its parts
//   ReadFormFileInto(*ExistingForm, "main.dfm");          // reads into a form that exists
//   WriteFormFile(*Form, "copy.dfm", TFormEncoding::Binary);
//   ConvertFormFile("main.dfm", "main.txt", TFormEncoding::Text); // no classes needed
//
// Errors: EParserError for malformed text, EReadError for malformed binary data and for
// contents that do not fit the registered classes, EClassNotFound for an unknown class; each
// message begins with the file and the place ("main.dfm:12:5: ..."). A failed read leaves
// nothing half-built behind.

#include <mirage/base/FileIO.h>
#include <mirage/core/Component.h>
#include <mirage/streaming/BinaryForm.h>
#include <mirage/streaming/FormReader.h>
#include <mirage/streaming/FormWriter.h>
#include <mirage/streaming/ObjectTree.h>
#include <mirage/streaming/TextForm.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Rtl {

enum class TFormEncoding : std::uint8_t { Text, Binary };

// Binary when the bytes begin with the TPF0 signature (after an optional UTF-8 byte-order
// mark), text otherwise.
TFormEncoding DetectEncoding(std::span<const std::uint8_t> Bytes);
TFormEncoding DetectEncoding(std::string_view Bytes);

// The whole file, through the bounded reader; EReadError ("cannot open ...", or larger than
// MaxBytes) when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::string& Path,
                                        std::size_t MaxBytes = DefaultMaxFileBytes);
// Writes the whole file beside its target and renames it into place; EWriteError when it cannot,
// and then the old file is as it was.
void WriteFileBytes(const std::string& Path, std::span<const std::uint8_t> Bytes);

// The tree of a form file in either encoding.
TFormObject ParseForm(std::span<const std::uint8_t> Bytes, const std::string& FileName = {},
                      const TFormLimits& Limits = {});
TFormObject ParseFormFile(const std::string& Path, const TFormLimits& Limits = {});
std::vector<std::uint8_t> FormTreeToBytes(const TFormObject& Tree, TFormEncoding Encoding);

// The converter: works on the object tree alone, so it needs no registered class and keeps
// every object, property and value. Converting to the encoding a file already has rewrites it
// in this writer's layout.
std::vector<std::uint8_t> ObjectTextToBinary(std::string_view Text,
                                             const std::string& FileName = {});
std::string ObjectBinaryToText(std::span<const std::uint8_t> Bytes,
                               const std::string& FileName = {});
std::vector<std::uint8_t> ConvertForm(std::span<const std::uint8_t> Bytes, TFormEncoding To,
                                      const std::string& FileName = {});
void ConvertFormFile(const std::string& InPath, const std::string& OutPath, TFormEncoding To);

// Reading: a new root (see ReadComponentTree), owned by Owner.
TComponent* ReadFormFile(const std::string& Path, TComponent* Owner = nullptr,
                         TFormReadOptions Options = {});
TComponent* ReadFormFromString(std::string_view Text, TComponent* Owner = nullptr,
                               const TFormReadOptions& Options = {});
TComponent* ReadFormFromBytes(std::span<const std::uint8_t> Bytes, TComponent* Owner = nullptr,
                              const TFormReadOptions& Options = {});

// Reading into a root that exists (see ReadComponentTreeInto).
void ReadFormFileInto(TComponent& Root, const std::string& Path, TFormReadOptions Options = {});
void ReadFormIntoFromString(TComponent& Root, std::string_view Text,
                            const TFormReadOptions& Options = {});
void ReadFormIntoFromBytes(TComponent& Root, std::span<const std::uint8_t> Bytes,
                           const TFormReadOptions& Options = {});

// Writing Root and everything inside it.
std::string WriteFormText(TComponent& Root);
std::vector<std::uint8_t> WriteFormBinary(TComponent& Root);
std::vector<std::uint8_t> WriteForm(TComponent& Root, TFormEncoding Encoding);
void WriteFormFile(TComponent& Root, const std::string& Path,
                   TFormEncoding Encoding = TFormEncoding::Text);

} // namespace Rtl
