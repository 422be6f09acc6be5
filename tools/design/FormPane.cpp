/*
 * Shows a designed form, scrolled, inside a pane of another window and turns the mouse and keys
 * into calls on the designer. The form draws on a surface of its own; its OnPainted marks the
 * matching part of the host window, and Paint copies the pixels across, then draws handles, band
 * and bars over them. A left press chooses a mode, moves act by that mode and the release finishes
 * it, all through the state in TImpl. Changes come back through the designer's two hooks to Sync,
 * which repaints what moved. Attach sets up these links and undoes them, so it must run again
 * before the attached designer is destroyed.
 */
#include "FormPane.h"

#include "Designer.h"
#include "PaletteBar.h"

#include <mirage/base/Keys.h>
#include <mirage/core/Forms.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace MirageDesign {

using namespace Rtl;

namespace {

// Room around the designed form, so that the handles of a control at its edge show.
constexpr int Margin = GridStep;
// A grab handle is a square this wide around its point.
constexpr int HandleSize = 5;
// The thickness of a scroll bar, and also the least length of its thumb.
constexpr int BarSize = 12;
// The pointer moves this far before a press becomes a drag.
constexpr int DragThreshold = 3;
// True from three pixels on either side, so a press that trembles by two pixels stays a click.
bool Beyond(int D) {
    return D >= DragThreshold || D <= -DragThreshold;
}

// Coordinates are computed in 64 bits and held to the range of an int (as TRect's own
// arithmetic): a control may lie anywhere in it, and the pointer goes anywhere.
int Sum(long long A, long long B, long long C = 0) {
    return SaturateCoord(A + B + C);
}
int Diff(int A, int B) {
    return SaturateCoord(static_cast<long long>(A) - B);
}

// The eight handles in order: the corners and the middles of the sides, clockwise from the
// top left.
enum THandle : int { hTopLeft, hTop, hTopRight, hRight, hBottomRight, hBottom, hBottomLeft, hLeft };

// A corner handle answers true in two of these four tests, one across and one down, so it moves
// two edges; the handle of a side answers true in one.
bool MovesLeft(int H) {
    return H == hTopLeft || H == hBottomLeft || H == hLeft;
}
bool MovesRight(int H) {
    return H == hTopRight || H == hRight || H == hBottomRight;
}
bool MovesTop(int H) {
    return H == hTopLeft || H == hTop || H == hTopRight;
}
bool MovesBottom(int H) {
    return H == hBottomLeft || H == hBottom || H == hBottomRight;
}

// The handle squares of a rectangle.
std::vector<TRect> HandleRects(const TRect& R) {
    // Right and Bottom lie just outside the rectangle, so the last handle point is one less. For 8
    // to 88 across, the points are 8, 48 and 87.
    const int XS[3] = {R.Left, Sum(R.Left, R.Width() / 2), Sum(R.Right, -1)};
    const int YS[3] = {R.Top, Sum(R.Top, R.Height() / 2), Sum(R.Bottom, -1)};
    // Col and Row pick from XS and YS in the order of THandle. The index of a square is its
    // handle's number, which MouseDown relies on when it stores H as the handle.
    static constexpr int Col[8] = {0, 1, 2, 2, 2, 1, 0, 0};
    static constexpr int Row[8] = {0, 0, 0, 1, 2, 2, 2, 1};
    std::vector<TRect> Out;
    for (int H = 0; H < 8; ++H) {
        // -HandleSize / 2 rounds towards zero, giving -2, so the square for point 8 runs from 6 up
        // to 11 and has the point in its middle.
        const int X = Sum(XS[Col[H]], -HandleSize / 2), Y = Sum(YS[Row[H]], -HandleSize / 2);
        Out.push_back(Bounds(X, Y, HandleSize, HandleSize));
    }
    return Out;
}

// Puts the corners in order, so that a drag up or to the left gives a proper rectangle too.
TRect Normalized(TPoint A, TPoint B) {
    return Rect(std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y));
}

// The control's rectangle in the form's client coordinates.
TRect FormRect(const TControl& C) {
    // BoundsRect is relative to the parent, so the parent's origin in the form is added. A control
    // without a parent is taken as it is.
    const TPoint O = C.Parent() ? C.Parent()->FormOrigin() : TPoint{0, 0};
    return C.BoundsRect().Offset(O.X, O.Y);
}

} // namespace

struct TFormPane::TImpl {
    // Pressed turns into Moving once the pointer has gone past the threshold. Sizing, Rubber and
    // Placing start at the press and check the distance themselves; the two scroll modes follow
    // the pointer from the first pixel.
    enum class TMode { None, Pressed, Moving, Sizing, Rubber, Placing, ScrollX, ScrollY };

