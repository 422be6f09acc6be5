/*
 * Converts a form's object tree to and from its binary encoding. ParseFormBinary hands the bytes
 * to a recursive-descent reader whose single cursor moves through objects, properties and values,
 * while running counts of objects and tree bytes are held against the given limits.
 * FormTreeToBinary checks the tree against default limits first, then walks it recursively and
 * appends to one growing buffer. Both directions rely on the same framing: a zero byte closes a
 * list, so whatever would itself start with zero cannot stand inside one. Two helpers convert
 * floating-point values to and from the ten-byte extended layout.
 */
#include <mirage/streaming/BinaryForm.h>

#include <mirage/base/ByteOrder.h>
#include <mirage/base/TokenText.h>
#include <mirage/base/Unicode.h>
#include <mirage/streaming/StreamUtil.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace Rtl {

// Builds the ten bytes from a 64-bit mantissa, a 15-bit exponent biased by 16383 and a sign,
// computed with frexp and ldexp rather than copied from memory, so the result does not depend on
// how the compiler lays out long double. Zero falls through all branches and keeps mantissa and
// exponent 0.
std::array<std::uint8_t, 10> EncodeExtended(long double Value) {
    std::array<std::uint8_t, 10> Out{};
    std::uint64_t Mantissa = 0;
    unsigned Exponent = 0;
    bool Negative = std::signbit(Value);
    long double A = std::fabs(Value);
    if (std::isnan(Value)) {
        Exponent = 0x7FFF;
        // The top bit is the explicit integer bit, and the next one marks the NaN as quiet. The
        // payload of the incoming NaN is not kept.
        Mantissa = 0xC000000000000000ull;
    } else if (std::isinf(Value)) {
        Exponent = 0x7FFF;
        Mantissa = 0x8000000000000000ull;
    } else if (A != 0) {
        int E = 0;
        long double M = std::frexp(A, &E); // A = M * 2^E, M in [0.5, 1)
        // frexp puts M in [0.5, 1) while the format wants 1.x, hence the E - 1. For 1.0, M is 0.5
        // and E is 1, so Biased is 16383 (0x3FFF).
        int Biased = E - 1 + 16383;
        // Exponent 0x7FFF is reserved for infinity and NaN, so a magnitude too large for the
        // format is stored as infinity.
        if (Biased >= 0x7FFF) {
            Exponent = 0x7FFF;
            Mantissa = 0x8000000000000000ull;
        } else if (Biased <= 0) {
            // Denormal: the value in units of 2^-16445, no explicit integer bit.
            Mantissa = static_cast<std::uint64_t>(std::ldexp(A, 16382 + 63));
            Exponent = 0;
        } else {
            // Scaling M by 2^64 gives a number from 2^63 up to below 2^64, so the integer bit
            // comes out set. For 1.0 the mantissa is 0x8000000000000000.
            Mantissa = static_cast<std::uint64_t>(std::ldexp(M, 64));
            Exponent = unsigned(Biased);
        }
    }
    StoreLE32(Out.data(), std::uint32_t(Mantissa));
    StoreLE32(Out.data() + 4, std::uint32_t(Mantissa >> 32));
    // The sign takes bit 15 above the exponent and is added for zero and NaN too, so -0.0
    // survives. For -2.0 the exponent is 0x4000 and the stored word 0xC000.
    StoreLE16(Out.data() + 8, std::uint16_t(Exponent | (Negative ? 0x8000u : 0u)));
    return Out;
}

// Reverses EncodeExtended. Bytes must point to at least ten readable bytes; the reader makes sure
// of that with Need before the call.
long double DecodeExtended(const std::uint8_t* Bytes) {
    std::uint64_t Mantissa = LoadLE(Bytes, 8);
    unsigned SE = LoadLE16(Bytes + 8);
    bool Negative = (SE & 0x8000u) != 0;
    int Exponent = int(SE & 0x7FFFu);
    long double V;
    if (Exponent == 0x7FFF) {
        // The integer bit is masked out, so an infinity is recognised with or without it. Any
        // other bit makes the value a NaN.
        if ((Mantissa & 0x7FFFFFFFFFFFFFFFull) == 0)
            V = std::numeric_limits<long double>::infinity();
        else
            V = std::numeric_limits<long double>::quiet_NaN();
    } else if (Exponent == 0) {
        // Exponent 0 uses the same scale as exponent 1, 2^-16445 per mantissa unit, which matches
        // the denormal branch of EncodeExtended. A zero mantissa gives zero.
        V = std::ldexp(static_cast<long double>(Mantissa), -16382 - 63);
    } else {
        // The mantissa is taken as an integer, so 63 more is subtracted for its fraction bits.
        // Mantissa 0xC000000000000000 with exponent 0x4000 is 1.5 * 2^63 * 2^(1 - 63), which is
        // 3.0.
        V = std::ldexp(static_cast<long double>(Mantissa), Exponent - 16383 - 63);
    }
    return Negative ? -V : V;
}

