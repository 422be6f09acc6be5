/*
 * Words the shared read errors and hands them to Fail, which adds the place and throws. The names
 * come from the tree, so a message shows them as the file has them.
 */
#include <mirage/streaming/FormReadErrors.h>

namespace Rtl {

std::string TFormReadErrors::Context(const TFormObject& Obj, const TFormProperty& P) {
    return "property '" + P.Name + "' of " + Obj.ClassName;
}

void TFormReadErrors::CannotBeCreated(const TFormObject& Obj) const {
    Fail(Obj.Pos, "class '" + Obj.ClassName + "' cannot be created");
}

void TFormReadErrors::CreatedNothing(const TFormObject& Obj) const {
    Fail(Obj.Pos, "class '" + Obj.ClassName + "' created nothing");
}

void TFormReadErrors::InvalidComponentName(const TFormObject& Obj) const {
    Fail(Obj.Pos, "invalid component name '" + Obj.Name + "'");
}

void TFormReadErrors::UnknownProperty(const TFormObject& Obj, const TFormProperty& FP) const {
    Fail(FP.Pos, "unknown property '" + FP.Name + "' of " + Obj.ClassName);
}

// A Button1 of class TButton where a TMenu is wanted gives "component 'Button1' is a TButton, not
// a TMenu", followed by the property in brackets.
void TFormReadErrors::NotA(const TSourcePos& Pos, std::string_view Name,
                           const std::string& ClassName, const TClassInfo& Expected,
                           const std::string& Context) const {
    Fail(Pos, "component '" + std::string(Name) + "' is a " + ClassName + ", not a " +
                  Expected.Name + " (" + Context + ")");
}

} // namespace Rtl