    // Not owned, and no tracker watches it as FormAlive watches the form: the designer must still
    // exist when Attach replaces it or the pane is destroyed.
    TDesigner* Designer = nullptr;
    TPaletteBar* Palette = nullptr;
    // The class set by SetPlacing; it goes before the palette's choice.
    const TClassInfo* Placing = nullptr;
    TCustomForm* Form = nullptr;
    // Tells whether Form still exists; it is asked before the pointer is used to paint or to take
    // the handler back.
    TFreeTracker FormAlive{nullptr};
    std::function<void(const TRect&)> OldPainted;
    TPoint Scroll;
    TSize Shown;                // the form's size when last looked at
    std::vector<TRect> Handles; // as painted, in pane coordinates
    int HandleCount = 0;        // controls the handles were painted for

    // The gesture under way.
    TMode Mode = TMode::None;
    // The press in both coordinate systems: the pane's for the threshold, the bars and the band,
    // the form's for moving, sizing and placing controls.
    TPoint DownPane;
    TPoint DownForm;
    TPoint Now; // form coordinates
    // The control pressed or being sized. Target and Start hold plain pointers into the form, so
    // MouseUp clears both once the gesture is over.
    TControl* Target = nullptr;
    int Handle = -1;
    // Shift as it was at the press; held then or at the release, it keeps the class chosen for
    // placing another control.
    TShiftState DownShift = 0;
    bool InGesture = false;                         // the designer's gesture is open
    std::vector<std::pair<TControl*, TRect>> Start; // the selection's bounds at the press
    // A bar drag is computed from here and not from the last scroll, so that rounding does not add
    // up from one move to the next.
    TPoint ScrollAtDown;
    TRect Band; // the rubber band or the rectangle being placed, pane coordinates
};

// The designer's hooks: each calls the one it took the place of, then the pane.
struct TDesignerHook {
    // A named type instead of a lambda lets Attach find its own hook with target, and Pane tells
    // this pane's hook from that of another pane on the same designer.
    TFormPane* Pane;
    std::function<void()> Next;
    void operator()() const {
        if (Next)
            Next();
        Pane->Sync();
    }
};

const TClassInfo& TFormPane::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TFormPane>("TFormPane", &TCustomControl::StaticClassInfo())
            .Unit("Design")
            .Build();
    return Info;
}

TFormPane::TFormPane(TComponent* AOwner) : TCustomControl(AOwner), FImpl(new TImpl) {
    // With the mouse captured, a drag that leaves the pane still brings its moves and its release
    // here. Opaque holds because Paint fills its whole clip first.
    SetControlStyle(csCaptureMouse | csOpaque);
    SetColor(clBtnFace);
    SetTabStop(true);
    SetBounds(0, 0, 320, 240);
}

TFormPane::~TFormPane() {
    // Detaching comes first: it reads FImpl, and the hooks and the painted handler hold a pointer
    // to this pane.
    Attach(nullptr, nullptr);
    delete FImpl;
}

void TFormPane::Attach(TDesigner* Designer, TPaletteBar* Palette) {
    TImpl& I = *FImpl;
    if (I.Designer) {
        for (std::function<void()>* Hook : {&I.Designer->OnChange, &I.Designer->OnSelectionChange})
            if (auto* Mine = Hook->target<TDesignerHook>(); Mine && Mine->Pane == this) {
                // Copied out first, because assigning to the hook destroys the object that Next
                // lives in.
                std::function<void()> Next = Mine->Next;
                *Hook = std::move(Next);
            }
    }
    // A form that is gone has no handler to put back, and its pointer must not be followed.
    if (I.Form && I.FormAlive)
        I.Form->OnPainted = std::move(I.OldPainted);
    I.OldPainted = nullptr;
    I.Form = nullptr;
    I.FormAlive = TFreeTracker(nullptr);
    I.Designer = Designer;
    I.Palette = Palette;
    I.Mode = TImpl::TMode::None;
    I.Handles.clear();
    I.Scroll = {};
    if (Designer) {
        // The handler already there moves into Next and still runs before Sync, so other views go
        // on hearing of changes.
        Designer->OnChange = TDesignerHook{this, std::move(Designer->OnChange)};
        Designer->OnSelectionChange = TDesignerHook{this, std::move(Designer->OnSelectionChange)};
        I.Form = &Designer->Form();
        I.FormAlive = TFreeTracker(I.Form);
        I.OldPainted = I.Form->OnPainted;
        I.Form->OnPainted = [this, Old = I.OldPainted](const TRect& R) {
            if (Old)
                Old(R);
            // The painted rectangle goes from the form to the pane, is cut to what the pane shows,
            // and goes on to the host's coordinates. Only the host is marked here; the pixels are
            // copied in Paint.
            const TPoint TL = FormToPane({R.Left, R.Top});
            const TPoint BR = FormToPane({R.Right, R.Bottom});
            if (TCustomForm* Host = ParentForm(); Host && Showing()) {
                const TPoint O = FormOrigin();
                const TRect View = IntersectRect(Rect(TL.X, TL.Y, BR.X, BR.Y), ClientRect());
                if (!View.IsEmpty())
                    Host->InvalidateRect(View.Offset(O.X, O.Y));
            }
        };
        // Noting the size now keeps the first Sync from taking it for a change of size.
        I.Shown = {I.Form->Width(), I.Form->Height()};
    }
    Invalidate();
    Sync();
}

