#pragma once
// The generic object tree of a form file: what both encodings parse into and are written from.
// It knows nothing of registered classes: every object, property and value of a file is kept,
// in file order, whether or not a class of that name exists. The converter works on it alone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Rtl {

// Value tags of the binary encoding.
enum class TValueType : std::uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
};

// Filer flags of an object header (inherited and inline objects, explicit child position).
enum : std::uint8_t {
    ffInherited = 1,
    ffChildPos = 2,
    ffInline = 4,
};

// Where something came from: a line and column (1-based) of a text file, or a byte offset of a
// binary one.
struct TSourcePos {
    int Line = 0;
    int Column = 0;
    std::int64_t Offset = -1;

    bool Known() const { return Line > 0 || Offset >= 0; }
};

// "file.dfm:12:5: " for text positions, "file.dfm:byte 40: " for binary ones.
std::string FormatSourcePos(std::string_view FileName, const TSourcePos& Pos);

struct TFormProperty;

struct TFormCollectionItem {
    std::optional<std::int64_t> Index; // "item [3]"
    std::vector<TFormProperty> Properties;
    TSourcePos Pos;
};

enum class TFormValueKind : std::uint8_t {
    Null,
    Integer,
    Extended, // 80-bit floating point
    Single,
    Currency, // Int in units of 1/10000
    Date,     // days since 1899-12-30, a double
    String,   // UTF-8
    Ident,    // enumeration values, colour names, references, handler names
    False,
    True,
    Nil,
    Set,
    Binary,
    List,
    Collection,
};

// The fields are in an order that leaves no padding between the small ones: a file of many
// small properties holds one TFormValue for each.
struct TFormValue {
    TFormValueKind Kind = TFormValueKind::Null;
    // Integers: when non-zero, written in text as $hex with at least this many digits (colours
    // get 8; a $ literal read from text keeps its own). Layout only: equality ignores it and
    // the binary encoding has no room for it.
    std::uint8_t HexDigits = 0;
    std::int64_t Int = 0;              // Integer, Currency
    long double Float = 0;             // Extended, Single, Date
    std::string Str;                   // String, Ident
    std::vector<std::string> Elements; // Set
    std::vector<std::uint8_t> Bytes;   // Binary
    std::vector<TFormValue> Items;     // List
    std::vector<TFormCollectionItem> CollectionItems;
    TSourcePos Pos;

    static TFormValue Integer(std::int64_t V);
    static TFormValue Extended(long double V);
    static TFormValue Single(float V);
    static TFormValue Currency(std::int64_t Units);
    static TFormValue Date(double V);
    static TFormValue String(std::string V);
    static TFormValue Ident(std::string V);
    static TFormValue Boolean(bool V);
    static TFormValue Nil();
    static TFormValue Null();
    static TFormValue Set(std::vector<std::string> Elements);
    static TFormValue Binary(std::vector<std::uint8_t> Bytes);
    static TFormValue List(std::vector<TFormValue> Items);
    static TFormValue Collection(std::vector<TFormCollectionItem> Items);

    bool IsInteger() const { return Kind == TFormValueKind::Integer; }
    bool IsFloat() const {
        return Kind == TFormValueKind::Extended || Kind == TFormValueKind::Single ||
               Kind == TFormValueKind::Currency || Kind == TFormValueKind::Date;
    }
    bool IsBoolean() const { return Kind == TFormValueKind::False || Kind == TFormValueKind::True; }
    // The numeric value of a float kind (a currency scaled back).
    long double AsFloat() const;
    // What the value is, for messages: "integer 5", "identifier 'clRed'", "string"...
    std::string Describe() const;

    // Same kind and value, positions aside.
    friend bool operator==(const TFormValue& A, const TFormValue& B);
};

struct TFormProperty {
    std::string Name; // a dotted path: "Font.Height"
    TFormValue Value;
    TSourcePos Pos;

    friend bool operator==(const TFormProperty& A, const TFormProperty& B) {
        return A.Name == B.Name && A.Value == B.Value;
    }
};

bool operator==(const TFormCollectionItem& A, const TFormCollectionItem& B);

struct TFormObject {
    std::string ClassName;
    std::string Name;
    std::uint8_t Flags = 0;    // ffInherited | ffChildPos | ffInline
    std::int64_t ChildPos = 0; // with ffChildPos
    std::vector<TFormProperty> Properties;
    std::vector<TFormObject> Children;
    TSourcePos Pos;

    // The first property with that path (case-insensitive), or nullptr.
    const TFormProperty* FindProperty(std::string_view Path) const;
    TFormProperty* FindProperty(std::string_view Path);
    // The direct child with that name (case-insensitive), or nullptr.
    const TFormObject* FindChild(std::string_view ChildName) const;
    // This object and all its descendants.
    std::size_t CountObjects() const;

    friend bool operator==(const TFormObject& A, const TFormObject& B);
};

// Limits that protect a reader against hostile or broken files. The writers refuse a tree that
// a reader with the default limits would refuse (see CheckFormTreeLimits).
//
// Depth: the root object is at depth 1, a child object one deeper than its parent, a list or
// collection value one deeper than the object, list or collection item that holds it, and a
// collection item one deeper than its collection. Plain values (numbers, strings, identifiers,
// sets, binary data, an object's child position) nest nothing and add no depth.
struct TFormLimits {
    int MaxDepth = 64;                                 // objects, lists, collections nested
    std::size_t MaxObjects = 100000;                   // objects in one file
    std::size_t MaxStringBytes = std::size_t(1) << 24; // one string, in UTF-8 bytes
    std::size_t MaxBinaryBytes = std::size_t(1) << 26; // one binary value
    std::size_t MaxFileBytes = std::size_t(256) << 20; // the whole file, as read from disk
    // The memory the object tree of one file may take, as FormTreeBytes counts it: a file of
    // many small properties takes far more as a tree than as text.
    std::size_t MaxTreeBytes = std::size_t(1) << 30;
};

// The memory the readers count against MaxTreeBytes, element by element as they build the tree:
// the element itself and the text and bytes it holds (a value's items and a collection's items
// are elements of their own). FormTreeBytes is the sum over a whole tree (EWriteError for a tree
// nested deeper than MaxDepth).
std::size_t FormObjectBytes(const TFormObject& Object);       // without properties and children
std::size_t FormPropertyBytes(const TFormProperty& Property); // without its value
std::size_t FormValueBytes(const TFormValue& Value);          // without its items
std::size_t FormItemBytes(const TFormCollectionItem& Item);   // without its properties
std::size_t FormTreeBytes(const TFormObject& Root);

// Raises EWriteError when a reader with Limits would refuse the tree: nesting, the number of
// objects, the length of strings and binary values, names and identifiers of more than 255
// characters, the tree's memory. The message names the object ("Label1: TLabel") and the
// property, and the limit. Both writers check this before they write.
void CheckFormTreeLimits(const TFormObject& Root, const TFormLimits& Limits = {});

} // namespace Rtl
