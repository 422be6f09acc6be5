#pragma once
// Form files: reading components from them, writing components into them, and converting
// between the two encodings (text "object Form1: TForm1 ... end" and binary "TPF0...").
//
//   std::unique_ptr<TComponent> Form = ReadFormFile("main.dfm"); // the form and its parts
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
#include <memory>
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

// Reading: a new root (see ReadComponentTree). Without an owner the root is the caller's; with
// one, Owner owns it (and destroys it with itself) and the pointer is only a way to reach it.
std::unique_ptr<TComponent> ReadFormFile(const std::string& Path, TFormReadOptions Options = {});
TComponent* ReadFormFile(const std::string& Path, TComponent& Owner, TFormReadOptions Options = {});
std::unique_ptr<TComponent> ReadFormFromString(std::string_view Text,
                                               const TFormReadOptions& Options = {});
TComponent* ReadFormFromString(std::string_view Text, TComponent& Owner,
                               const TFormReadOptions& Options = {});
std::unique_ptr<TComponent> ReadFormFromBytes(std::span<const std::uint8_t> Bytes,
                                              const TFormReadOptions& Options = {});
TComponent* ReadFormFromBytes(std::span<const std::uint8_t> Bytes, TComponent& Owner,
                              const TFormReadOptions& Options = {});

// Reading into a root that exists (see ReadComponentTreeInto).
void ReadFormFileInto(TComponent& Root, const std::string& Path, TFormReadOptions Options = {});
void ReadFormIntoFromString(TComponent& Root, std::string_view Text,
                            const TFormReadOptions& Options = {});
void ReadFormIntoFromBytes(TComponent& Root, std::span<const std::uint8_t> Bytes,
                           const TFormReadOptions& Options = {});

// Writing Root and everything inside it. Raises EWriteError, with a message that names the
// component, the property and the limit, and writes nothing, when the reader would refuse what
// it would write: a name or handler name of more than 255 characters, a string longer than
// MaxStringBytes, components nested deeper than MaxDepth, more than MaxObjects components, a
// component where the reader does not place it (PlacementRefusal), a file larger than
// MaxFileBytes or a tree larger than MaxTreeBytes (the default TFormLimits).
std::string WriteFormText(TComponent& Root);
std::vector<std::uint8_t> WriteFormBinary(TComponent& Root);
std::vector<std::uint8_t> WriteForm(TComponent& Root, TFormEncoding Encoding);
void WriteFormFile(TComponent& Root, const std::string& Path,
                   TFormEncoding Encoding = TFormEncoding::Text);

// Raises the EWriteError that writing Root in Encoding would raise, and writes nothing: how a
// host learns, before it saves (after a paste, an undo, an edit), that the form it holds could
// not be written so that it reads back.
void CheckFormWritable(TComponent& Root, TFormEncoding Encoding = TFormEncoding::Text);

} // namespace Rtl