void TFormPane::SetPlacing(const TClassInfo* Class) {
    FImpl->Placing = Class;
}

// Runs an edit and hands the message of a failure to OnProblem. Without a listener the exception
// goes on to the caller, as do exceptions that do not derive from Exception.
void TFormPane::Guarded(const std::function<void()>& Edit) {
    try {
        Edit();
    } catch (const Exception& E) {
        if (!OnProblem)
            throw;
        OnProblem(E.what());
    }
}

// The class a press would place: the one set by SetPlacing, else the palette's choice, else none.
// MouseDown, MouseUp and KeyDown each ask again, as the choice may change between them.
const TClassInfo* TFormPane::Placing() const {
    if (FImpl->Placing)
        return FImpl->Placing;
    return FImpl->Palette ? FImpl->Palette->Chosen() : nullptr;
}

// Lists the keys of movement and Escape. Delete and the Ctrl letters, which KeyDown also handles,
// give false here.
bool TFormPane::WantsKey(std::uint16_t Key) const {
    switch (Key) {
    case VK_TAB:
    case VK_ESCAPE:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Geometry and scrolling

namespace {

struct TLayout {
    // Starts at the pane's top left corner; its Right and Bottom are where the bars begin.
    TRect View; // where the form shows, the bars aside
    bool HBar = false, VBar = false;
    TSize Content;
};

TLayout LayOut(const TRect& Client, const TCustomForm* Form) {
    TLayout L;
    L.Content = Form ? TSize{Form->Width() + 2 * Margin, Form->Height() + 2 * Margin} : TSize{};
    int W = Client.Width(), H = Client.Height();
    // Two rounds, because one bar takes room that may call for the other. With a client of 320 x
    // 240 and content of 316 x 246, the first round finds only the vertical bar; that leaves 308
    // across, so the second adds the horizontal one and the view is 308 x 228.
    for (int Round = 0; Round < 2; ++Round) {
        L.HBar = L.Content.cx > W;
        L.VBar = L.Content.cy > H;
        W = Client.Width() - (L.VBar ? BarSize : 0);
        H = Client.Height() - (L.HBar ? BarSize : 0);
    }
    L.View = Rect(0, 0, std::max(W, 0), std::max(H, 0));
    return L;
}

// The track of a bar and its thumb, for a view of Length pixels over Content pixels scrolled by
// Pos.
struct TBar {
    TRect Track, Thumb;
};

TBar HorizontalBar(const TLayout& L, int Pos) {
    TBar B;
    B.Track = Rect(0, L.View.Bottom, L.View.Right, L.View.Bottom + BarSize);
    const int Len = B.Track.Width();
    // The thumb's share of the track is the view's share of the content. For a view of 320 over
    // 416 it is 320 * 320 / 416 = 246 pixels.
    const int Thumb = std::max(BarSize, Len * L.View.Width() / std::max(L.Content.cx, 1));
    // The farthest scroll, at least 1 so that it can divide. In the same example it is 96, and Pos
    // 96 puts the thumb at 320 - 246 = 74, its end at the end of the track.
    const int Max = std::max(L.Content.cx - L.View.Width(), 1);
    const int At = int(static_cast<long long>(Len - Thumb) * Pos / Max);
    B.Thumb = Rect(At, B.Track.Top, At + Thumb, B.Track.Bottom);
    return B;
}

TBar VerticalBar(const TLayout& L, int Pos) {
    TBar B;
    B.Track = Rect(L.View.Right, 0, L.View.Right + BarSize, L.View.Bottom);
    const int Len = B.Track.Height();
    const int Thumb = std::max(BarSize, Len * L.View.Height() / std::max(L.Content.cy, 1));
    const int Max = std::max(L.Content.cy - L.View.Height(), 1);
    const int At = int(static_cast<long long>(Len - Thumb) * Pos / Max);
    B.Thumb = Rect(B.Track.Left, At, B.Track.Right, At + Thumb);
    return B;
}

} // namespace

// The margin pushes the form in and the scroll pulls it back: scrolled by 20, form x 50 shows at
// 50 + 8 - 20 = 38. PaneToForm is the inverse, short of the limits of an int, and the two must
// change together.
TPoint TFormPane::FormToPane(TPoint P) const {
    return {Sum(P.X, Margin, -FImpl->Scroll.X), Sum(P.Y, Margin, -FImpl->Scroll.Y)};
}

TPoint TFormPane::PaneToForm(TPoint P) const {
    return {Sum(P.X, FImpl->Scroll.X, -Margin), Sum(P.Y, FImpl->Scroll.Y, -Margin)};
}

void TFormPane::ShowPoint(TPoint P) {
    const TCustomForm* Form = FImpl->Form;
    // A point outside the form is ignored, as nothing there could be brought into view.
    if (!Form || !FImpl->FormAlive || P.X < 0 || P.Y < 0 || P.X >= Form->Width() ||
        P.Y >= Form->Height())
        return;
    const TLayout L = LayOut(ClientRect(), Form);
    if (L.View.IsEmpty())
        return;
    // The distance is measured in the pane and added to the present scroll. In a view 320 wide, a
    // point at 350 adds 350 + 1 - 320 = 31 and lands on 319, the last visible column; a point
    // already in view changes nothing.
    const TPoint At = FormToPane(P);
    TPoint To = FImpl->Scroll;
    // The least scroll that brings it in: to the near edge of the view.
    if (At.X < L.View.Left)
        To.X = Sum(To.X, At.X, -L.View.Left);
    else if (At.X >= L.View.Right)
        To.X = Sum(To.X, At.X, 1LL - L.View.Right);
    if (At.Y < L.View.Top)
        To.Y = Sum(To.Y, At.Y, -L.View.Top);
    else if (At.Y >= L.View.Bottom)
        To.Y = Sum(To.Y, At.Y, 1LL - L.View.Bottom);
    ScrollTo(To.X, To.Y);
}

TPoint TFormPane::ScrollPos() const {
    return FImpl->Scroll;
}

void TFormPane::ScrollTo(int X, int Y) {
    const TLayout L = LayOut(ClientRect(), FImpl->Form);
    // Content that fits leaves a limit of 0, so the form goes back to the top left.
    X = std::clamp(X, 0, std::max(L.Content.cx - L.View.Width(), 0));
    Y = std::clamp(Y, 0, std::max(L.Content.cy - L.View.Height(), 0));
    if (TPoint{X, Y} == FImpl->Scroll)
        return;
    FImpl->Scroll = {X, Y};
    // The whole pane is repainted, so the old places of the handles no longer matter; Sync works
    // out the new ones.
    FImpl->Handles.clear();
    Invalidate();
    Sync();
}

// ---------------------------------------------------------------------------------------------
// Painting

void TFormPane::Sync() {
    TImpl& I = *FImpl;
    if (!I.Form || !I.FormAlive)
        return;
    if (TSize{I.Form->Width(), I.Form->Height()} != I.Shown) {
        // A new size of the form: the bars and everything around it change.
        I.Shown = {I.Form->Width(), I.Form->Height()};
        const TPoint Keep = I.Scroll;
        // ScrollTo returns early when the position stays the same. No clamped position equals -1,
        // so the old one is fitted to the new size and the handles are redone even when it does
        // not change. The Sync inside ScrollTo does not come back here, as Shown is already set.
        I.Scroll = {-1, -1};
        ScrollTo(Keep.X, Keep.Y);
        Invalidate();
    }
    // Pending painting of the form is done now, and OnPainted passes the painted parts on to the
    // host.
    I.Form->Update();
    // The handles: where they were and where they are now.
    std::vector<TRect> Now;
    const std::vector<TControl*>& Sel = I.Designer->Selection();
    for (TControl* C : Sel) {
        const TRect R = FormRect(*C);
        for (const TRect& H : HandleRects(R.Offset(Margin - I.Scroll.X, Margin - I.Scroll.Y)))
            Now.push_back(H);
    }
    // Nothing moved, so nothing is marked; Sync can be called after every mouse move and designer
    // change without repainting the handles each time.
    if (Now == I.Handles && int(Sel.size()) == I.HandleCount)
        return;
    if (TCustomForm* Host = ParentForm(); Host && Showing()) {
        const TPoint O = FormOrigin();
        for (const std::vector<TRect>* List : {&I.Handles, &Now})
            for (const TRect& H : *List)
                if (TRect R = IntersectRect(H, ClientRect()); !R.IsEmpty())
                    Host->InvalidateRect(R.Offset(O.X, O.Y));
    }
    I.Handles = std::move(Now);
    I.HandleCount = int(Sel.size());
}

void TFormPane::Paint() {
    TImpl& I = *FImpl;
    TCanvas& C = Canvas();
    const TRect Clip = IntersectRect(C.ClipRect(), ClientRect());
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    C.Brush().SetColor(clBtnFace);
    C.FillRect(Clip);
    if (!I.Form || !I.FormAlive)
        return;
    // The form's surface must be current before its pixels are copied below.
    if (I.Form->HasPendingPaint())
        I.Form->Update();
    const TLayout L = LayOut(ClientRect(), I.Form);

    // The form's surface, where it shows.
    const TPoint FO = FormToPane({0, 0});
    const TRect FormArea = IntersectRect(Bounds(FO.X, FO.Y, I.Form->Width(), I.Form->Height()),
                                         IntersectRect(Clip, L.View));
    TCustomForm* Host = ParentForm();
    if (!FormArea.IsEmpty() && Host) {
        const TSurface Src = I.Form->Surface().Pixels();
        const TSurface Dst = Host->Surface().Pixels();
        const TPoint O = FormOrigin();
        // The copy writes to the host's surface directly, past the canvas and its clipping, so the
        // area is cut here to the clip, the view and the surface.
        const TRect D = IntersectRect(FormArea.Offset(O.X, O.Y), Dst.Bounds());
        for (int Y = D.Top; Y < D.Bottom; ++Y) {
            // Takes the pane's origin and the form's place off again: with the pane at 100 and the
            // form at 8, host column 108 is form column 0. Rows that the source does not fully
            // cover are skipped, since the surface need not have the form's present size.
            const int SX = D.Left - O.X - FO.X, SY = Y - O.Y - FO.Y;
            if (SY < 0 || SY >= Src.Height || SX < 0 || SX + D.Width() > Src.Width)
                continue;
            std::memcpy(&Dst.At(D.Left, Y), &Src.At(SX, SY),
                        std::size_t(D.Width()) * sizeof(std::uint32_t));
        }
    }

    // The handles: black for one control, grey for each of several.
    const TRect ClipView = IntersectRect(Clip, L.View);
    C.Brush().SetColor(I.Designer->Selection().size() > 1 ? clGray : clBlack);
    // The squares come from the last Sync; they are cut to the view so that they do not run into
    // the bars.
    for (const TRect& H : I.Handles)
        if (TRect R = IntersectRect(H, ClipView); !R.IsEmpty())
            C.FillRect(R);

    // The rubber band, or the rectangle of the control being placed.
    if ((I.Mode == TImpl::TMode::Rubber || I.Mode == TImpl::TMode::Placing) && !I.Band.IsEmpty()) {
        C.Brush().SetColor(clBlack);
        C.FrameRect(I.Band);
    }

    // The bars.
    auto DrawBar = [&](const TBar& B) {
        C.Brush().SetColor(clBtnShadow);
        C.FillRect(B.Track);
        C.Brush().SetColor(clBtnFace);
        C.FillRect(B.Thumb);
        C.Brush().SetColor(clBlack);
        C.FrameRect(B.Thumb);
    };
    if (L.HBar)
        DrawBar(HorizontalBar(L, I.Scroll.X));
    if (L.VBar)
        DrawBar(VerticalBar(L, I.Scroll.Y));
}

// ---------------------------------------------------------------------------------------------
// The mouse

namespace {

// The innermost control under P (form coordinates), or nullptr on the form's own ground.
TControl* ControlUnder(TCustomForm& Form, TPoint P) {
    // Goes down from container to container, moving P into each one's coordinates, until nothing
    // lies under it or the control found can hold no others. The last control hit is the
    // innermost.
    TWinControl* W = &Form;
    TControl* Hit = nullptr;
    for (;;) {
        TControl* C = W->ControlAtPos(P, true, true);
        if (!C)
            return Hit;
        Hit = C;
        auto* Inner = dynamic_cast<TWinControl*>(C);
        if (!Inner)
            return Hit;
        P = {Diff(P.X, C->Left()), Diff(P.Y, C->Top())};
        W = Inner;
    }
}

} // namespace

void TFormPane::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    TImpl& I = *FImpl;
    if (!I.Designer || Button != TMouseButton::mbLeft)
        return;
    if (CanFocus() && !Focused())
        SetFocus();
    I.DownPane = {X, Y};
    I.DownForm = PaneToForm({X, Y});
    I.Now = I.DownForm;
    I.DownShift = Shift;
    I.Target = nullptr;
    I.Handle = -1;
    I.Start.clear();
    I.Band = {};
    // A gesture still open from an earlier press is closed first, so that its changes become an
    // undo step of their own.
    if (I.InGesture)
        I.Designer->EndGesture();
    I.InGesture = false;
    I.ScrollAtDown = I.Scroll;

    // The order of the tests decides who gets the press: the bars, then placing, then the handles,
    // then the controls. Handles stick out over their neighbours, so they must be tried before the
    // control under the pointer.
    const TLayout L = LayOut(ClientRect(), I.Form);
    if (L.HBar && HorizontalBar(L, I.Scroll.X).Track.Contains({X, Y})) {
        I.Mode = TImpl::TMode::ScrollX;
        return;
    }
    if (L.VBar && VerticalBar(L, I.Scroll.Y).Track.Contains({X, Y})) {
        I.Mode = TImpl::TMode::ScrollY;
        return;
    }
    // With both bars showing, this is the corner between them, which belongs to neither.
    if (!L.View.Contains({X, Y}))
        return;
    if (Placing()) {
        I.Mode = TImpl::TMode::Placing;
        return;
    }
    // A handle of a selected control.
    for (TControl* C : I.Designer->Selection()) {
        const TRect R = FormRect(*C);
        const std::vector<TRect> Hs =
            HandleRects(R.Offset(Margin - I.Scroll.X, Margin - I.Scroll.Y));
        for (int H = 0; H < 8; ++H)
            if (Hs[std::size_t(H)].Contains({X, Y})) {
                I.Mode = TImpl::TMode::Sizing;
                I.Target = C;
                I.Handle = H;
                // Sizing works on the one control whose handle was taken, even when several are
                // selected; a move below takes them all.
                I.Start = {{C, C->BoundsRect()}};
                return;
            }
    }
    TControl* Hit = ControlUnder(*I.Form, I.DownForm);
    if (!Hit) {
        I.Mode = TImpl::TMode::Rubber;
        return;
    }
    // Shift changes the selection alone; no drag can follow from this press.
    if (Shift & ssShift) {
        I.Designer->ToggleSelected(*Hit);
        I.Mode = TImpl::TMode::None;
        return;
    }
    // A control that is already selected leaves the selection as it is, so that a group can be
    // dragged by any of its members.
    if (!I.Designer->IsSelected(*Hit))
        I.Designer->Select(Hit);
    I.Mode = TImpl::TMode::Pressed;
    I.Target = Hit;
    for (TControl* C : I.Designer->Selection())
        I.Start.emplace_back(C, C->BoundsRect());
}

void TFormPane::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    TImpl& I = *FImpl;
    if (!I.Designer || I.Mode == TImpl::TMode::None)
        return;
    I.Now = PaneToForm({X, Y});
    const int DX = Diff(X, I.DownPane.X), DY = Diff(Y, I.DownPane.Y);
    // Measured from the press. Moving and Sizing go on once begun even when the pointer comes back
    // near it; a band disappears again.
    const bool Far = Beyond(DX) || Beyond(DY);
    switch (I.Mode) {
    case TImpl::TMode::ScrollX:
    case TImpl::TMode::ScrollY: {
        const TLayout L = LayOut(ClientRect(), I.Form);
        if (I.Mode == TImpl::TMode::ScrollX) {
            const int Track = std::max(L.View.Width(), 1);
            // A pixel on the track stands for content divided by track: 32 pixels with content of
            // 416 on 320 scroll by 41. ScrollTo holds the result to its limits.
            ScrollTo(Sum(I.ScrollAtDown.X, static_cast<long long>(DX) * L.Content.cx / Track),
                     I.Scroll.Y);
        } else {
            const int Track = std::max(L.View.Height(), 1);
            ScrollTo(I.Scroll.X,
                     Sum(I.ScrollAtDown.Y, static_cast<long long>(DY) * L.Content.cy / Track));
        }
        break;
    }
    case TImpl::TMode::Pressed:
        if (!Far)
            break;
        I.Mode = TImpl::TMode::Moving;
        // The gesture opens at the first real movement, so a plain click opens none. Every
        // SetControlBounds until EndGesture then belongs to one undo step.
        I.Designer->BeginGesture();
        I.InGesture = true;
        [[fallthrough]];
    case TImpl::TMode::Moving: {
        // The control under the pointer lands on the grid; the others keep their places to it.
        TRect Lead = I.Start.front().second;
        for (const auto& [C, R] : I.Start)
            if (C == I.Target)
                Lead = R;
        // The offset is what snaps the pressed control, and the others take the same one. From a
        // left edge of 10, a drag of 5 gives 15, snapped to 16, so all move by 6 and one at 21
        // goes to 27.
        const long long MX =
            SnapToGrid(Sum(Lead.Left, I.Now.X, -I.DownForm.X)) - static_cast<long long>(Lead.Left);
        const long long MY =
            SnapToGrid(Sum(Lead.Top, I.Now.Y, -I.DownForm.Y)) - static_cast<long long>(Lead.Top);
        for (const auto& [C, R] : I.Start)
            I.Designer->SetControlBounds(
                *C, Rect(Sum(R.Left, MX), Sum(R.Top, MY), Sum(R.Right, MX), Sum(R.Bottom, MY)));
        break;
    }
    case TImpl::TMode::Sizing: {
        if (!I.InGesture) {
            if (!Far)
                break;
            I.Designer->BeginGesture();
            I.InGesture = true;
        }
        // Worked out from the bounds at the press, not the present ones, so snapping does not add
        // up and a rectangle turned over can turn back. With 16 to 96 and the right edge dragged
        // 90 to the left, 6 snaps to 8 and the control spans 8 to 16.
        const TRect S = I.Start.front().second;
        const int MX = Diff(I.Now.X, I.DownForm.X), MY = Diff(I.Now.Y, I.DownForm.Y);
        // The edges the handle moves follow the pointer, snapped; dragged past the opposite
        // edge, the rectangle turns over (at least a pixel wide and high).
        int Left = S.Left, Top = S.Top, Right = S.Right, Bottom = S.Bottom;
        if (MovesLeft(I.Handle))
            Left = SnapToGrid(Sum(S.Left, MX));
        if (MovesRight(I.Handle))
            Right = SnapToGrid(Sum(S.Right, MX));
        if (MovesTop(I.Handle))
            Top = SnapToGrid(Sum(S.Top, MY));
        if (MovesBottom(I.Handle))
            Bottom = SnapToGrid(Sum(S.Bottom, MY));
        TRect R = Rect(std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right),
                       std::max(Top, Bottom));
        R.Right = std::max(R.Right, Sum(R.Left, 1));
        R.Bottom = std::max(R.Bottom, Sum(R.Top, 1));
        I.Designer->SetControlBounds(*I.Target, R);
        break;
    }
    case TImpl::TMode::Rubber:
    case TImpl::TMode::Placing: {
        const TRect Old = I.Band;
        I.Band = Far ? Normalized(I.DownPane, {X, Y}) : TRect{};
        if (TCustomForm* Host = ParentForm(); Host && Showing() && !(Old == I.Band)) {
            const TPoint O = FormOrigin();
            // Both the old band and the new one are marked, so the old frame is painted over.
            for (const TRect& R : {Old, I.Band})
                if (!R.IsEmpty())
                    Host->InvalidateRect(
                        IntersectRect(Rect(R.Left, R.Top, Sum(R.Right, 1), Sum(R.Bottom, 1)),
                                      ClientRect())
                            .Offset(O.X, O.Y));
        }
        break;
    }
    default:
        break;
    }
    Sync();
}

