#pragma once
// The errors of a form read that more than one of its parts raises, each worded in one place,
// and the guard that turns a failure of a setter, a factory or Loaded into a placed read error.
// Internal to the streaming code.

#include <mirage/base/Exceptions.h>
#include <mirage/base/TypInfo.h>
#include <mirage/streaming/ObjectTree.h>
#include <mirage/streaming/StreamUtil.h>

#include <new>
#include <string>
#include <string_view>
#include <type_traits>

namespace Rtl {

class TFormReadErrors {
public:
    explicit TFormReadErrors(std::string_view FileName) : FFileName(FileName) {}

    // "file.dfm:12:5: <message>".
    template <class E = EReadError>
    [[noreturn]] void Fail(const TSourcePos& Pos, const std::string& Msg) const {
        StreamUtil::Fail<E>(FFileName, Pos, Msg);
    }

    // Where a property's value is, or the property when the value has no place of its own.
    static const TSourcePos& ValuePos(const TFormProperty& P) {
        return P.Value.Pos.Known() ? P.Value.Pos : P.Pos;
    }
    // "Label1: TLabel", or the class alone for an object without a name.
    static std::string Describe(const TFormObject& Obj) {
        return Obj.Name.empty() ? Obj.ClassName : Obj.Name + ": " + Obj.ClassName;
    }
    // "property 'Font.Height' of TLabel".
    static std::string Context(const TFormObject& Obj, const TFormProperty& P);

    [[noreturn]] void CannotBeCreated(const TFormObject& Obj) const;
    [[noreturn]] void CreatedNothing(const TFormObject& Obj) const;
    [[noreturn]] void InvalidComponentName(const TFormObject& Obj) const;
    [[noreturn]] void UnknownProperty(const TFormObject& Obj, const TFormProperty& FP) const;
    // A reference to a component of a class the property does not take.
    [[noreturn]] void NotA(const TSourcePos& Pos, std::string_view Name,
                           const std::string& ClassName, const TClassInfo& Expected,
                           const std::string& Context) const;

    // Runs Fn; an error it raises that is not a read error of ours becomes one, placed at Pos and
    // saying what was being done ("setting Font.Height: ..."). The words are put together only
    // then: a read of thousands of properties makes no message it does not need. Out of memory
    // is no fault of the file and its text is no message: it passes through as it is.
    template <class F>
    std::invoke_result_t<F> Guarded(const TSourcePos& Pos, std::string_view Doing,
                                    std::string_view What, F&& Fn) const {
        try {
            return Fn();
        } catch (const EFilerError&) {
            throw;
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& E) {
            Fail(Pos, std::string(Doing) + " " + std::string(What) + ": " + E.what());
        }
    }

private:
    std::string_view FFileName;
};

} // namespace Rtl
