/*
 * Turns form text into a TFormObject tree and such a tree back into text. On the way in,
 * ParseFormText settles the encoding and TTextReader descends recursively through objects,
 * properties and values, looking at one token at a time from FParser and counting objects, depth
 * and bytes against the limits as it goes. On the way out, WriteObject, WriteProperties and
 * WriteValue call one another and append to a single string, raising EWriteError for names and
 * numbers that would not read back. The two halves have to agree: syntax added to the writer needs
 * its counterpart in the reader.
 */
#include <mirage/streaming/TextForm.h>

#include <mirage/base/ByteOrder.h>
#include <mirage/base/TypInfo.h>
#include <mirage/base/Unicode.h>
#include <mirage/streaming/Parser.h>
#include <mirage/streaming/StreamUtil.h>

#include <charconv>
#include <cmath>
#include <ostream>

namespace Rtl {

std::string DecodeFormText(std::string_view Bytes) {
    // Plain char may be signed, and then a byte such as 0xEF would compare as a negative number
    // and no mark would match.
    auto Byte = [&](std::size_t I) { return static_cast<unsigned char>(Bytes[I]); };
    if (Bytes.size() >= 3 && Byte(0) == 0xEF && Byte(1) == 0xBB && Byte(2) == 0xBF)
        return std::string(Bytes.substr(3));
    if (Bytes.size() >= 2 &&
        ((Byte(0) == 0xFF && Byte(1) == 0xFE) || (Byte(0) == 0xFE && Byte(1) == 0xFF))) {
        bool Little = Byte(0) == 0xFF;
        const auto* Data = reinterpret_cast<const std::uint8_t*>(Bytes.data());
        std::u16string Units;
        // Starts behind the two mark bytes. An odd byte at the end makes no unit and is dropped:
        // of 5 bytes, 2 and 3 form a unit and 4 is left out.
        for (std::size_t I = 2; I + 1 < Bytes.size(); I += 2)
            Units.push_back(char16_t(Little ? LoadLE16(Data + I) : LoadBE16(Data + I)));
        return Utf16ToUtf8(Units, TLoneSurrogate::Keep);
    }
    if (IsValidUtf8(Bytes, TLoneSurrogate::Keep))
        return std::string(Bytes);
    return StreamUtil::Cp1252ToUtf8(Bytes);
}

namespace {

// Recursive-descent reader for one text. A Read method starts with the parser on the first token
// of its construct and leaves it on the token after the last one. The checks rely on
// FParser.Expected and FParser.Error raising instead of returning. The counters are not reset, so
// a reader serves for one text.
class TTextReader {
public:
    // FParser is declared before FLimits and so is built first; it has to be given the parameter
    // Limits, as FLimits is not yet set at that point.
    TTextReader(std::string_view Text, const std::string& FileName, const TFormLimits& Limits)
        : FParser(Text, FileName, Limits), FLimits(Limits) {}

    TFormObject ReadRoot() {
        // The root counts as level 1, so MaxDepth is the number of levels allowed, the root
        // included.
        TFormObject Root = ReadObject(1);
        if (FParser.Token().Kind != TTokenKind::EndOfFile)
            FParser.Expected("end of file");
        return Root;
    }

    // The text as nothing but one string value.
    std::string ReadWholeString() {
        if (FParser.Token().Kind != TTokenKind::String)
            FParser.Expected("a string");
        std::string S = ReadString();
        if (FParser.Token().Kind != TTokenKind::EndOfFile)
            FParser.Expected("end of the string");
        return S;
    }

private:
    bool AtObjectKeyword() const {
        return FParser.IsKeyword("object") || FParser.IsKeyword("inherited") ||
               FParser.IsKeyword("inline");
    }

