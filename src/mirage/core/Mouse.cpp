/*
 * Keeps one shared cursor position, and finds the control under a point by choosing a form,
 * converting to its client coordinates and descending through its children.
 */
#include <mirage/core/Mouse.h>

#include <mirage/core/Forms.h>

namespace Rtl {

namespace {
// Far away from every form until a backend says otherwise.
TPoint Cursor{-100000, -100000};
} // namespace

bool GetCursorPos(TPoint& Point) {
    Point = Cursor;
    return true;
}

TPoint CursorPos() {
    return Cursor;
}

void SetCursorPos(TPoint Point) {
    Cursor = Point;
}

TControl* FindControlAt(TControl& Root, TPoint Pos, bool AllowDisabled) {
    TControl* Found = &Root;
    TPoint P = Pos;
    for (;;) {
        auto* W = dynamic_cast<TWinControl*>(Found);
        if (!W)
            return Found;
        TControl* Child = W->ControlAtPos(P, AllowDisabled, true);
        // With no child at P the last match stands, so the result is at least Root and never null.
        if (!Child)
            return Found;
        // Each level measures from its own parent: with P.X 50 and a child at Left 30, the search
        // goes on inside it at 20.
        P = {P.X - Child->Left(), P.Y - Child->Top()};
        Found = Child;
    }
}

TControl* FindDragTarget(TPoint Pos, bool AllowDisabled) {
    // Later forms lie above earlier ones.
    const auto& List = Forms();
    for (auto It = List.rbegin(); It != List.rend(); ++It) {
        TCustomForm* F = *It;
        TPoint Client = F->ScreenToClient(Pos);
        if (!F->ClientRect().Contains(Client))
            continue;
        return FindControlAt(*F, Client, AllowDisabled);
    }
    return nullptr;
}

} // namespace Rtl