namespace {

// Reads one form from a borrowed byte span. Every read goes through Need before FPos moves, so
// FPos stays at or below the size of the input. Errors leave as EReadError carrying the offset of
// the item at fault, which is why many methods remember their start in At.
class TBinaryReader {
public:
    TBinaryReader(std::span<const std::uint8_t> Bytes, const std::string& FileName,
                  const TFormLimits& Limits)
        : FBytes(Bytes), FFileName(FileName), FLimits(Limits) {}

    TFormObject ReadRoot() {
        std::size_t Start = 0;
        // A UTF-8 byte-order mark in front of the signature is tolerated.
        if (FBytes.size() >= 3 && FBytes[0] == 0xEF && FBytes[1] == 0xBB && FBytes[2] == 0xBF)
            Start = 3;
        // Offsets in messages and in the tree count from the start of the input, so a skipped
        // byte-order mark is included in them.
        FPos = Start;
        Need(4, "signature");
        if (std::memcmp(FBytes.data() + FPos, FilerSignature.data(), 4) != 0)
            Fail(FPos, "not a binary form file (no TPF0 signature)");
        FPos += 4;
        return ReadObject(1);
    }

private:
    // At is passed in rather than taken from FPos, because the cursor has often moved past the
    // start of the faulty item by the time the fault is known.
    [[noreturn]] void Fail(std::size_t At, const std::string& Msg) const {
        TSourcePos P;
        P.Offset = std::int64_t(At);
        StreamUtil::Fail<EReadError>(FFileName, P, Msg);
    }

    void Need(std::size_t N, const char* What) const {
        // Compares with what is left instead of testing FPos + N, which could wrap for a huge N.
        // The subtraction itself cannot wrap while FPos stays within the input.
        if (FBytes.size() - FPos < N)
            Fail(FPos, std::string("truncated file: ") + What + " needs " + std::to_string(N) +
                           " byte" + (N == 1 ? "" : "s") + ", " +
                           std::to_string(FBytes.size() - FPos) + " left");
    }

    std::uint8_t ReadByte(const char* What) {
        Need(1, What);
        return FBytes[FPos++];
    }

    // Looks at the next byte without consuming it, to tell a list terminator from another element.
    // It fails at the end of the input, so a loop waiting for a terminator cannot run past the
    // data.
    std::uint8_t PeekByte(const char* What) const {
        Need(1, What);
        return FBytes[FPos];
    }

    std::uint64_t ReadLE(std::size_t N, const char* What) {
        Need(N, What);
        std::uint64_t V = LoadLE(FBytes.data() + FPos, N);
        FPos += N;
        return V;
    }

    std::string ReadRaw(std::size_t N, const char* What) {
        Need(N, What);
        std::string S(reinterpret_cast<const char*>(FBytes.data() + FPos), N);
        FPos += N;
        return S;
    }

    // A short string: a length byte and that many bytes (names, identifiers, set elements).
    std::string ReadShortString(const char* What) {
        // One length byte caps the text at 255 bytes, so no check against MaxStringBytes is made
        // here.
        std::size_t N = ReadByte(What);
        std::string S = ReadRaw(N, What);
        // The encoding is not marked in the data, so it is decided by the bytes: valid UTF-8 is
        // kept, the rest is converted from Windows-1252. A lone byte E9 is not UTF-8 and becomes
        // C3 A9.
        return StreamUtil::IsAscii(S)                 ? S
               : IsValidUtf8(S, TLoneSurrogate::Keep) ? S
                                                      : StreamUtil::Cp1252ToUtf8(S);
    }