    // Bounds the recursion, so deeply nested input ends in a parse error and not in an exhausted
    // stack. Objects, lists, collections and their items count as levels: a list in a property of
    // the root is at 2, a list within that list at 3. Plain values are passed a depth but do not
    // check it.
    void CheckDepth(int Depth) {
        if (Depth > FLimits.MaxDepth)
            FParser.Error("nesting deeper than " + std::to_string(FLimits.MaxDepth) + " levels");
    }

    // What the tree holds, counted as it grows (see FormTreeBytes).
    void Charge(std::size_t N) {
        // The sum only grows, and a total of exactly MaxTreeBytes still passes. Callers charge for
        // a part once and leave its nested parts to charge for themselves.
        FTreeBytes += N;
        if (FTreeBytes > FLimits.MaxTreeBytes)
            FParser.Error("the form takes more than " + std::to_string(FLimits.MaxTreeBytes) +
                          " bytes of memory to read (MaxTreeBytes)");
    }

    // Reads from the opening keyword through the matching 'end': header, then properties, then
    // child objects, in that fixed order.
    TFormObject ReadObject(int Depth) {
        CheckDepth(Depth);
        TFormObject Obj;
        Obj.Pos = FParser.Token().Pos;
        if (FParser.IsKeyword("inherited"))
            Obj.Flags |= ffInherited;
        else if (FParser.IsKeyword("inline"))
            Obj.Flags |= ffInline;
        else if (!FParser.IsKeyword("object"))
            FParser.Expected("'object'");
        // Counts over the whole tree, not per parent; object number MaxObjects + 1 is the first to
        // fail.
        if (++FObjects > FLimits.MaxObjects)
            FParser.Error("more than " + std::to_string(FLimits.MaxObjects) + " objects");
        FParser.Next();
        // Whether this word is the name or the class shows only at the next token: "object Form1:
        // TForm1" gives both, while "object TForm1" leaves Name empty.
        std::string First = FParser.ExpectIdent("an object name or class name");
        if (FParser.IsSymbol(':')) {
            FParser.Next();
            Obj.Name = std::move(First);
            Obj.ClassName = FParser.ExpectIdent("a class name");
        } else {
            Obj.ClassName = std::move(First);
        }
        // Charged when the names are known but Properties and Children are still empty, as those
        // are charged where they are read.
        Charge(FormObjectBytes(Obj));
        if (FParser.IsSymbol('[')) {
            FParser.Next();
            if (FParser.Token().Kind != TTokenKind::Integer)
                FParser.Expected("a child position");
            Obj.ChildPos = FParser.Token().Int;
            Obj.Flags |= ffChildPos;
            FParser.Next();
            FParser.ExpectSymbol(']');
        }
        StreamUtil::TGrowingList<TFormProperty> Properties;
        // Keywords arrive as ordinary identifiers, so they have to be ruled out here, or "object"
        // and "end" would be read as property names.
        while (FParser.Token().Kind == TTokenKind::Ident && !AtObjectKeyword() &&
               !FParser.IsKeyword("end"))
            ReadPropertyInto(Properties.Add(), Depth);
        Obj.Properties = Properties.Take();
        while (AtObjectKeyword())
            Obj.Children.push_back(ReadObject(Depth + 1));
        if (!FParser.IsKeyword("end")) {
            // The property loop takes identifiers up to a keyword, so another identifier can stand
            // here only after a child object. That is why the message can point out the order.
            if (FParser.Token().Kind == TTokenKind::Ident)
                FParser.Error("expected 'end', found identifier '" +
                              std::string(FParser.Token().Text) +
                              "' (properties come before the child objects)");
            FParser.Expected("'end'");
        }
        FParser.Next();
        return Obj;
    }

    // A property into a property made in its place, so that its value is not moved on its way.
    void ReadPropertyInto(TFormProperty& P, int Depth) {
        P.Pos = FParser.Token().Pos;
        P.Name = FParser.ExpectIdent("a property name");
        // A dotted name such as Font.Style comes as three tokens and is stored as one name with
        // the dots in it.
        while (FParser.IsSymbol('.')) {
            FParser.Next();
            P.Name += '.';
            P.Name += FParser.ExpectIdent("a property name after '.'");
        }
        FParser.ExpectSymbol('=');
        // P.Value is still empty here; ReadValueInto charges for it once it is read.
        Charge(FormPropertyBytes(P));
        ReadValueInto(P.Value, Depth + 1);
    }

