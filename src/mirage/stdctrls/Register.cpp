// The runtime's own classes are known to form files from the moment the library is loaded; its
// palette page waits until a design host asks for it.

#include <mirage/core/Forms.h>
#include <mirage/core/Timer.h>
#include <mirage/packages/Palette.h>
#include <mirage/stdctrls/Edit.h>
#include <mirage/stdctrls/Image.h>
#include <mirage/stdctrls/Label.h>
#include <mirage/stdctrls/Panel.h>
#include <mirage/stdctrls/Shape.h>
#include <mirage/stdctrls/SpeedButton.h>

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
        RegisterClass(TTimer::StaticClassInfo());
        RegisterClass(TEdit::StaticClassInfo());
    }
} StdClasses;

} // namespace

void RegisterStandardComponents() {
    RegisterComponents("Standard", {&TLabel::StaticClassInfo(), &TPanel::StaticClassInfo(),
                                    &TShape::StaticClassInfo(), &TImage::StaticClassInfo(),
                                    &TSpeedButton::StaticClassInfo()});
}
} // namespace Rtl
