// The runtime's own classes are known to form files from the moment the library is loaded.

#include "core/Forms.h"
#include "stdctrls/Edit.h"
#include "stdctrls/Image.h"
#include "stdctrls/Label.h"
#include "stdctrls/Panel.h"
#include "stdctrls/Shape.h"
#include "stdctrls/SpeedButton.h"

namespace Rtl {
namespace {

struct TStdClasses {
    TStdClasses() {
        RegisterClass(TForm::StaticClassInfo());
        RegisterClass(TLabel::StaticClassInfo());
        RegisterClass(TPanel::StaticClassInfo());
        RegisterClass(TShape::StaticClassInfo());
        RegisterClass(TImage::StaticClassInfo());
        RegisterClass(TSpeedButton::StaticClassInfo());
        RegisterClass(TEdit::StaticClassInfo());
    }
} StdClasses;

} // namespace
} // namespace Rtl