    // The string at the current token and the pieces joined to it by '+'.
    std::string ReadString() {
        std::string S = FParser.TakeString();
        FParser.Next();
        while (FParser.IsSymbol('+')) {
            FParser.Next();
            if (FParser.Token().Kind != TTokenKind::String)
                FParser.Expected("a string after '+'");
            // The length is checked after each joined piece, so a long chain of '+' stops soon
            // after it passes the limit instead of being collected whole.
            S += FParser.Token().Str;
            if (S.size() > FLimits.MaxStringBytes)
                FParser.Error("string longer than " + std::to_string(FLimits.MaxStringBytes) +
                              " bytes");
            FParser.Next();
        }
        return S;
    }

    TFormValue ReadValue(int Depth) {
        TFormValue V;
        ReadValueInto(V, Depth);
        return V;
    }

    // The value at the current token into V, which is as a TFormValue is made: filled in place,
    // so a property's value is not moved from one TFormValue to another on its way.
    void ReadValueInto(TFormValue& V, int Depth) {
        const TToken& T = FParser.Token();
        // Kept now because the parser will have moved on by the time V.Pos is set. For the same
        // reason the cases below take what they need from T before they call FParser.Next().
        TSourcePos Pos = T.Pos;
        switch (T.Kind) {
        case TTokenKind::Integer:
            V.Kind = TFormValueKind::Integer;
            V.Int = T.Int;
            // Remembers how many digits were written so that the writer can restore leading zeros:
            // "$00FF" has five characters, hence 4 digits. A value that came out negative gets no
            // count and is written in decimal.
            if (!T.Text.empty() && T.Text[0] == '$' && T.Int >= 0)
                V.HexDigits = std::uint8_t(T.Text.size() - 1);
            FParser.Next();
            break;
        case TTokenKind::Float:
            switch (T.FloatSuffix) {
            case 's':
                V.Kind = TFormValueKind::Single;
                // Narrowed to float first, so that V.Float holds exactly a single-precision value
                // and FloatText can later find its short text.
                V.Float = static_cast<float>(T.Float);
                break;
            case 'c':
                V.Kind = TFormValueKind::Currency;
                // Currency stays an integer, in the ten-thousandths that CurrencyText writes, and
                // so takes no rounding from a floating-point type.
                V.Int = T.Int;
                break;
            case 'd':
                V.Kind = TFormValueKind::Date;
                V.Float = static_cast<double>(T.Float);
                break;
            default:
                V.Kind = TFormValueKind::Extended;
                V.Float = T.Float;
                break;
            }
            FParser.Next();
            break;
        case TTokenKind::String:
            V.Kind = TFormValueKind::String;
            V.Str = ReadString();
            break;
        case TTokenKind::Binary:
            V.Kind = TFormValueKind::Binary;
            V.Bytes = FParser.TakeBytes();
            FParser.Next();
            break;
        case TTokenKind::Ident: {
            // Copied before FParser.Next(), since the text of the token is needed after the parser
            // has left it.
            std::string S(T.Text);
            FParser.Next();
            while (FParser.IsSymbol('.')) {
                FParser.Next();
                S += '.';
                S += FParser.ExpectIdent("an identifier after '.'");
            }
            // Compared after the dotted parts are joined and without regard to case: "true" is the
            // constant, while "True.X" stays an identifier.
            if (SameText(S, "False")) {
                V.Kind = TFormValueKind::False;
            } else if (SameText(S, "True")) {
                V.Kind = TFormValueKind::True;
            } else if (SameText(S, "nil")) {
                V.Kind = TFormValueKind::Nil;
            } else if (SameText(S, "Null")) {
                V.Kind = TFormValueKind::Null;
            } else {
                V.Kind = TFormValueKind::Ident;
                V.Str = std::move(S);
            }
            break;
        }
        case TTokenKind::Symbol:
            if (T.Symbol == '[') {
                V = ReadSet();
            } else if (T.Symbol == '(') {
                V = ReadList(Depth);
            } else if (T.Symbol == '<') {
                V = ReadCollection(Depth);
            } else {
                FParser.Expected("a value");
            }
            break;
        case TTokenKind::EndOfFile:
            FParser.Expected("a value");
        }
        // Set last, because the set, list and collection cases assign a whole new TFormValue to V
        // and would wipe out a position stored earlier.
        V.Pos = Pos;
        // A list's items and a set's elements were counted as they were read.
        std::size_t Elements = 0;
        for (const std::string& E : V.Elements)
            Elements += sizeof(std::string) + E.size();
        // ReadSet has already charged the size of a std::string plus the length for each element.
        // The same sum is taken off here, so the two formulas have to be changed together or a set
        // is counted wrongly.
        Charge(FormValueBytes(V) - Elements);
    }

