/*
 * Builds, compares, searches and describes the parts of a form tree. A TFormValue is a tagged
 * record: a factory sets Kind and the payload field that belongs to it, and AsFloat, Describe and
 * operator== pick the field by that Kind. Equality runs from an object through its properties and
 * children down to the values and leaves source positions out. It compares names exactly, while
 * the Find methods ignore case.
 */
#include <mirage/streaming/ObjectTree.h>

#include <mirage/base/TypInfo.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace Rtl {

// A known line wins over an offset, which matters because TFormParser::Here fills in both. With
// neither known, the result is just the name and ": ".
std::string FormatSourcePos(std::string_view FileName, const TSourcePos& Pos) {
    std::string S(FileName.empty() ? std::string_view("<input>") : FileName);
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) of "..." + std::string.
    if (Pos.Line > 0) {
        S += ':';
        S += std::to_string(Pos.Line);
        S += ':';
        S += std::to_string(Pos.Column);
    } else if (Pos.Offset >= 0) {
        S += ":byte ";
        S += std::to_string(Pos.Offset);
    }
    S += ": ";
    return S;
}

TFormValue TFormValue::Integer(std::int64_t V) {
    TFormValue R;
    R.Kind = TFormValueKind::Integer;
    R.Int = V;
    return R;
}

TFormValue TFormValue::Extended(long double V) {
    TFormValue R;
    R.Kind = TFormValueKind::Extended;
    R.Float = V;
    return R;
}

// Widening a float to long double is exact, so nothing is lost by sharing the Float field.
TFormValue TFormValue::Single(float V) {
    TFormValue R;
    R.Kind = TFormValueKind::Single;
    R.Float = V;
    return R;
}

// Units are stored as given, without scaling: 12.5 has to be passed as 125000.
TFormValue TFormValue::Currency(std::int64_t Units) {
    TFormValue R;
    R.Kind = TFormValueKind::Currency;
    R.Int = Units;
    return R;
}

TFormValue TFormValue::Date(double V) {
    TFormValue R;
    R.Kind = TFormValueKind::Date;
    R.Float = V;
    return R;
}

TFormValue TFormValue::String(std::string V) {
    TFormValue R;
    R.Kind = TFormValueKind::String;
    R.Str = std::move(V);
    return R;
}

// Shares Str with String, so Kind alone tells the identifier clRed from a string with the same
// text.
TFormValue TFormValue::Ident(std::string V) {
    TFormValue R;
    R.Kind = TFormValueKind::Ident;
    R.Str = std::move(V);
    return R;
}

// The kind itself is the value; no payload field is set.
TFormValue TFormValue::Boolean(bool V) {
    TFormValue R;
    R.Kind = V ? TFormValueKind::True : TFormValueKind::False;
    return R;
}

TFormValue TFormValue::Nil() {
    TFormValue R;
    R.Kind = TFormValueKind::Nil;
    return R;
}

TFormValue TFormValue::Null() {
    return TFormValue();
}

TFormValue TFormValue::Set(std::vector<std::string> Elements) {
    TFormValue R;
    R.Kind = TFormValueKind::Set;
    R.Elements = std::move(Elements);
    return R;
}

TFormValue TFormValue::Binary(std::vector<std::uint8_t> Bytes) {
    TFormValue R;
    R.Kind = TFormValueKind::Binary;
    R.Bytes = std::move(Bytes);
    return R;
}

TFormValue TFormValue::List(std::vector<TFormValue> Items) {
    TFormValue R;
    R.Kind = TFormValueKind::List;
    R.Items = std::move(Items);
    return R;
}

TFormValue TFormValue::Collection(std::vector<TFormCollectionItem> Items) {
    TFormValue R;
    R.Kind = TFormValueKind::Collection;
    R.CollectionItems = std::move(Items);
    return R;
}

// A currency with Int 125000 gives 12.5. A kind without a numeric value falls through to Float,
// which the factories leave at 0.
long double TFormValue::AsFloat() const {
    switch (Kind) {
    case TFormValueKind::Currency:
        return static_cast<long double>(Int) / 10000;
    case TFormValueKind::Integer:
        return static_cast<long double>(Int);
    default:
        return Float;
    }
}

