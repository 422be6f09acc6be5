/*
 * Converts between PNG data and rows of 32-bit pixels, using libpng on memory buffers only.
 * Reading loads the file, checks the signature and lets RunDecoder pull bytes through ReadBytes;
 * writing lets RunEncoder push bytes through WriteBytes and saves the finished result. Both
 * runners return false on failure and leave the reason in their job, which the callers turn into
 * an EInvalidGraphic through Fail.
 */
#include <mirage/graphics/Png.h>

#include <mirage/base/Exceptions.h>
#include <mirage/base/FileIO.h>
#include <mirage/graphics/Bitmap.h>

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

// libpng reports errors through a callback that must not return. Ours records the message and
// jumps back to the setjmp in the function that drives libpng. Those functions keep no objects
// with destructors of their own between setjmp and the end of their work with libpng (the
// buffers they fill belong to their callers), so the jump skips nothing that needs cleaning up.
// C++ exceptions never pass through libpng's frames.

namespace Rtl {
namespace {

struct TPngError {
    char Message[256] = {};
};

void OnPngError(png_structp Png, png_const_charp Message) {
    auto* Error = static_cast<TPngError*>(png_get_error_ptr(Png));
    // Only the first message is kept, cut to 255 characters if longer, so a later error cannot
    // hide the original cause.
    if (Error != nullptr && Error->Message[0] == '\0')
        std::snprintf(Error->Message, sizeof Error->Message, "%s", Message ? Message : "error");
    png_longjmp(Png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

[[noreturn]] void Fail(const std::string& Verb, const std::string& Name,
                       const std::string& Problem) {
    throw EInvalidGraphic("Cannot " + Verb + " PNG image \"" + Name + "\": " + Problem);
}

// ----- reading

struct TReadJob {
    // The job is handed to libpng twice: Error as the error pointer and the whole job as the read
    // pointer. It must therefore outlive the run. Results and flags kept here also survive the
    // jump out of libpng.
    TPngError Error;
    const std::uint8_t* Data = nullptr;
    std::size_t Size = 0;
    std::size_t Pos = 0;
    bool Truncated = false;
    bool TooLarge = false;
    png_uint_32 Width = 0;
    png_uint_32 Height = 0;
    std::vector<std::uint32_t>* Pixels = nullptr; // owned by the caller
    std::vector<png_bytep>* Rows = nullptr;       // owned by the caller
};

void ReadBytes(png_structp Png, png_bytep Out, png_size_t Count) {
    auto* Job = static_cast<TReadJob*>(png_get_io_ptr(Png));
    // Pos never passes Size, so the subtraction cannot wrap, whereas Pos + Count might. With Size
    // 100 and Pos 90, a request for 20 bytes exceeds the 10 left; png_error then jumps away and
    // the copy is not reached.
    if (Count > Job->Size - Job->Pos) {
        Job->Truncated = true;
        png_error(Png, "the data ends early");
    }
    std::memcpy(Out, Job->Data + Job->Pos, Count);
    Job->Pos += Count;
}

// Runs libpng over Job's bytes; false when libpng failed (Job.Error says why).
bool RunDecoder(TReadJob& Job) {
    png_structp Png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &Job.Error, OnPngError, OnPngWarning);
    if (Png == nullptr) {
        std::snprintf(Job.Error.Message, sizeof Job.Error.Message, "libpng could not start");
        return false;
    }
    png_infop Info = png_create_info_struct(Png);
    if (Info == nullptr) {
        png_destroy_read_struct(&Png, nullptr, nullptr);
        std::snprintf(Job.Error.Message, sizeof Job.Error.Message, "libpng could not start");
        return false;
    }
    // Errors raised by the libpng calls below land here a second time with a nonzero result. Png
    // and Info were set before setjmp and are not changed until they are destroyed, so their
    // values are still good after the jump.
    if (setjmp(png_jmpbuf(Png))) {
        png_destroy_read_struct(&Png, &Info, nullptr);
        return false;
    }
    png_set_read_fn(Png, &Job, ReadBytes);
    png_read_info(Png, Info);

    Job.Width = png_get_image_width(Png, Info);
    Job.Height = png_get_image_height(Png, Info);
    const int ColorType = png_get_color_type(Png, Info);
    const int Depth = png_get_bit_depth(Png, Info);

    // Whatever the file holds becomes 8-bit B, G, R and a zero X byte.
    if (ColorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(Png);
    if (ColorType == PNG_COLOR_TYPE_GRAY && Depth < 8)
        png_set_expand_gray_1_2_4_to_8(Png);
    // Transparency stored as a tRNS chunk becomes an alpha channel first, and the strip below then
    // drops it along with real alpha. Nothing is blended: a transparent pixel keeps its stored
    // colour.
    if (png_get_valid(Png, Info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(Png);
    if (Depth == 16)
        png_set_strip_16(Png);
    if (ColorType == PNG_COLOR_TYPE_GRAY || ColorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(Png);
    png_set_strip_alpha(Png);
    png_set_bgr(Png);
    png_set_filler(Png, 0, PNG_FILLER_AFTER);
    png_set_interlace_handling(Png);
    // Brings Info up to date with the conversions requested above; the row size checked next would
    // otherwise describe the file's own layout.
    png_read_update_info(Png, Info);

    // The rows will point into a packed array of 32-bit pixels, so a row 10 pixels wide must take
    // exactly 40 bytes; a longer one would run into its neighbour.
    if (png_get_rowbytes(Png, Info) != png_size_t(Job.Width) * 4) {
        std::snprintf(Job.Error.Message, sizeof Job.Error.Message,
                      "unexpected row layout after conversion");
        png_destroy_read_struct(&Png, &Info, nullptr);
        return false;
    }
    // Multiplied in 64 bits: 40000 x 40000 pixels need 6400000000 bytes, which 32 bits cannot
    // hold. The check comes before the allocation, so a small file claiming huge dimensions does
    // not claim the memory too.
    const unsigned long long Bytes = (unsigned long long)Job.Width * Job.Height * 4;
    if (Job.Width > 0x7FFFFFFFu || Job.Height > 0x7FFFFFFFu || Bytes > GetBitmapLimit()) {
        Job.TooLarge = true;
        png_destroy_read_struct(&Png, &Info, nullptr);
        return false;
    }
    bool Allocated = true;
    // The exception becomes a flag so that Png and Info are still destroyed before the function
    // returns.
    try {
        Job.Pixels->assign(std::size_t(Job.Width) * Job.Height, 0);
        Job.Rows->resize(Job.Height);
    } catch (const std::bad_alloc&) {
        Allocated = false;
    }
    if (!Allocated) {
        Job.TooLarge = true;
        png_destroy_read_struct(&Png, &Info, nullptr);
        return false;
    }
    // Row Y starts Y * Width pixels into the block: at width 3, row 2 starts at pixel 6. The
    // vector must not be resized while libpng uses these pointers.
    for (png_uint_32 Y = 0; Y < Job.Height; ++Y)
        (*Job.Rows)[Y] =
            reinterpret_cast<png_bytep>(Job.Pixels->data() + std::size_t(Y) * Job.Width);
    png_read_image(Png, Job.Rows->data());
    // Reads on to the closing chunk, so data cut off after the last pixel row still counts as
    // truncated.
    png_read_end(Png, nullptr);
    png_destroy_read_struct(&Png, &Info, nullptr);
    return true;
}

// ----- writing

struct TWriteJob {
    // Like TReadJob, this is both the error and the I/O context, and it must outlive the run.
    TPngError Error;
    const TSurface* Surface = nullptr;
    std::vector<std::uint8_t>* Out = nullptr; // owned by the caller
    std::vector<png_bytep>* Rows = nullptr;   // owned by the caller, one per row, filled
};

void WriteBytes(png_structp Png, png_bytep Data, png_size_t Count) {
    auto* Job = static_cast<TWriteJob*>(png_get_io_ptr(Png));
    bool Stored = true;
    try {
        Job->Out->insert(Job->Out->end(), Data, Data + Count);
    } catch (const std::bad_alloc&) {
        Stored = false;
    }
    // Raised outside the catch block, because the jump would otherwise leave the handler without
    // ending it properly.
    if (!Stored)
        png_error(Png, "out of memory");
}

// The output is a vector in memory, so nothing waits to be flushed.
void FlushBytes(png_structp) {}

bool RunEncoder(TWriteJob& Job) {
    png_structp Png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &Job.Error, OnPngError, OnPngWarning);
    if (Png == nullptr) {
        std::snprintf(Job.Error.Message, sizeof Job.Error.Message, "libpng could not start");
        return false;
    }
    png_infop Info = png_create_info_struct(Png);
    if (Info == nullptr) {
        png_destroy_write_struct(&Png, nullptr);
        std::snprintf(Job.Error.Message, sizeof Job.Error.Message, "libpng could not start");
        return false;
    }
    if (setjmp(png_jmpbuf(Png))) {
        png_destroy_write_struct(&Png, &Info);
        return false;
    }
    png_set_write_fn(Png, &Job, WriteBytes, FlushBytes);
    png_set_IHDR(Png, Info, png_uint_32(Job.Surface->Width), png_uint_32(Job.Surface->Height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(Png, Info);
    // Rows are B, G, R, X in memory: swap to RGB order and skip the X byte.
    png_set_bgr(Png);
    png_set_filler(Png, 0, PNG_FILLER_AFTER);
    png_write_image(Png, Job.Rows->data());
    png_write_end(Png, nullptr);
    png_destroy_write_struct(&Png, &Info);
    return true;
}

std::vector<std::uint8_t> Encode(const TSurface& Surface, const std::string& Name) {
    if (Surface.IsEmpty())
        Fail("write", Name,
             "an image of " + std::to_string(Surface.Width) + " x " +
                 std::to_string(Surface.Height) + " pixels has no pixels to write");
    std::vector<std::uint8_t> Out;
    // Each row's address is asked of the surface, so nothing here depends on how its rows are
    // spaced. The pointers are borrowed and the surface must stay in place until RunEncoder
    // returns.
    std::vector<png_bytep> Rows(std::size_t(Surface.Height));
    for (int Y = 0; Y < Surface.Height; ++Y)
        Rows[std::size_t(Y)] = reinterpret_cast<png_bytep>(Surface.Row(Y));
    TWriteJob Job;
    Job.Surface = &Surface;
    Job.Out = &Out;
    Job.Rows = &Rows;
    if (!RunEncoder(Job))
        Fail("write", Name, Job.Error.Message);
    return Out;
}

} // namespace

std::vector<std::uint8_t> EncodePng(const TSurface& Surface) {
    return Encode(Surface, "<memory>");
}

void WritePng(const std::string& FileName, const TSurface& Surface) {
    // Encoded whole before the file is touched: a picture that cannot be encoded leaves the old
    // file, and one that cannot be written leaves it too (TAtomicFile).
    std::vector<std::uint8_t> Bytes = Encode(Surface, FileName);
    // Only a write failure is reworded as an EInvalidGraphic naming the file; other exceptions
    // pass through unchanged.
    try {
        WriteFileAtomic(FileName, Bytes);
    } catch (const EWriteError& E) {
        Fail("write", FileName, E.what());
    }
}

TPngImage DecodePng(const std::uint8_t* Data, std::size_t Size, const std::string& Name) {
    if (Data == nullptr || Size < 8 || png_sig_cmp(Data, 0, 8) != 0) {
        // Fewer than 8 bytes that match the start of the signature are reported as cut short: 5
        // matching bytes give "the data ends early (5 bytes)", while 5 others, or none, give "not
        // a PNG file".
        if (Size > 0 && Size < 8 && Data != nullptr && png_sig_cmp(Data, 0, Size) == 0)
            Fail("read", Name, "the data ends early (" + std::to_string(Size) + " bytes)");
        Fail("read", Name, "not a PNG file");
    }
    TPngImage Image;
    std::vector<png_bytep> Rows;
    TReadJob Job;
    Job.Data = Data;
    Job.Size = Size;
    Job.Pixels = &Image.Pixels;
    Job.Rows = &Rows;
    if (!RunDecoder(Job)) {
        // Tested before the general message, since ReadBytes also leaves an error text when the
        // data runs out and this wording adds the size.
        if (Job.Truncated)
            Fail("read", Name,
                 "the data ends early (" + std::to_string(Size) + " bytes, truncated file)");
        if (Job.TooLarge)
            Fail("read", Name,
                 "an image of " + std::to_string(Job.Width) + " x " + std::to_string(Job.Height) +
                     " pixels is larger than the bitmap limit of " +
                     std::to_string(GetBitmapLimit()) + " bytes");
        Fail("read", Name, Job.Error.Message[0] ? Job.Error.Message : "libpng failed");
    }
    // Both fit an int, as RunDecoder refuses dimensions above 0x7FFFFFFF.
    Image.Width = int(Job.Width);
    Image.Height = int(Job.Height);
    return Image;
}

TPngImage ReadPng(const std::string& FileName, std::size_t MaxBytes) {
    std::vector<std::uint8_t> Bytes;
    try {
        Bytes = ReadFileBounded(FileName, MaxBytes);
    } catch (const EReadError& E) {
        Fail("read", FileName, E.what());
    }
    return DecodePng(Bytes.data(), Bytes.size(), FileName);
}

} // namespace Rtl