    // Reads elements up to ']'. "[]" gives an empty set, but a comma has to be followed by another
    // element, so "[a,]" is an error.
    TFormValue ReadSet() {
        FParser.Next(); // '['
        std::vector<std::string> Elements;
        if (!FParser.IsSymbol(']')) {
            while (true) {
                const TToken& T = FParser.Token();
                if (T.Kind == TTokenKind::Ident || T.Kind == TTokenKind::Integer) {
                    // The text is kept as it was written, for numbers too, so an element is a
                    // string whether it was an identifier or an integer.
                    Elements.emplace_back(T.Text);
                    Charge(sizeof(std::string) + T.Text.size());
                } else
                    FParser.Expected("a set element");
                FParser.Next();
                if (FParser.IsSymbol(']'))
                    break;
                if (!FParser.IsSymbol(','))
                    FParser.Expected("',' or ']'");
                FParser.Next();
            }
        }
        FParser.Next(); // ']'
        return TFormValue::Set(std::move(Elements));
    }

    // Items follow one another without a separator, as in (1 2 'x'), so whatever is not ')' is
    // read as the next value.
    TFormValue ReadList(int Depth) {
        CheckDepth(Depth);
        FParser.Next(); // '('
        StreamUtil::TGrowingList<TFormValue> Items;
        while (!FParser.IsSymbol(')')) {
            // Checked here so that an unclosed list is reported as lacking ')' and not as lacking
            // a value.
            if (FParser.Token().Kind == TTokenKind::EndOfFile)
                FParser.Expected("')'");
            ReadValueInto(Items.Add(), Depth + 1);
        }
        FParser.Next(); // ')'
        return TFormValue::List(Items.Take());
    }

    // Reads "item ... end" blocks up to '>'. An item may carry an index in brackets and holds
    // properties but no child objects.
    TFormValue ReadCollection(int Depth) {
        CheckDepth(Depth);
        FParser.Next(); // '<'
        std::vector<TFormCollectionItem> Items;
        while (!FParser.IsSymbol('>')) {
            if (!FParser.IsKeyword("item"))
                FParser.Expected("'item' or '>'");
            // An item is a level of its own between the collection and its values: with the
            // collection at 2, the item is at 3 and a list in one of its properties at 4.
            CheckDepth(Depth + 1);
            TFormCollectionItem Item;
            Item.Pos = FParser.Token().Pos;
            Charge(FormItemBytes(Item));
            FParser.Next();
            if (FParser.IsSymbol('[')) {
                FParser.Next();
                if (FParser.Token().Kind != TTokenKind::Integer)
                    FParser.Expected("an item index");
                // Index stays unset when no brackets are given, which the writer keeps distinct
                // from an index of 0.
                Item.Index = FParser.Token().Int;
                FParser.Next();
                FParser.ExpectSymbol(']');
            }
            // Unlike in ReadObject, 'end' is the one keyword that stops the loop, as no objects
            // can follow within an item.
            while (FParser.Token().Kind == TTokenKind::Ident && !FParser.IsKeyword("end"))
                ReadPropertyInto(Item.Properties.emplace_back(), Depth + 1);
            if (!FParser.IsKeyword("end"))
                FParser.Expected("'end'");
            FParser.Next();
            Items.push_back(std::move(Item));
        }
        FParser.Next(); // '>'
        return TFormValue::Collection(std::move(Items));
    }