void TFormPane::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    TImpl& I = *FImpl;
    if (!I.Designer || Button != TMouseButton::mbLeft)
        return;
    // The mode is taken and cleared before anything acts on it, so that whatever the designer
    // calls below set off finds no gesture under way.
    const TImpl::TMode Mode = I.Mode;
    I.Mode = TImpl::TMode::None;
    I.Now = PaneToForm({X, Y});
    const TRect Band = I.Band;
    I.Band = {};
    if (!Band.IsEmpty())
        if (TCustomForm* Host = ParentForm(); Host && Showing()) {
            const TPoint O = FormOrigin();
            Host->InvalidateRect(
                IntersectRect(Rect(Band.Left, Band.Top, Sum(Band.Right, 1), Sum(Band.Bottom, 1)),
                              ClientRect())
                    .Offset(O.X, O.Y));
        }
    const bool Far = Beyond(Diff(X, I.DownPane.X)) || Beyond(Diff(Y, I.DownPane.Y));
    switch (Mode) {
    case TImpl::TMode::Moving:
    case TImpl::TMode::Sizing:
        if (I.InGesture)
            I.Designer->EndGesture();
        I.InGesture = false;
        break;
    case TImpl::TMode::Rubber:
        // Uses the form's coordinates and not Band, which is empty after a plain click. A click on
        // bare ground thus touches no child and selects the form.
        I.Designer->SelectRect(*I.Form, Normalized(I.DownForm, I.Now));
        break;
    case TImpl::TMode::Placing: {
        const TClassInfo* Class = Placing();
        if (!Class)
            break;
        // The container is the one under the press, wherever the release falls. Both points are
        // then made relative to it: a press at (50, 40) in a container at (16, 16) becomes (34,
        // 24).
        TWinControl& Parent = I.Designer->ContainerAt(I.DownForm);
        const TPoint O = Parent.FormOrigin();
        const TPoint A{Diff(I.DownForm.X, O.X), Diff(I.DownForm.Y, O.Y)};
        const TPoint B{Diff(I.Now.X, O.X), Diff(I.Now.Y, O.Y)};
        Guarded([&] {
            // Without a real drag the rectangle is empty, which Place reads as the class's default
            // size at that corner.
            I.Designer->Place(*Class, Parent, Far ? Normalized(A, B) : Rect(A.X, A.Y, A.X, A.Y));
        });
        // Also reached when Place failed and OnProblem took the message, so the choice is dropped
        // then too unless Shift is held.
        if (!((I.DownShift | Shift) & ssShift)) {
            I.Placing = nullptr;
            if (I.Palette)
                I.Palette->SetChosen(nullptr);
        }
        break;
    }
    default:
        break;
    }
    I.Target = nullptr;
    I.Start.clear();
    Sync();
}

