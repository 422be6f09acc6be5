/*
 * Joins the parsers, the tree writers and the component reader and writer into the public calls
 * for form files. Reading goes from bytes to an object tree and from there to components; writing
 * runs the same path backwards. Encoding is detected in one place, ParseForm, which the
 * component-reading calls all pass through, whether they start from a path, a string or bytes. The
 * converters stop at the tree and create no components. No state is kept between calls.
 */
#include <mirage/streaming/Streaming.h>

#include <mirage/base/FileIO.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace Rtl {

namespace {

// A view of the same memory, not a copy, so the characters must outlive the span.
std::span<const std::uint8_t> AsBytes(std::string_view S) {
    return {reinterpret_cast<const std::uint8_t*>(S.data()), S.size()};
}

std::string_view AsChars(std::span<const std::uint8_t> B) {
    return {reinterpret_cast<const char*>(B.data()), B.size()};
}

} // namespace

TFormEncoding DetectEncoding(std::span<const std::uint8_t> Bytes) {
    std::size_t Start = 0;
    if (Bytes.size() >= 3 && Bytes[0] == 0xEF && Bytes[1] == 0xBB && Bytes[2] == 0xBF)
        Start = 3;
    // Start is 3 only when at least three bytes exist, so the subtraction cannot wrap. Five bytes
    // that begin with the mark leave two, too few for a signature, and count as text, as does
    // empty input.
    if (Bytes.size() - Start >= 4 &&
        std::memcmp(Bytes.data() + Start, FilerSignature.data(), FilerSignature.size()) == 0)
        return TFormEncoding::Binary;
    return TFormEncoding::Text;
}

TFormEncoding DetectEncoding(std::string_view Bytes) {
    return DetectEncoding(AsBytes(Bytes));
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& Path, std::size_t MaxBytes) {
    return ReadFileBounded(Path, MaxBytes);
}

void WriteFileBytes(const std::string& Path, std::span<const std::uint8_t> Bytes) {
    WriteFileAtomic(Path, Bytes);
}

TFormObject ParseForm(std::span<const std::uint8_t> Bytes, const std::string& FileName,
                      const TFormLimits& Limits) {
    if (DetectEncoding(Bytes) == TFormEncoding::Binary)
        return ParseFormBinary(Bytes, FileName, Limits);
    return ParseFormText(AsChars(Bytes), FileName, Limits);
}

TFormObject ParseFormFile(const std::string& Path, const TFormLimits& Limits) {
    // The temporary byte vector lives until the parse has returned, so the view passed to the
    // parser stays valid throughout.
    return ParseForm(ReadFileBytes(Path, Limits.MaxFileBytes), Path, Limits);
}

std::vector<std::uint8_t> FormTreeToBytes(const TFormObject& Tree, TFormEncoding Encoding) {
    if (Encoding == TFormEncoding::Binary)
        return FormTreeToBinary(Tree);
    std::string Text = FormTreeToText(Tree);
    return {Text.begin(), Text.end()};
}

std::vector<std::uint8_t> ObjectTextToBinary(std::string_view Text, const std::string& FileName) {
    // Calls the text parser directly, without detection, so binary input is parsed as text here;
    // ConvertForm is the call that accepts either encoding.
    return FormTreeToBinary(ParseFormText(Text, FileName));
}

std::string ObjectBinaryToText(std::span<const std::uint8_t> Bytes, const std::string& FileName) {
    return FormTreeToText(ParseFormBinary(Bytes, FileName));
}

std::vector<std::uint8_t> ConvertForm(std::span<const std::uint8_t> Bytes, TFormEncoding To,
                                      const std::string& FileName) {
    return FormTreeToBytes(ParseForm(Bytes, FileName), To);
}

void ConvertFormFile(const std::string& InPath, const std::string& OutPath, TFormEncoding To) {
    // Everything is read and converted before the output is opened, so a failed conversion
    // leaves the output as it was (which may be the input itself).
    std::vector<std::uint8_t> Out = ConvertForm(ReadFileBytes(InPath), To, InPath);
    WriteFileBytes(OutPath, Out);
}