    TFormParser FParser;
    TFormLimits FLimits;
    // Objects begun so far in the whole tree, held against MaxObjects.
    std::size_t FObjects = 0;
    // Running total of Charge, held against MaxTreeBytes.
    std::size_t FTreeBytes = 0;
};

// Writing.

std::string Indent(int Level) {
    // Level must not be negative: the cast to an unsigned type would turn -1 into an enormous
    // length.
    return std::string(std::size_t(Level) * 2, ' ');
}

// Names and identifiers must read back as what they are; a binary file can hold ones that text
// cannot (spaces, punctuation).
bool IsDottedIdent(std::string_view S) {
    std::size_t Start = 0;
    while (true) {
        std::size_t Dot = S.find('.', Start);
        // When no dot is left, Dot - Start is a huge count that substr cuts to the rest of S.
        // After a trailing dot Start equals the size, for which substr gives an empty part instead
        // of throwing.
        if (!IsValidIdent(S.substr(Start, Dot - Start)))
            return false;
        if (Dot == std::string_view::npos)
            return true;
        Start = Dot + 1;
    }
}

void CheckName(std::string_view S, const char* What) {
    if (!IsDottedIdent(S))
        throw EWriteError(std::string(What) + " '" + std::string(S) +
                          "' cannot be written as text: it is not an identifier");
}

// Object names, class names and set elements are single identifiers in text: a dot there does
// not read back.
void CheckPlainName(std::string_view S, const char* What) {
    if (!IsValidIdent(S))
        throw EWriteError(std::string(What) + " '" + std::string(S) +
                          "' cannot be written as text: it is not an identifier");
}

// Shortest text that reads back as the same value, always with a '.' so it stays a float:
// "1.5", "2.0", "1.0E-5".
template <class F> std::string FloatText(F V) {
    // The shortest digits depend on the type F: 0.1 held as a float gives "0.1" as a float but a
    // long row of digits as a double. Callers therefore cast to the type the value will be read
    // back as. 64 characters are enough because to_chars without a format picks the shorter of
    // fixed and scientific notation.
    char Buf[64];
    auto R = std::to_chars(Buf, Buf + sizeof Buf, V);
    std::string S(Buf, R.ptr);
    // "inf" and "nan" would read back as identifiers, "-inf" not at all.
    if (!std::isfinite(V))
        throw EWriteError("the number " + S + " cannot be written as text: it is not finite");
    std::string Exp;
    std::size_t E = S.find_first_of("eE");
    if (E != std::string::npos) {
        // Going through an int drops the plus sign and the padding zero that to_chars writes.
        // "1e-05" becomes Exp "E-5" and S "1"; ".0" is then added before the exponent goes back
        // on, giving "1.0E-5".
        int X = std::stoi(S.substr(E + 1));
        Exp = "E" + std::to_string(X);
        S.erase(E);
    }
    if (S.find('.') == std::string::npos)
        S += ".0";
    return S + Exp;
}

// Units are ten-thousandths. -10500 gives IntPart 1 and Frac 500, written "-1.05"; 20000 gives
// "2.0", as one decimal is kept. The sign is held apart because -5000 has an IntPart of 0 and
// would otherwise lose it.
std::string CurrencyText(std::int64_t Units) {
    bool Neg = Units < 0;
    // Negating the smallest 64-bit value would overflow, so 1 is added before the negation and
    // again after it, in 128 bits.
    unsigned __int128 U = Neg ? (unsigned __int128)(-(Units + 1)) + 1 : (unsigned __int128)Units;
    std::uint64_t IntPart = std::uint64_t(U / 10000);
    unsigned Frac = unsigned(U % 10000);
    // Adding 10000 and cutting off the leading 1 keeps the zeros in front: 500 becomes "10500",
    // then "0500", and the loop below trims it to "05".
    std::string F = std::to_string(Frac + 10000).substr(1);
    while (F.size() > 1 && F.back() == '0')
        F.pop_back();
    return (Neg ? "-" : "") + std::to_string(IntPart) + "." + F;
}

// Writes runs of printable ASCII in quotes and other units as #nnn, directly one after another;
// '+' appears only at a line break. Lines are measured in UTF-16 units of the value, not in
// characters put out. With 70 letters the text starts on a new line, breaks after 64 and ends with
// the remaining 6.
void WriteString(std::string& Out, const std::string& S, int Level) {
    constexpr std::size_t LineLength = 64;
    // Codes are UTF-16 units, so a character above U+FFFF takes two of them: U+1F600 is written
    // #55357#56832.
    std::u16string U = Utf8ToUtf16(S, TLoneSurrogate::Keep);
    std::size_t L = U.size();
    if (L == 0) {
        // The loop below writes nothing for an empty string, which would leave the property
        // without a value.
        Out += "''";
        return;
    }
    // The quote is left out, so it is written as #39 and a quoted run needs no doubled quotes.
    auto Printable = [](char16_t C) { return C >= 0x20 && C < 0x7F && C != '\''; };
    if (L > LineLength)
        Out += "\n" + Indent(Level + 1);
    std::size_t I = 0;
    std::size_t K = 0; // where the current line's part began
    while (I < L) {
        bool Break = false;
        if (Printable(U[I])) {
            std::size_t J = I;
            // The first unit is known to be printable, and I - K is below LineLength here because
            // a break sets K to I, so a run takes at least one unit.
            do {
                ++I;
            } while (I < L && Printable(U[I]) && I - K < LineLength);
            if (I - K >= LineLength)
                Break = true;
            Out += '\'';
            for (std::size_t N = J; N < I; ++N)
                Out += char(U[N]);
            Out += '\'';
        } else {
            Out += '#';
            Out += std::to_string(unsigned(U[I]));
            ++I;
            if (I - K >= LineLength)
                Break = true;
        }
        // No '+' after the last unit: the reader would demand another string behind it. A string
        // of exactly 64 units therefore stays on one line.
        if (Break && I < L) {
            Out += " +\n" + Indent(Level + 1);
            K = I;
        }
    }
}

// Declared ahead because WriteProperties and WriteValue call each other: a collection holds items,
// and items hold properties.
void WriteValue(std::string& Out, const TFormValue& V, int Level);

// A property name that begins with a word the reader takes for the start or end of an object.
bool IsKeywordName(std::string_view Name) {
    // Only the first part matters, since the reader looks for keywords where a property begins:
    // "End.Style" is refused, "Font.End" is not.
    const std::string_view First = Name.substr(0, Name.find('.'));
    for (std::string_view Word : {"object", "inherited", "inline", "end"})
        if (SameText(First, Word))
            return true;
    return false;
}

void WriteProperties(std::string& Out, const std::vector<TFormProperty>& Props, int Level) {
    for (const TFormProperty& P : Props) {
        CheckName(P.Name, "property name");
        if (IsKeywordName(P.Name))
            throw EWriteError("property name '" + P.Name +
                              "' cannot be written as text: it begins with a keyword");
        Out += Indent(Level) + P.Name + " = ";
        // The value gets the level of its property and puts its own continuation lines one level
        // deeper.
        WriteValue(Out, P.Value, Level);
        Out += '\n';
    }
}

void WriteValue(std::string& Out, const TFormValue& V, int Level) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    switch (V.Kind) {
    case TFormValueKind::Null:
        Out += "Null";
        break;
    case TFormValueKind::Integer:
        // HexDigits is a minimum width: 255 with 4 digits gives "$00FF", and a value that needs
        // more digits is written in full. For 0 the loop yields nothing and the padding supplies
        // the zeros.
        if (V.HexDigits && V.Int >= 0) {
            std::string Digits;
            for (auto U = static_cast<std::uint64_t>(V.Int); U; U >>= 4)
                Digits.insert(Digits.begin(), Hex[U & 15]);
            if (Digits.size() < V.HexDigits)
                Digits.insert(0, V.HexDigits - Digits.size(), '0');
            Out += '$' + Digits;
        } else {
            Out += std::to_string(V.Int);
        }
        break;
    case TFormValueKind::Extended:
        Out += FloatText(V.Float);
        break;
    case TFormValueKind::Single:
        Out += FloatText(static_cast<float>(V.Float)) + "s";
        break;
    case TFormValueKind::Currency:
        Out += CurrencyText(V.Int) + "c";
        break;
    case TFormValueKind::Date:
        Out += FloatText(static_cast<double>(V.Float)) + "d";
        break;
    case TFormValueKind::String:
        WriteString(Out, V.Str, Level);
        break;
    case TFormValueKind::Ident:
        CheckName(V.Str, "identifier");
        Out += V.Str;
        break;
    case TFormValueKind::False:
        Out += "False";
        break;
    case TFormValueKind::True:
        Out += "True";
        break;
    case TFormValueKind::Nil:
        Out += "nil";
        break;
    case TFormValueKind::Set:
        Out += '[';
        for (std::size_t I = 0; I < V.Elements.size(); ++I) {
            if (I)
                Out += ", ";
            const std::string& E = V.Elements[I];
            // Elements made of digits pass unchecked because the reader accepts integers in a set
            // as well.
            if (E.empty() || E.find_first_not_of("0123456789") != std::string::npos)
                CheckPlainName(E, "set element");
            Out += E;
        }
        Out += ']';
        break;
    case TFormValueKind::Binary:
        Out += '{';
        for (std::size_t I = 0; I < V.Bytes.size(); ++I) {
            // True for the first byte too, so data begins on a line of its own, while empty data
            // is written as "{}".
            if (I % 32 == 0)
                Out += "\n" + Indent(Level + 1);
            Out += Hex[V.Bytes[I] >> 4];
            Out += Hex[V.Bytes[I] & 15];
        }
        Out += '}';
        break;
    case TFormValueKind::List:
        Out += '(';
        for (const TFormValue& Item : V.Items) {
            Out += "\n" + Indent(Level + 1);
            WriteValue(Out, Item, Level + 1);
        }
        Out += ')';
        break;
    case TFormValueKind::Collection:
        Out += '<';
        for (const TFormCollectionItem& Item : V.CollectionItems) {
            Out += "\n" + Indent(Level + 1) + "item";
            if (Item.Index)
                Out += " [" + std::to_string(*Item.Index) + "]";
            Out += '\n';
            // Two levels deeper than the value, because "item" itself already stands at Level + 1.
            WriteProperties(Out, Item.Properties, Level + 2);
            Out += Indent(Level + 1) + "end";
        }
        Out += '>';
        break;
    }
}

void WriteObject(std::string& Out, const TFormObject& Obj, int Level) {
    Out += Indent(Level);
    // The reader sets at most one of these two flags; should a tree have both, inline wins.
    if (Obj.Flags & ffInline)
        Out += "inline ";
    else if (Obj.Flags & ffInherited)
        Out += "inherited ";
    else
        Out += "object ";
    if (!Obj.Name.empty()) {
        CheckPlainName(Obj.Name, "object name");
        Out += Obj.Name + ": ";
    }
    CheckPlainName(Obj.ClassName, "class name");
    Out += Obj.ClassName;
    if (Obj.Flags & ffChildPos)
        Out += " [" + std::to_string(Obj.ChildPos) + "]";
    Out += '\n';
    // Adds to the message which object could not be written. The children are written outside the
    // try, so an error deep in the tree names the object it arose in and not the whole chain of
    // parents.
    try {
        WriteProperties(Out, Obj.Properties, Level + 1);
    } catch (const EWriteError& E) {
        throw EWriteError("cannot write " +
                          (Obj.Name.empty() ? Obj.ClassName : Obj.Name + ": " + Obj.ClassName) +
                          ": " + E.Message());
    }
    for (const TFormObject& Child : Obj.Children)
        WriteObject(Out, Child, Level + 1);
    Out += Indent(Level) + "end\n";
}

} // namespace

