#pragma once
// TPersistent: the root of every object that form files store or that can copy another.

#include "base/Exceptions.h"

#include <string>
#include <typeinfo>

namespace Rtl {

class TPersistent {
public:
    virtual ~TPersistent() = default;

    // Copies Source into this object; a class that cannot takes the library's way out.
    virtual void Assign(const TPersistent& Source) { Source.AssignTo(*this); }

protected:
    virtual void AssignTo(TPersistent& Dest) const {
        throw EConvertError(std::string("Cannot assign a ") + typeid(*this).name() + " to a " +
                            typeid(Dest).name());
    }
};

} // namespace Rtl