    void CheckString(std::size_t At, std::size_t N) const {
        if (N > FLimits.MaxStringBytes)
            Fail(At, "string of " + std::to_string(N) + " bytes longer than the limit of " +
                         std::to_string(FLimits.MaxStringBytes));
    }

    void CheckDepth(int Depth) const { CheckDepth(Depth, FPos); }
    void CheckDepth(int Depth, std::size_t At) const {
        if (Depth > FLimits.MaxDepth)
            Fail(At, "nesting deeper than " + std::to_string(FLimits.MaxDepth) + " levels");
    }

    // What the tree holds, counted as it grows (see FormTreeBytes).
    void Charge(std::size_t At, std::size_t N) {
        FTreeBytes += N;
        if (FTreeBytes > FLimits.MaxTreeBytes)
            Fail(At, "the form takes more than " + std::to_string(FLimits.MaxTreeBytes) +
                         " bytes of memory to read (MaxTreeBytes)");
    }

    // Reads an optional flags byte with an optional child position, the class name, the object
    // name, the properties up to a zero byte, then the children up to another zero byte. The root
    // has depth 1 and each level of children adds one, which bounds the recursion.
    TFormObject ReadObject(int Depth) {
        CheckDepth(Depth);
        if (++FObjects > FLimits.MaxObjects)
            Fail(FPos, "more than " + std::to_string(FLimits.MaxObjects) + " objects");
        TFormObject Obj;
        // Taken before the flags byte, so the position marks the start of the whole header.
        Obj.Pos.Offset = std::int64_t(FPos);
        std::uint8_t B = PeekByte("object header");
        // A high nibble of 0xF marks a flags byte; any other value is already the length of the
        // class name and is left for ReadShortString.
        if ((B & 0xF0) == 0xF0) {
            ++FPos;
            Obj.Flags = B & 0x0F;
            if (Obj.Flags & ffChildPos) {
                // Part of the header: no deeper than the object.
                std::size_t At = FPos;
                TFormValue V = ReadValue(Depth);
                if (V.Kind != TFormValueKind::Integer)
                    Fail(At, "child position is not an integer");
                Obj.ChildPos = V.Int;
                // ReadValue has charged for a full value. That charge is taken back here, since
                // the object's own size is charged further down.
                FTreeBytes -= FormValueBytes(V); // held in the object, not as a value
            }
        }
        Obj.ClassName = ReadShortString("class name");
        if (Obj.ClassName.empty())
            Fail(std::size_t(Obj.Pos.Offset), "object without a class name");
        Obj.Name = ReadShortString("object name");
        Charge(std::size_t(Obj.Pos.Offset), FormObjectBytes(Obj));
        StreamUtil::TGrowingList<TFormProperty> Properties;
        // A property starts with the length of its name, so a zero there can serve as the end of
        // the list. In the assignment the right side is evaluated first, so the slot is added
        // after the property has been read in full.
        while (PeekByte("property list") != 0)
            Properties.Add() = ReadProperty(Depth);
        Obj.Properties = Properties.Take();
        ++FPos;
        // A zero here would be an empty class name, which no object may have, so it marks the end
        // of the children.
        while (PeekByte("child list") != 0)
            Obj.Children.push_back(ReadObject(Depth + 1));
        ++FPos;
        return Obj;
    }

    TFormProperty ReadProperty(int Depth) {
        TFormProperty P;
        P.Pos.Offset = std::int64_t(FPos);
        P.Name = ReadShortString("property name");
        // Charged before the value is read; ReadValue charges for the value itself.
        Charge(std::size_t(P.Pos.Offset), FormPropertyBytes(P));
        P.Value = ReadValue(Depth + 1);
        return P;
    }

