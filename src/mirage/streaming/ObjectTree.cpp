#include <mirage/streaming/ObjectTree.h>

#include <mirage/base/Exceptions.h>
#include <mirage/base/TokenText.h>
#include <mirage/base/TypInfo.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace Rtl {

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

TFormValue TFormValue::Single(float V) {
    TFormValue R;
    R.Kind = TFormValueKind::Single;
    R.Float = V;
    return R;
}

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

TFormValue TFormValue::Ident(std::string V) {
    TFormValue R;
    R.Kind = TFormValueKind::Ident;
    R.Str = std::move(V);
    return R;
}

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
    return "value";
}

namespace {
// Floats compare by their bits, so NaN equals itself and -0 differs from 0: the tree keeps
// exactly what was read.
bool SameFloat(long double A, long double B) {
    if (std::isnan(A) || std::isnan(B))
        return std::isnan(A) && std::isnan(B);
    return A == B && std::signbit(A) == std::signbit(B);
}
} // namespace

bool operator==(const TFormValue& A, const TFormValue& B) {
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
    case TFormValueKind::Set:
        return A.Elements == B.Elements;
    case TFormValueKind::Binary:
        return A.Bytes == B.Bytes;
    case TFormValueKind::List:
        return A.Items == B.Items;
    case TFormValueKind::Collection:
        return A.CollectionItems == B.CollectionItems;
    default:
        return true;
    }
}

bool operator==(const TFormCollectionItem& A, const TFormCollectionItem& B) {
    return A.Index == B.Index && A.Properties == B.Properties;
}

bool operator==(const TFormObject& A, const TFormObject& B) {
    return A.ClassName == B.ClassName && A.Name == B.Name && A.Flags == B.Flags &&
           ((A.Flags & ffChildPos) == 0 || A.ChildPos == B.ChildPos) &&
           A.Properties == B.Properties && A.Children == B.Children;
}

const TFormProperty* TFormObject::FindProperty(std::string_view Path) const {
    for (const TFormProperty& P : Properties)
        if (SameText(P.Name, Path))
            return &P;
    return nullptr;
}

TFormProperty* TFormObject::FindProperty(std::string_view Path) {
    return const_cast<TFormProperty*>(std::as_const(*this).FindProperty(Path));
}

const TFormObject* TFormObject::FindChild(std::string_view ChildName) const {
    for (const TFormObject& C : Children)
        if (SameText(C.Name, ChildName))
            return &C;
    return nullptr;
}

std::size_t TFormObject::CountObjects() const {
    std::size_t N = 1;
    for (const TFormObject& C : Children)
        N += C.CountObjects();
    return N;
}

std::size_t FormObjectBytes(const TFormObject& Object) {
    return sizeof(TFormObject) + Object.ClassName.size() + Object.Name.size();
}

std::size_t FormPropertyBytes(const TFormProperty& Property) {
    return sizeof(TFormProperty) - sizeof(TFormValue) + Property.Name.size();
}

std::size_t FormValueBytes(const TFormValue& Value) {
    std::size_t N = sizeof(TFormValue) + Value.Str.size() + Value.Bytes.size();
    for (const std::string& E : Value.Elements)
        N += sizeof(std::string) + E.size();
    return N;
}

std::size_t FormItemBytes(const TFormCollectionItem&) {
    return sizeof(TFormCollectionItem);
}

namespace {

// One walk for the sum and the check: the limits of a reader, and what it counts as it reads.
class TTreeLimitCheck {
public:
    explicit TTreeLimitCheck(const TFormLimits& Limits) : FLimits(Limits) {}

    std::size_t Bytes = 0;
    std::size_t Objects = 0;