TFormObject ParseFormText(std::string_view Bytes, const std::string& FileName,
                          const TFormLimits& Limits) {
    // UTF-8 (most files) is read where it lies, without a copy of the file.
    const auto Byte = [&](std::size_t I) { return static_cast<unsigned char>(Bytes[I]); };
    std::string_view Utf8 = Bytes;
    if (Utf8.size() >= 3 && Byte(0) == 0xEF && Byte(1) == 0xBB && Byte(2) == 0xBF)
        Utf8.remove_prefix(3);
    const bool Utf16 = Bytes.size() >= 2 && ((Byte(0) == 0xFF && Byte(1) == 0xFE) ||
                                             (Byte(0) == 0xFE && Byte(1) == 0xFF));
    // Valid UTF-8 is parsed straight from the caller's bytes, which have to stay in place until
    // ReadRoot returns.
    if (!Utf16 && IsValidUtf8(Utf8, TLoneSurrogate::Keep))
        return TTextReader(Utf8, FileName, Limits).ReadRoot();
    // Owns the converted text while Reader works on a view of it, so it has to be declared before
    // Reader and outlive it.
    std::string Text = DecodeFormText(Bytes);
    TTextReader Reader(Text, FileName, Limits);
    return Reader.ReadRoot();
}

// Does no decoding and has no file name to put into messages. An empty Text is an error, as there
// is no string token; the empty string is written ''.
std::string ParseFormString(std::string_view Text, const TFormLimits& Limits) {
    TTextReader Reader(Text, {}, Limits);
    return Reader.ReadWholeString();
}

