#pragma once
// TObject and TPersistent: the roots of the runtime's class tree. Every class that form files
// store or that message dispatch reaches describes itself through a TClassInfo (base/TypInfo.h).

#include <mirage/base/Exceptions.h>

#include <cstdint>
#include <string>

namespace Rtl {

struct TClassInfo;
struct TMessage;

// Declares the class-information hooks of a class; its .cpp defines StaticClassInfo().
#define RTL_DECLARE_CLASS(ClassName)                                                               \
public:                                                                                            \
    static const ::Rtl::TClassInfo& StaticClassInfo();                                             \
    const ::Rtl::TClassInfo& ClassInfo() const override {                                          \
        return StaticClassInfo();                                                                  \
    }                                                                                              \
                                                                                                   \
private:

class TObject {
public:
    virtual ~TObject() = default;

    static const TClassInfo& StaticClassInfo();
    virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }
    // The registered name of the object's class (a C++ subclass without class information of
    // its own reports its nearest described ancestor).
    virtual std::string ClassName() const;
    bool InheritsFrom(const TClassInfo& Class) const;

    // Message dispatch by number: the handler that the object's class (or the nearest ancestor)
    // registered for Message.Msg, else DefaultHandler.
    virtual void Dispatch(TMessage& Message);
    // Dispatch starting at Class, as a handler's "inherited" call: pass the parent class of the
    // class whose handler is running.
    void DispatchFrom(const TClassInfo* Class, TMessage& Message);
    // What happens to a message that no handler takes; the default does nothing.
    virtual void DefaultHandler(TMessage& Message);
};

class TPersistent : public TObject {
    RTL_DECLARE_CLASS(TPersistent)
public:
    // Copies Source into this object; a class that cannot takes the library's way out.
    virtual void Assign(const TPersistent& Source) { Source.AssignTo(*this); }

protected:
    virtual void AssignTo(TPersistent& Dest) const;
};

// Calls the inherited handler of the running message handler. Use inside a handler of class
// ClassName only.
#define RTL_INHERITED_MESSAGE(ClassName, Message)                                                  \
    DispatchFrom(ClassName::StaticClassInfo().Parent, Message)

} // namespace Rtl