    // Reads a tag byte and the data it calls for, calling itself for lists and, through
    // ReadProperty, for collections. Depth is checked only where a value can contain others. At
    // keeps the offset of the tag for messages and for the value's position.
    TFormValue ReadValue(int Depth) {
        std::size_t At = FPos;
        auto Tag = static_cast<TValueType>(ReadByte("value"));
        TFormValue V;
        switch (Tag) {
        case TValueType::vaNull:
            V = TFormValue::Null();
            break;
        case TValueType::vaList: {
            CheckDepth(Depth, At);
            StreamUtil::TGrowingList<TFormValue> Items;
            // A zero byte ends the list, although the same byte is the Null tag elsewhere. Null
            // can therefore be the direct value of a property but not an item of a list.
            while (PeekByte("list") != 0)
                Items.Add() = ReadValue(Depth + 1);
            ++FPos;
            V = TFormValue::List(Items.Take());
            break;
        }
        case TValueType::vaInt8:
            // The cast to the signed type of the stored width extends the sign: byte FF becomes
            // -1, not 255. The wider integers below work the same way.
            V = TFormValue::Integer(std::int8_t(ReadLE(1, "integer")));
            break;
        case TValueType::vaInt16:
            V = TFormValue::Integer(std::int16_t(ReadLE(2, "integer")));
            break;
        case TValueType::vaInt32:
            V = TFormValue::Integer(std::int32_t(ReadLE(4, "integer")));
            break;
        case TValueType::vaInt64:
            V = TFormValue::Integer(std::int64_t(ReadLE(8, "integer")));
            break;
        case TValueType::vaExtended:
            Need(10, "extended value");
            V = TFormValue::Extended(DecodeExtended(FBytes.data() + FPos));
            FPos += 10;
            break;
        case TValueType::vaSingle: {
            auto Bits = std::uint32_t(ReadLE(4, "single value"));
            float F;
            // The bits are copied with memcpy because reading them through a pointer of another
            // type is undefined behaviour in C++.
            std::memcpy(&F, &Bits, 4);
            V = TFormValue::Single(F);
            break;
        }
        case TValueType::vaDate: {
            std::uint64_t Bits = ReadLE(8, "date value");
            double D;
            std::memcpy(&D, &Bits, 8);
            V = TFormValue::Date(D);
            break;
        }
        case TValueType::vaCurrency:
            V = TFormValue::Currency(std::int64_t(ReadLE(8, "currency value")));
            break;
        case TValueType::vaString: {
            std::size_t N = ReadByte("string length");
            // Checked before the bytes are copied, and again after conversion because the text may
            // have grown.
            CheckString(At, N);
            V = TFormValue::String(Ansi(ReadRaw(N, "string")));
            CheckString(At, V.Str.size()); // the limit is in UTF-8 bytes, which ANSI may triple
            break;
        }
        case TValueType::vaLString: {
            std::size_t N = std::size_t(ReadLE(4, "string length"));
            CheckString(At, N);
            V = TFormValue::String(Ansi(ReadRaw(N, "string")));
            CheckString(At, V.Str.size());
            break;
        }
        case TValueType::vaUTF8String: {
            std::size_t N = std::size_t(ReadLE(4, "string length"));
            CheckString(At, N);
            V = TFormValue::String(ReadRaw(N, "string"));
            break;
        }
        case TValueType::vaWString: {
            // N counts UTF-16 units, not bytes. A unit yields at least one byte of UTF-8, so a
            // count above the limit can be refused at once without turning away text that would
            // have fitted.
            std::size_t N = std::size_t(ReadLE(4, "string length"));
            CheckString(At, N); // before the units are read; their UTF-8 is checked after
            Need(N * 2, "wide string");
            std::u16string Units(N, u'\0');
            for (std::size_t I = 0; I < N; ++I)
                Units[I] = char16_t(LoadLE16(FBytes.data() + FPos + 2 * I));
            FPos += N * 2;
            V = TFormValue::String(Utf16ToUtf8(Units, TLoneSurrogate::Keep));
            CheckString(At, V.Str.size());
            break;
        }
        case TValueType::vaIdent:
            V = TFormValue::Ident(ReadShortString("identifier"));
            break;
        case TValueType::vaFalse:
            V = TFormValue::Boolean(false);
            break;
        case TValueType::vaTrue:
            V = TFormValue::Boolean(true);
            break;
        case TValueType::vaNil:
            V = TFormValue::Nil();
            break;
        case TValueType::vaBinary: {
            std::size_t N = std::size_t(ReadLE(4, "binary length"));
            // The length comes from the input, so it is held against the limit and the remaining
            // bytes before the vector is allocated.
            if (N > FLimits.MaxBinaryBytes)
                Fail(At, "binary data of " + std::to_string(N) +
                             " bytes longer than the limit of " +
                             std::to_string(FLimits.MaxBinaryBytes));
            Need(N, "binary data");
            V = TFormValue::Binary(std::vector<std::uint8_t>(
                FBytes.begin() + std::ptrdiff_t(FPos), FBytes.begin() + std::ptrdiff_t(FPos + N)));
            FPos += N;
            break;
        }
        case TValueType::vaSet: {
            std::vector<std::string> Elements;
            while (true) {
                // The elements carry no count; an empty string, a single zero byte, ends the set.
                std::string E = ReadShortString("set element");
                if (E.empty())
                    break;
                // Elements are charged one by one, so a long set reaches the limit while it grows.
                // The sum is deducted again at the end of this method.
                Charge(At, sizeof(std::string) + E.size());
                Elements.push_back(std::move(E));
            }
            V = TFormValue::Set(std::move(Elements));
            break;
        }
        case TValueType::vaCollection: {
            CheckDepth(Depth, At);
            std::vector<TFormCollectionItem> Items;
            while (PeekByte("collection") != 0) {
                // An item counts as one level below its collection, and the values of its
                // properties as one level below the item.
                CheckDepth(Depth + 1);
                TFormCollectionItem Item;
                Item.Pos.Offset = std::int64_t(FPos);
                Charge(FPos, FormItemBytes(Item));
                auto Next = static_cast<TValueType>(PeekByte("collection item"));
                // An integer in front of the list is the item's optional index. Without one, Index
                // stays unset, and the writer then leaves it out as well.
                if (Next == TValueType::vaInt8 || Next == TValueType::vaInt16 ||
                    Next == TValueType::vaInt32) {
                    const TFormValue Index = ReadValue(Depth + 1);
                    Item.Index = Index.Int;
                    // Takes back what ReadValue charged, since the number now lives in the item,
                    // which has been charged already.
                    FTreeBytes -= FormValueBytes(Index); // held in the item
                }
                std::size_t ListAt = FPos;
                if (ReadByte("collection item") != std::uint8_t(TValueType::vaList))
                    Fail(ListAt, "collection item does not start with a list");
                while (PeekByte("collection item") != 0)
                    Item.Properties.push_back(ReadProperty(Depth + 1));
                // Steps over the zero that ends this item's properties; the collection has a zero
                // of its own after the last item.
                ++FPos;
                Items.push_back(std::move(Item));
            }
            ++FPos;
            V = TFormValue::Collection(std::move(Items));
            break;
        }
        default:
            Fail(At, "invalid value tag " + std::to_string(unsigned(Tag)));
        }
        V.Pos.Offset = std::int64_t(At);
        // A list's items and a set's elements were counted as they were read.
        std::size_t Elements = 0;
        // Sums the set elements by the same formula as the charge in the loop above, so that they
        // count once. For other kinds Elements is empty and nothing is deducted.
        for (const std::string& E : V.Elements)
            Elements += sizeof(std::string) + E.size();
        Charge(At, FormValueBytes(V) - Elements);
        return V;
    }