// Holds the tree to the default TFormLimits before writing it, and the text to MaxFileBytes
// afterwards, since its size is not known sooner. This keeps the writer from handing out a file
// that a reader with default limits would turn down.
std::string FormTreeToText(const TFormObject& Root) {
    const TFormLimits Limits;
    CheckFormTreeLimits(Root, Limits);
    std::string Out;
    WriteObject(Out, Root, 0);
    if (Out.size() > Limits.MaxFileBytes)
        throw EWriteError("cannot write " + Root.Name + ": its text takes " +
                          std::to_string(Out.size()) + " bytes, more than the reader's limit of " +
                          std::to_string(Limits.MaxFileBytes) + " bytes for a file");
    return Out;
}

// Level affects just the continuation lines; the first line carries no indent, as it is meant to
// follow "Name = ".
std::string FormValueToText(const TFormValue& Value, int Level) {
    std::string Out;
    WriteValue(Out, Value, Level);
    return Out;
}

std::ostream& operator<<(std::ostream& Out, const TFormValue& Value) {
    return Out << FormValueToText(Value);
}

// Skips the limit checks of FormTreeToText, so a tree too large for a file can still be printed.
// Names and numbers that text cannot hold raise EWriteError here as well.
std::ostream& operator<<(std::ostream& Out, const TFormObject& Object) {
    std::string Text;
    WriteObject(Text, Object, 0);
    return Out << Text;
}

} // namespace Rtl