    void Object(const TFormObject& O, int Depth) {
        FObject = &O;
        FProperty = nullptr;
        if (Depth > FLimits.MaxDepth)
            Fail("nested deeper than the reader's limit of " + std::to_string(FLimits.MaxDepth) +
                 " levels");
        if (++Objects > FLimits.MaxObjects)
            Fail("the form has more objects than the reader's limit of " +
                 std::to_string(FLimits.MaxObjects));
        Name(O.ClassName, "class name");
        Name(O.Name, "name");
        Charge(FormObjectBytes(O));
        for (const TFormProperty& P : O.Properties) {
            FObject = &O;
            Property(P, Depth);
        }
        for (const TFormObject& C : O.Children)
            Object(C, Depth + 1);
    }

private:
    [[noreturn]] void Fail(const std::string& What) const {
        std::string Where;
        if (FObject) {
            Where = FObject->Name.empty() ? FObject->ClassName
                                          : FObject->Name + ": " + FObject->ClassName;
            if (FProperty)
                Where += ", property " + FProperty->Name;
        }
        throw EWriteError("cannot write " + Where + ": " + What);
    }

    // Identifiers are read one by one (a dotted name is several); none may be longer than 255.
    void Name(std::string_view S, const char* What) {
        std::size_t Start = 0;
        while (true) {
            const std::size_t Dot = S.find('.', Start);
            const std::size_t End = Dot == std::string_view::npos ? S.size() : Dot;
            if (End - Start > 255)
                Fail(std::string("its ") + What + " " + QuoteToken(S, 32) + " is longer than " +
                     "the reader's limit of 255 characters");
            if (Dot == std::string_view::npos)
                return;
            Start = Dot + 1;
        }
    }

    void Charge(std::size_t N) {
        Bytes += N;
        if (Bytes > FLimits.MaxTreeBytes)
            Fail("the form takes more memory to read than the reader's limit of " +
                 std::to_string(FLimits.MaxTreeBytes) + " bytes (MaxTreeBytes)");
    }

    void Property(const TFormProperty& P, int Depth) {
        FProperty = &P;
        Name(P.Name, "property name");
        Charge(FormPropertyBytes(P));
        Value(P.Value, Depth + 1);
    }

    void Value(const TFormValue& V, int Depth) {
        const bool Nests = V.Kind == TFormValueKind::List || V.Kind == TFormValueKind::Collection;
        if (Nests && Depth > FLimits.MaxDepth)
            Fail("its value is nested deeper than the reader's limit of " +
                 std::to_string(FLimits.MaxDepth) + " levels");
        if (V.Kind == TFormValueKind::String && V.Str.size() > FLimits.MaxStringBytes)
            Fail("a string of " + std::to_string(V.Str.size()) +
                 " bytes is longer than the reader's limit of " +
                 std::to_string(FLimits.MaxStringBytes) + " bytes");
        if (V.Kind == TFormValueKind::Binary && V.Bytes.size() > FLimits.MaxBinaryBytes)
            Fail("binary data of " + std::to_string(V.Bytes.size()) +
                 " bytes is longer than the reader's limit of " +
                 std::to_string(FLimits.MaxBinaryBytes) + " bytes");
        if (V.Kind == TFormValueKind::Ident)
            Name(V.Str, "identifier");
        for (const std::string& E : V.Elements)
            Name(E, "set element");
        Charge(FormValueBytes(V));
        for (const TFormValue& Item : V.Items)
            Value(Item, Depth + 1);
        const TFormProperty* Holder = FProperty;
        for (const TFormCollectionItem& Item : V.CollectionItems) {
            if (Depth + 1 > FLimits.MaxDepth)
                Fail("its collection items are nested deeper than the reader's limit of " +
                     std::to_string(FLimits.MaxDepth) + " levels");
            Charge(FormItemBytes(Item));
            for (const TFormProperty& P : Item.Properties)
                Property(P, Depth + 1);
            FProperty = Holder;
        }
    }

    const TFormLimits& FLimits;
    const TFormObject* FObject = nullptr;
    const TFormProperty* FProperty = nullptr;
};

} // namespace

std::size_t FormTreeBytes(const TFormObject& Root) {
    TFormLimits Unlimited; // but for the depth, which bounds the walk
    Unlimited.MaxObjects = Unlimited.MaxStringBytes = Unlimited.MaxBinaryBytes =
        Unlimited.MaxTreeBytes = std::numeric_limits<std::size_t>::max();
    TTreeLimitCheck Sum(Unlimited);
    Sum.Object(Root, 1);
    return Sum.Bytes;
}

void CheckFormTreeLimits(const TFormObject& Root, const TFormLimits& Limits) {
    TTreeLimitCheck(Limits).Object(Root, 1);
}

} // namespace Rtl