    // 8-bit strings: ASCII as is, otherwise Windows-1252 unless the bytes are UTF-8.
    static std::string Ansi(std::string S) {
        // The test for ASCII comes first as a shortcut: such bytes mean the same in both
        // encodings.
        if (StreamUtil::IsAscii(S) || IsValidUtf8(S, TLoneSurrogate::Keep))
            return S;
        return StreamUtil::Cp1252ToUtf8(S);
    }

    // A view of the caller's bytes, which must outlive the reader. Strings and binary data are
    // copied out of it into the tree.
    std::span<const std::uint8_t> FBytes;
    // Held by reference, so the name must live as long as the reader; ParseFormBinary keeps both
    // within one call.
    const std::string& FFileName;
    TFormLimits FLimits;
    std::size_t FPos = 0;
    // Counts objects over the whole tree, not per level.
    std::size_t FObjects = 0;
    std::size_t FTreeBytes = 0;
};

// Appends the encoding to Out. The caller puts the signature there before calling Object. An
// EWriteError can come halfway through, which leaves Out incomplete, so the buffer is of use only
// when Object has returned.
class TBinaryWriter {
public:
    std::vector<std::uint8_t> Out;

    void Byte(std::uint8_t B) { Out.push_back(B); }
    void Tag(TValueType T) { Byte(std::uint8_t(T)); }
    void LE(std::uint64_t V, std::size_t N) { AppendLE(Out, V, N); }
    void Raw(const std::string& S) { Out.insert(Out.end(), S.begin(), S.end()); }