namespace {

TComponent* ReadFormFileOwnedBy(const std::string& Path, TComponent* Owner,
                                TFormReadOptions Options) {
    // Options is taken by value so that the name can be filled in here. A name the caller gave is
    // kept for messages, while the file is still read from Path.
    if (Options.FileName.empty())
        Options.FileName = Path;
    // MaxFileBytes is applied while the file is read, before any parsing starts.
    return ReadComponentTree(ParseForm(ReadFileBytes(Path, Options.Limits.MaxFileBytes),
                                       Options.FileName, Options.Limits),
                             Owner, Options);
}

TComponent* ReadFormFromBytesOwnedBy(std::span<const std::uint8_t> Bytes, TComponent* Owner,
                                     const TFormReadOptions& Options) {
    return ReadComponentTree(ParseForm(Bytes, Options.FileName, Options.Limits), Owner, Options);
}

} // namespace

std::unique_ptr<TComponent> ReadFormFile(const std::string& Path, TFormReadOptions Options) {
    // With no owner passed, nothing else will delete the root, so the unique_ptr takes it. The
    // overload with an Owner returns a plain pointer, since a second owner would delete the root
    // twice.
    return std::unique_ptr<TComponent>(ReadFormFileOwnedBy(Path, nullptr, std::move(Options)));
}

TComponent* ReadFormFile(const std::string& Path, TComponent& Owner, TFormReadOptions Options) {
    return ReadFormFileOwnedBy(Path, &Owner, std::move(Options));
}

std::unique_ptr<TComponent> ReadFormFromString(std::string_view Text,
                                               const TFormReadOptions& Options) {
    // Going through the byte route means that a string holding a binary form is recognised too.
    return ReadFormFromBytes(AsBytes(Text), Options);
}

TComponent* ReadFormFromString(std::string_view Text, TComponent& Owner,
                               const TFormReadOptions& Options) {
    return ReadFormFromBytes(AsBytes(Text), Owner, Options);
}

std::unique_ptr<TComponent> ReadFormFromBytes(std::span<const std::uint8_t> Bytes,
                                              const TFormReadOptions& Options) {
    return std::unique_ptr<TComponent>(ReadFormFromBytesOwnedBy(Bytes, nullptr, Options));
}

TComponent* ReadFormFromBytes(std::span<const std::uint8_t> Bytes, TComponent& Owner,
                              const TFormReadOptions& Options) {
    return ReadFormFromBytesOwnedBy(Bytes, &Owner, Options);
}

void ReadFormFileInto(TComponent& Root, const std::string& Path, TFormReadOptions Options) {
    if (Options.FileName.empty())
        Options.FileName = Path;
    // The whole file is parsed before Root is handed over, so a malformed file raises while Root
    // is still untouched.
    ReadComponentTreeInto(Root,
                          ParseForm(ReadFileBytes(Path, Options.Limits.MaxFileBytes),
                                    Options.FileName, Options.Limits),
                          Options);
}

void ReadFormIntoFromString(TComponent& Root, std::string_view Text,
                            const TFormReadOptions& Options) {
    ReadFormIntoFromBytes(Root, AsBytes(Text), Options);
}

void ReadFormIntoFromBytes(TComponent& Root, std::span<const std::uint8_t> Bytes,
                           const TFormReadOptions& Options) {
    ReadComponentTreeInto(Root, ParseForm(Bytes, Options.FileName, Options.Limits), Options);
}

std::string WriteFormText(TComponent& Root) {
    return FormTreeToText(ComponentToTree(Root));
}

std::vector<std::uint8_t> WriteFormBinary(TComponent& Root) {
    return FormTreeToBinary(ComponentToTree(Root));
}

std::vector<std::uint8_t> WriteForm(TComponent& Root, TFormEncoding Encoding) {
    return FormTreeToBytes(ComponentToTree(Root), Encoding);
}

void WriteFormFile(TComponent& Root, const std::string& Path, TFormEncoding Encoding) {
    // The bytes are complete before the file is opened for writing, so a form that cannot be
    // written leaves the file at Path as it was.
    WriteFileBytes(Path, WriteForm(Root, Encoding));
}

// Does the full conversion in memory and drops the result, so it costs about as much as WriteForm.
// Pass the encoding that will be saved, as the two take different writers.
void CheckFormWritable(TComponent& Root, TFormEncoding Encoding) {
    (void)WriteForm(Root, Encoding);
}

} // namespace Rtl
