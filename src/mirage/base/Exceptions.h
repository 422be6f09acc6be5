#pragma once
// The runtime's exception classes, in the library's hierarchy: every error the runtime raises
// derives from Exception, whose message says what went wrong and where.

#include <stdexcept>
#include <string>

namespace Rtl {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& Message) : std::runtime_error(Message) {}
    std::string Message() const { return what(); }
};

#define RTL_EXCEPTION(Name, Base)                                                                  \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
    };

RTL_EXCEPTION(EOutOfResources, Exception)
RTL_EXCEPTION(EInvalidOperation, Exception)
RTL_EXCEPTION(EInvalidGraphic, Exception)
RTL_EXCEPTION(EConvertError, Exception)
RTL_EXCEPTION(EPropertyError, Exception)
RTL_EXCEPTION(EComponentError, Exception)
RTL_EXCEPTION(EStreamError, Exception)
RTL_EXCEPTION(EFilerError, EStreamError)
RTL_EXCEPTION(EReadError, EFilerError)
RTL_EXCEPTION(EWriteError, EFilerError)
RTL_EXCEPTION(EClassNotFound, EFilerError)
RTL_EXCEPTION(EParserError, Exception)
RTL_EXCEPTION(EPackageError, Exception)
RTL_EXCEPTION(EResourceError, Exception)

#undef RTL_EXCEPTION

} // namespace Rtl
