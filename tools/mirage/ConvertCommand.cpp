// mirage convert IN OUT [--text | --binary]: a form file from one encoding into the other.

#include "Command.h"

#include <mirage/streaming/Streaming.h>

namespace MirageTool {

using namespace Rtl;

// The output encoding is settled before any conversion, and the output file is not touched until
// ConvertForm has returned, so a form that fails to convert leaves an existing OUT as it was.
int RunConvert(const std::vector<std::string>& Raw) {
    TArgs Args(Raw, {}, {"--text", "--binary"});
    if (Args.Positional().size() != 2)
        throw TUsageError("an input and an output file are needed");
    if (Args.Has("--text") && Args.Has("--binary"))
        throw TUsageError("--text and --binary exclude each other");
    const std::string& In = Args.Positional()[0];
    // Stays current through ConvertForm as well: until Writing replaces it, running out of memory
    // there is told as a failure reading IN.
    TStep Step("reading " + In);
    std::vector<std::uint8_t> Bytes = ReadFileBytes(In);
    TFormEncoding To;
    if (Args.Has("--text"))
        To = TFormEncoding::Text;
    else if (Args.Has("--binary"))
        To = TFormEncoding::Binary;
    else
        To = DetectEncoding(Bytes) == TFormEncoding::Text ? TFormEncoding::Binary
                                                          : TFormEncoding::Text;
    // In goes along only as a name, since the bytes are already in memory.
    std::vector<std::uint8_t> Out = ConvertForm(Bytes, To, In);
    TStep Writing("writing " + Args.Positional()[1]);
    WriteFileBytes(Args.Positional()[1], Out);
    return 0;
}

} // namespace MirageTool