    // The object being written, for messages.
    const TFormObject* Current = nullptr;

    void ShortString(const std::string& S, const char* What) {
        // The length has to fit in one byte. The message names the object when Current is set,
        // since a property or element name alone would be hard to find in a large form.
        if (S.size() > 255)
            throw EWriteError(
                (Current ? "cannot write " +
                               (Current->Name.empty() ? Current->ClassName
                                                      : Current->Name + ": " + Current->ClassName) +
                               ": "
                         : std::string()) +
                std::string(What) + " " + QuoteToken(S, 32) + " is longer than 255 bytes");
        Byte(std::uint8_t(S.size()));
        Raw(S);
    }

    // Picks the narrowest tag that holds V, and the reader extends the sign again. 200 does not
    // fit a signed byte and is written as vaInt16 with bytes C8 00, while -1 is vaInt8 with byte
    // FF.
    void Integer(std::int64_t V) {
        if (V >= -128 && V <= 127) {
            Tag(TValueType::vaInt8);
            LE(std::uint64_t(V), 1);
        } else if (V >= -32768 && V <= 32767) {
            Tag(TValueType::vaInt16);
            LE(std::uint64_t(V), 2);
        } else if (V >= std::numeric_limits<std::int32_t>::min() &&
                   V <= std::numeric_limits<std::int32_t>::max()) {
            Tag(TValueType::vaInt32);
            LE(std::uint64_t(V), 4);
        } else {
            Tag(TValueType::vaInt64);
            LE(std::uint64_t(V), 8);
        }
    }

    // 8-bit tags are used for pure ASCII alone, which reads the same under any guess the reader
    // makes about encoding. Other text goes out as UTF-16, where there is nothing to guess.
    void String(const std::string& S) {
        if (StreamUtil::IsAscii(S)) {
            if (S.size() <= 255) {
                Tag(TValueType::vaString);
                Byte(std::uint8_t(S.size()));
            } else {
                Tag(TValueType::vaLString);
                LE(S.size(), 4);
            }
            Raw(S);
            return;
        }
        std::u16string U = Utf8ToUtf16(S, TLoneSurrogate::Keep);
        Tag(TValueType::vaWString);
        // The count is in UTF-16 units, as the reader expects: "café" is 5 bytes of UTF-8 but is
        // written with count 4 and 8 bytes of data.
        LE(U.size(), 4);
        for (char16_t C : U)
            LE(C, 2);
    }

    // Writes name and value pairs without the closing zero; Object and the collection branch of
    // Value add it themselves.
    void Properties(const std::vector<TFormProperty>& Props) {
        for (const TFormProperty& P : Props) {
            // An empty name would read back as the end of the list.
            if (P.Name.empty())
                throw EWriteError("property without a name");
            ShortString(P.Name, "property name");
            Value(P.Value);
        }
    }