std::string TFormValue::Describe() const {
    switch (Kind) {
    case TFormValueKind::Null:
        return "Null";
    case TFormValueKind::Integer:
        return "integer " + std::to_string(Int);
    case TFormValueKind::Extended:
    case TFormValueKind::Single:
    case TFormValueKind::Currency:
    case TFormValueKind::Date:
        return "floating-point number";
    case TFormValueKind::String:
        return "string";
    case TFormValueKind::Ident:
        return "identifier '" + Str + "'";
    case TFormValueKind::False:
        return "False";
    case TFormValueKind::True:
        return "True";
    case TFormValueKind::Nil:
        return "nil";
    case TFormValueKind::Set:
        return "set";
    case TFormValueKind::Binary:
        return "binary data";
    case TFormValueKind::List:
        return "list";
    case TFormValueKind::Collection:
        return "collection";
    }
    // Reached only by a Kind outside the enumeration, since the switch names each one. A new kind
    // needs its own case here.
    return "value";
}

namespace {
// Floats compare by their bits, so NaN equals itself and -0 differs from 0: the tree keeps
// exactly what was read.
bool SameFloat(long double A, long double B) {
    // Two NaNs count as the same whatever their sign or payload.
    if (std::isnan(A) || std::isnan(B))
        return std::isnan(A) && std::isnan(B);
    // The sign test is needed because 0 == -0 holds in floating point.
    return A == B && std::signbit(A) == std::signbit(B);
}
} // namespace

bool operator==(const TFormValue& A, const TFormValue& B) {
    // No conversion between kinds: Integer 1 and Extended 1 are different values.
    if (A.Kind != B.Kind)
        return false;
    switch (A.Kind) {
    case TFormValueKind::Integer:
    case TFormValueKind::Currency:
        return A.Int == B.Int;
    case TFormValueKind::Extended:
    case TFormValueKind::Single:
    case TFormValueKind::Date:
        return SameFloat(A.Float, B.Float);
    case TFormValueKind::String:
    case TFormValueKind::Ident:
        return A.Str == B.Str;
    // Order counts: the same elements listed in another order make a different set.
    case TFormValueKind::Set:
        return A.Elements == B.Elements;
    case TFormValueKind::Binary:
        return A.Bytes == B.Bytes;
    case TFormValueKind::List:
        return A.Items == B.Items;
    case TFormValueKind::Collection:
        return A.CollectionItems == B.CollectionItems;
    // Null, False, True and Nil carry no payload, so equal kinds are enough.
    default:
        return true;
    }
}

// An item without an index differs from one with index 0.
bool operator==(const TFormCollectionItem& A, const TFormCollectionItem& B) {
    return A.Index == B.Index && A.Properties == B.Properties;
}

// ChildPos counts only under ffChildPos, so a leftover number in an object without the flag makes
// no difference.
bool operator==(const TFormObject& A, const TFormObject& B) {
    return A.ClassName == B.ClassName && A.Name == B.Name && A.Flags == B.Flags &&
           ((A.Flags & ffChildPos) == 0 || A.ChildPos == B.ChildPos) &&
           A.Properties == B.Properties && A.Children == B.Children;
}

// Compares the whole dotted name, so "Font" does not find "Font.Height". The pointer goes into
// Properties and is lost when that vector reallocates.
const TFormProperty* TFormObject::FindProperty(std::string_view Path) const {
    for (const TFormProperty& P : Properties)
        if (SameText(P.Name, Path))
            return &P;
    return nullptr;
}

// Reuses the const search; the cast is legitimate because this object is not const here.
TFormProperty* TFormObject::FindProperty(std::string_view Path) {
    return const_cast<TFormProperty*>(std::as_const(*this).FindProperty(Path));
}

const TFormObject* TFormObject::FindChild(std::string_view ChildName) const {
    for (const TFormObject& C : Children)
        if (SameText(C.Name, ChildName))
            return &C;
    return nullptr;
}

// Starts at 1 for the object itself, so one with two childless children gives 3.
std::size_t TFormObject::CountObjects() const {
    std::size_t N = 1;
    for (const TFormObject& C : Children)
        N += C.CountObjects();
    return N;
}

} // namespace Rtl
