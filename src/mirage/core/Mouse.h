#pragma once
// The pointer as the operating system reports it: its screen position, kept by the input router
// from the backend's events, and the control that lies under a screen position.

#include <mirage/graphics/Types.h>

namespace Rtl {

class TControl;

// The pointer's position in screen coordinates.
bool GetCursorPos(TPoint& Point);
TPoint CursorPos();
// Backends (and tests) move it.
void SetCursorPos(TPoint Point);

// The control under a screen position on any form: the deepest visible control there, windowed
// or not; disabled ones count only with AllowDisabled. nullptr when no form lies there.
TControl* FindDragTarget(TPoint Pos, bool AllowDisabled);
// The same within one parent chain, for a position in the form's client coordinates.
TControl* FindControlAt(TControl& Root, TPoint ClientPos, bool AllowDisabled);

} // namespace Rtl