    void Value(const TFormValue& V) {
        switch (V.Kind) {
        case TFormValueKind::Null:
            Tag(TValueType::vaNull);
            break;
        case TFormValueKind::Integer:
            Integer(V.Int);
            break;
        case TFormValueKind::Extended: {
            Tag(TValueType::vaExtended);
            auto E = EncodeExtended(V.Float);
            Out.insert(Out.end(), E.begin(), E.end());
            break;
        }
        case TFormValueKind::Single: {
            Tag(TValueType::vaSingle);
            float F = static_cast<float>(V.Float);
            std::uint32_t Bits;
            std::memcpy(&Bits, &F, 4);
            LE(Bits, 4);
            break;
        }
        case TFormValueKind::Currency:
            Tag(TValueType::vaCurrency);
            LE(std::uint64_t(V.Int), 8);
            break;
        case TFormValueKind::Date: {
            Tag(TValueType::vaDate);
            double D = static_cast<double>(V.Float);
            std::uint64_t Bits;
            std::memcpy(&Bits, &D, 8);
            LE(Bits, 8);
            break;
        }
        case TFormValueKind::String:
            String(V.Str);
            break;
        case TFormValueKind::Ident:
            Tag(TValueType::vaIdent);
            ShortString(V.Str, "identifier");
            break;
        case TFormValueKind::False:
            Tag(TValueType::vaFalse);
            break;
        case TFormValueKind::True:
            Tag(TValueType::vaTrue);
            break;
        case TFormValueKind::Nil:
            Tag(TValueType::vaNil);
            break;
        case TFormValueKind::Set:
            Tag(TValueType::vaSet);
            for (const std::string& E : V.Elements) {
                // An empty element would be written as a zero byte, which the reader takes for the
                // end of the set.
                if (E.empty())
                    throw EWriteError("empty set element");
                ShortString(E, "set element");
            }
            Byte(0);
            break;
        case TFormValueKind::Binary:
            Tag(TValueType::vaBinary);
            LE(V.Bytes.size(), 4);
            Out.insert(Out.end(), V.Bytes.begin(), V.Bytes.end());
            break;
        case TFormValueKind::List:
            Tag(TValueType::vaList);
            for (const TFormValue& Item : V.Items) {
                // The tag of Null is the end of a list.
                if (Item.Kind == TFormValueKind::Null)
                    throw EWriteError("a list item cannot be Null in the binary encoding");
                Value(Item);
            }
            Byte(0);
            break;
        case TFormValueKind::Collection:
            Tag(TValueType::vaCollection);
            for (const TFormCollectionItem& Item : V.CollectionItems) {
                // The index goes in front of the list tag, where the reader looks for it. Its tag
                // is what tells an indexed item from a plain one.
                if (Item.Index)
                    Integer(*Item.Index);
                Tag(TValueType::vaList);
                Properties(Item.Properties);
                // This zero ends the item's properties, the one after the loop ends the
                // collection. An empty collection is the tag and a single zero.
                Byte(0);
            }
            Byte(0);
            break;
        }
    }

    // Mirrors ReadObject: the order of flags, child position, names, properties and children must
    // stay the same in both.
    void Object(const TFormObject& Obj) {
        Current = &Obj;
        // A class name of 240 bytes or more begins with a byte that reads as filer flags: such a
        // name gets a flags byte, empty if need be, in front.
        if (Obj.Flags != 0 || Obj.ClassName.size() >= 0xF0) {
            Byte(std::uint8_t(0xF0 | (Obj.Flags & 0x0F)));
            if (Obj.Flags & ffChildPos)
                Integer(Obj.ChildPos);
        }
        if (Obj.ClassName.empty())
            throw EWriteError("object '" + Obj.Name + "' has no class name");
        ShortString(Obj.ClassName, "class name");
        ShortString(Obj.Name, "object name");
        Properties(Obj.Properties);
        Byte(0);
        // Cleared before the children, which set it to themselves in turn. Nothing written for
        // this object after this point needs its name in a message.
        Current = nullptr;
        for (const TFormObject& Child : Obj.Children)
            Object(Child);
        Byte(0);
    }
};

} // namespace

// Throws EReadError for input that is malformed, cut short or over Limits; no partial tree is
// returned.
TFormObject ParseFormBinary(std::span<const std::uint8_t> Bytes, const std::string& FileName,
                            const TFormLimits& Limits) {
    TBinaryReader Reader(Bytes, FileName, Limits);
    return Reader.ReadRoot();
}

std::vector<std::uint8_t> FormTreeToBinary(const TFormObject& Root) {
    const TFormLimits Limits;
    // Runs before anything is encoded and uses default limits, so the tree is measured against the
    // limits a reader with default settings applies.
    CheckFormTreeLimits(Root, Limits);
    TBinaryWriter W;
    W.Out.assign(FilerSignature.begin(), FilerSignature.end());
    W.Object(Root);
    // The encoded size is known only once the tree has been written, so this limit is checked
    // last.
    if (W.Out.size() > Limits.MaxFileBytes)
        throw EWriteError("cannot write " + Root.Name + ": it takes " +
                          std::to_string(W.Out.size()) +
                          " bytes, more than the reader's limit of " +
                          std::to_string(Limits.MaxFileBytes) + " bytes for a file");
    // Out is a member of a local, which return does not move by itself; without std::move the
    // whole buffer would be copied.
    return std::move(W.Out);
}

} // namespace Rtl