// ---------------------------------------------------------------------------------------------
// Keys

void TFormPane::KeyDown(std::uint16_t& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    TImpl& I = *FImpl;
    if (Key == 0 || !I.Designer)
        return;
    TDesigner& D = *I.Designer;
    const bool Ctrl = Shift & ssCtrl, Shifted = Shift & ssShift;
    // The arrows go by a grid step, or by single pixels with Ctrl. This adds to the position and
    // does not snap: a control at 10 goes to 18.
    const int Step = Ctrl ? 1 : GridStep;
    auto Run = [&](const std::function<void()>& Edit) {
        // Key is set to zero first, marking it as used even when the edit raises; a zero Key on
        // entry means the same and is left alone.
        Key = 0;
        Guarded(Edit);
        Sync();
    };
    int DX = 0, DY = 0;
    switch (Key) {
    case VK_LEFT:
        DX = -Step;
        break;
    case VK_RIGHT:
        DX = Step;
        break;
    case VK_UP:
        DY = -Step;
        break;
    case VK_DOWN:
        DY = Step;
        break;
    default:
        break;
    }
    if (DX != 0 || DY != 0) {
        // During a drag the bounds in Start would overwrite the arrow's change at the next move,
        // so arrows wait until the button is up.
        if (I.Mode != TImpl::TMode::None)
            return;
        Run([&] {
            if (Shifted)
                D.ResizeSelection(DX, DY);
            else
                D.MoveSelection(DX, DY);
        });
        return;
    }
    switch (Key) {
    case VK_DELETE:
        Run([&] { D.DeleteSelection(); });
        return;
    case VK_ESCAPE:
        // Escape first gives up the class being placed; a further Escape moves the selection to
        // the parent.
        if (Placing()) {
            Run([&] {
                I.Placing = nullptr;
                if (I.Palette)
                    I.Palette->SetChosen(nullptr);
            });
            return;
        }
        Run([&] { D.SelectParent(); });
        return;
    case VK_TAB:
        // Ctrl+Tab is left unused, with Key unchanged, for others to act on.
        if (!Ctrl)
            Run([&] { D.SelectNext(!Shifted); });
        return;
    default:
        break;
    }
    // An undo, a redo or a paste may rebuild the form's components, and a drag under way still
    // holds pointers to them in Target and Start. These keys therefore do nothing until the mode
    // is None.
    if (!Ctrl || (Shift & ssAlt) || I.Mode != TImpl::TMode::None)
        return;
    switch (Key) {
    case 'C':
        Run([&] { D.CopySelection(); });
        break;
    case 'V':
        Run([&] { D.Paste(); });
        break;
    case 'Z':
        // Ctrl+Shift+Z redoes, the same as Ctrl+Y.
        Run([&] {
            if (Shifted)
                D.Redo();
            else
                D.Undo();
        });
        break;
    case 'Y':
        Run([&] { D.Redo(); });
        break;
    default:
        break;
    }
}

} // namespace MirageDesign
