#include <mirage/core/Forms.h>

#include <mirage/base/Exceptions.h>
#include <mirage/core/Scaling.h>

#include <algorithm>

namespace Rtl {

namespace {

std::vector<TCustomForm*>& FormList() {
    static std::vector<TCustomForm*> L;
    return L;
}

// A change of the system-colour table reaches every control of every form.
void SysColorsChanged() {
    auto Copy = FormList();
    for (TCustomForm* F : Copy) {
        if (std::find(FormList().begin(), FormList().end(), F) == FormList().end())
            continue;
        F->Perform(CM_SYSCOLORCHANGE, 0, 0);
        F->Invalidate();
    }
}

void EnsureSysColorListener() {
    static bool Installed = false;
    if (Installed)
        return;
    Installed = true;
    AddSysColorListener(SysColorsChanged);
}

// Keeps the canvas off the surface once a paint is over, whatever happened in it.
struct TAttachedCanvas {
    TCanvas& Canvas;
    TAttachedCanvas(TCanvas& C, const TSurface& S, TPoint Origin, const TRect& Clip) : Canvas(C) {
        Canvas.Attach(S, Origin, Clip);
    }
    ~TAttachedCanvas() { Canvas.Detach(); }
};

} // namespace

const TEnumInfo& FormBorderStyleEnum() {
    static const TEnumInfo E{
        "TFormBorderStyle",
        {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}};
    return E;
}

const std::vector<TCustomForm*>& Forms() {
    return FormList();
}

const TClassInfo& TCustomForm::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TCustomForm>("TCustomForm", &TWinControl::StaticClassInfo())
            .Unit("Forms")
            .Message(CM_DIALOGKEY, &TCustomForm::CMDialogKey)
            .Build();
    return Info;
}

const TClassInfo& TForm::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TForm>("TForm", &TCustomForm::StaticClassInfo())
            .Unit("Forms")
            .Factory()
            .Property([] {
                TPropInfo P;
                P.Name = "ActiveControl";
                P.Kind = TPropKind::Component;
                P.ObjectClass = &TWinControl::StaticClassInfo();
                P.GetComponent = [](const TObject& O) -> TComponent* {
                    return static_cast<const TForm&>(O).StoredActiveControl();
                };
                P.SetComponent = [](TObject& O, TComponent* C) {
                    static_cast<TForm&>(O).SetActiveControl(dynamic_cast<TWinControl*>(C));
                };
                return P;
            }())
            .Enum(
                "BorderStyle", FormBorderStyleEnum(),
                [](const TForm& F) { return int(F.BorderStyle()); },
                [](TForm& F, std::int64_t V) { F.SetBorderStyle(TFormBorderStyle(V)); },
                int(TFormBorderStyle::bsSizeable))
            .Property(ControlProps::Caption())
            .Int(
                "ClientHeight", [](const TForm& F) { return F.ClientHeight(); },
                [](TForm& F, std::int64_t V) { F.SetClientHeight(int(V)); })
            .Int(
                "ClientWidth", [](const TForm& F) { return F.ClientWidth(); },
                [](TForm& F, std::int64_t V) { F.SetClientWidth(int(V)); })
            .Property(ControlProps::Color())
            .Property(ControlProps::Constraints())
            .Property(ControlProps::Font())
            .Bool(
                "KeyPreview", [](const TForm& F) { return F.KeyPreview(); },
                [](TForm& F, std::int64_t V) { F.SetKeyPreview(V != 0); }, false)
            .Bool(
                "OldCreateOrder", [](const TForm& F) { return F.OldCreateOrder(); },
                [](TForm& F, std::int64_t V) { F.SetOldCreateOrder(V != 0); })
            .Int(
                "PixelsPerInch", [](const TForm& F) { return F.PixelsPerInch(); },
                [](TForm& F, std::int64_t V) { F.SetPixelsPerInch(int(V)); })
            .Bool(
                "Scaled", [](const TForm& F) { return F.Scaled(); },
                [](TForm& F, std::int64_t V) { F.SetScaled(V != 0); }, true)
            .Property(ControlProps::ShowHint())
            .Int(
                "TextHeight", [](const TForm& F) { return F.TextHeight(); },
                [](TForm& F, std::int64_t V) { F.SetTextHeight(int(V)); })
            .Property(ControlProps::OnClick())
            .Property(ControlProps::OnDblClick())
            .Property(WinControlProps::OnKeyDown())
            .Property(WinControlProps::OnKeyPress())
            .Property(WinControlProps::OnKeyUp())
            .Property(ControlProps::OnMouseDown())
            .Property(ControlProps::OnMouseMove())
            .Property(ControlProps::OnMouseUp())
            .Property(ControlProps::OnResize())
            .Build();
    return Info;
}

TCustomForm::TCustomForm(TComponent* AOwner)
    : TWinControl(AOwner), FPixelsPerInch(Screen().PixelsPerInch()) {
    EnsureSysColorListener();
    FormList().push_back(this);
    SetParentFont(false);
    SetColor(clBtnFace);
    SetParentColor(false);
    SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption |
                    csDoubleClicks | csOpaque);
    SetBounds(0, 0, 320, 240);
}

TCustomForm::~TCustomForm() {
    SetComponentState(csDestroying, true);
    auto& L = FormList();
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
    // Children go first, while the form can still take their invalidations.
    FreeChildren();
    DestroyComponents();
}

void TCustomForm::SetParent(TWinControl* AParent) {
    if (AParent)
        throw EInvalidOperation("A form cannot be placed on another control");
}

void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    ConstrainSize(AWidth, AHeight);
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    const int OldW = Width(), OldH = Height();
    bool Resized = AWidth != OldW || AHeight != OldH;
    // The surface first: a size it cannot have raises and leaves the form as it was. It keeps
    // the picture the old and new sizes share; what is new is owed a paint, and the layout
    // below invalidates every control it moves (the rest stays as it is on the surface).
    if (Resized) {
        const bool Kept = !FSurface.Empty();
        FSurface.SetSize(AWidth, AHeight);
        if (Kept) {
            for (TRect& D : FDirty)
                D = IntersectRect(D, Rect(0, 0, AWidth, AHeight));
            std::erase_if(FDirty, [](const TRect& D) { return D.IsEmpty(); });
        } else {
            FDirty.clear();
        }
        TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
        if (Kept) {
            InvalidateRect(Rect(OldW, 0, AWidth, AHeight));
            InvalidateRect(Rect(0, OldH, AWidth, AHeight));
        } else {
            InvalidateRect(ClientRect());
        }
        return;
    }
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
    if (unsigned(Value) > unsigned(TFormBorderStyle::bsSizeToolWin))
        return;
    FBorderStyle = Value;
}

void TCustomForm::Loaded() {
    // While the form still counts as loading (inherited Loaded ends that), so that only what
    // this read brought is scaled. The children are loading too: a label sizes itself to its
    // text in its own Loaded, after this, with its font scaled already.
    if (FScaled)
        ScaleForm(*this, Screen().PixelsPerInch());
    TWinControl::Loaded();
}

void TCustomForm::InvalidateRect(const TRect& R) {
    TRect Clip = IntersectRect(R, ClientRect());
    if (Clip.IsEmpty())
        return;
    // Inside the rectangle added last: merging would take it out and put it back where it was
    // (the region's rectangles never meet one another). Every control of a form being read
    // lands here.
    if (!FDirty.empty() && UnionRect(FDirty.back(), Clip) == FDirty.back())
        return;
    AddDirty(Clip, 0);
}

namespace {
constexpr std::size_t MaxDirtyRects = 64;

long long Area(const TRect& R) {
    return R.IsEmpty() ? 0 : static_cast<long long>(R.Width()) * R.Height();
}
} // namespace

void TCustomForm::AddDirty(TRect Clip, int Depth) {
    // Splitting is for a short list; a long one only joins, so that it stops growing (and the
    // joins end: every one takes a rectangle out).
    const bool Split = Depth < 8 && FDirty.size() < MaxDirtyRects;
    for (;;) {
        auto It = std::find_if(FDirty.begin(), FDirty.end(),
                               [&](const TRect& D) { return !IntersectRect(D, Clip).IsEmpty(); });
        if (It == FDirty.end()) {
            if (Split || FDirty.size() < MaxDirtyRects) {
                FDirty.push_back(Clip);
                return;
            }
            // A long list costs more to walk for every control than the area a join adds: the
            // rectangle joins the one that grows least by it.
            It =
                std::min_element(FDirty.begin(), FDirty.end(), [&](const TRect& A, const TRect& B) {
                    return Area(UnionRect(A, Clip)) - Area(A) < Area(UnionRect(B, Clip)) - Area(B);
                });
        }
        const TRect D = *It;
        const TRect U = UnionRect(D, Clip);
        if (U == D)
            return;
        // Joined where the joint rectangle costs no more than the two, so the region stays a
        // short list; otherwise what D does not cover is added in pieces, so that a strip along
        // one edge and a strip along another (a window grown at a corner) do not become the
        // whole form.
        if (!Split || Area(U) <= Area(D) + Area(Clip)) {
            FDirty.erase(It);
            Clip = U;
            continue;
        }
        const TRect Pieces[] = {
            Rect(Clip.Left, Clip.Top, Clip.Right, std::max(Clip.Top, D.Top)),
            Rect(Clip.Left, std::min(Clip.Bottom, D.Bottom), Clip.Right, Clip.Bottom),
            Rect(Clip.Left, std::max(Clip.Top, D.Top), std::max(Clip.Left, D.Left),
                 std::min(Clip.Bottom, D.Bottom)),
            Rect(std::min(Clip.Right, D.Right), std::max(Clip.Top, D.Top), Clip.Right,
                 std::min(Clip.Bottom, D.Bottom)),
        };
        for (const TRect& P : Pieces)
            if (!P.IsEmpty())
                AddDirty(P, Depth + 1);
        return;
    }
}

void TCustomForm::Update() {
    // The whole region at once, bottom up: the children are walked once for all of its
    // rectangles, not once for each (a resize leaves hundreds of them). The rectangles never
    // meet, so every pixel still sees the background, then each control over it in z-order.
    TFreeTracker Alive(this);
    while (Alive && !FDirty.empty()) {
        std::vector<TRect> Rects;
        Rects.swap(FDirty);
        try {
            for (const TRect& R : Rects)
                PaintOwn(*this, R);
            PaintChildren(*this, Rects);
        } catch (...) {
            // Not (fully) painted: the region stays owed to the next paint cycle.
            if (Alive)
                for (const TRect& R : Rects)
                    InvalidateRect(R);
            throw;
        }
        for (const TRect& R : Rects)
            if (Alive && OnPainted)
                OnPainted(R);
    }
}

void TCustomForm::Invalidate() {
    TControl::Invalidate();
    InvalidateRect(ClientRect());
}

void TCustomForm::Repaint() {
    TControl::Repaint();
    PaintAll();
}

void TCustomForm::PaintAll() {
    FDirty.clear();
    PaintRect(ClientRect());
}

void TCustomForm::Paint() {
    TCanvas& C = Canvas();
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    C.Brush().SetColor(Color());
    C.FillRect(ClientRect());
    if (!HasState(csDesigning))
        return;
    // The designer's grid: a dot at every multiple of its step, within what is painted.
    constexpr int Step = 8;
    const TRect Clip = IntersectRect(C.ClipRect(), ClientRect());
    auto FirstAtOrAfter = [](int V) { return V <= 0 ? 0 : (V + Step - 1) / Step * Step; };
    for (int Y = FirstAtOrAfter(Clip.Top); Y < Clip.Bottom; Y += Step)
        for (int X = FirstAtOrAfter(Clip.Left); X < Clip.Right; X += Step)
            C.SetPixel(X, Y, clBlack);
}

void TCustomForm::PaintRect(const TRect& R) {
    TRect Clip = IntersectRect(R, ClientRect());
    if (Clip.IsEmpty())
        return;
    TFreeTracker Alive(this);
    try {
        PaintOwn(*this, Clip);
        PaintChildren(*this, {Clip});
    } catch (...) {
        // Not (fully) painted: the rectangle stays owed to the next paint cycle.
        if (Alive)
            InvalidateRect(Clip);
        throw;
    }
    if (Alive && OnPainted)
        OnPainted(Clip);
}

void TCustomForm::PaintOne(TControl& Control, const TRect& Clip) {
    TCanvas* Canvas = Control.ControlCanvas();
    if (!Canvas)
        return;
    TAttachedCanvas Attached(*Canvas, FSurface.Pixels(), Control.FormOrigin(), Clip);
    Control.CountPaint();
    try {
        Control.Paint();
    } catch (const EOutOfResources& E) {
        // A size refused somewhere in the paint says whose paint it was.
        const std::string Who = Control.Name().empty()
                                    ? Control.ClassName()
                                    : Control.Name() + ": " + Control.ClassName();
        throw EOutOfResources(Who + ": " + E.Message());
    }
}

namespace {

// Asks for a control object (its own fields and its canvas: the first two kilobytes from its
// start) to be brought into the cache. Only a hint: nothing is read.
void Prefetch(const TControl* C) {
    const char* P = reinterpret_cast<const char*>(C);
    for (int Offset = 0; Offset < 2048; Offset += 64)
        __builtin_prefetch(P + Offset);
}

// Cuts Cover out of every piece, each piece giving up to four (above, below, left, right).
void CutOut(std::vector<TRect>& Pieces, const TRect& Cover) {
    std::vector<TRect> Kept;
    Kept.reserve(Pieces.size() + 3);
    for (const TRect& P : Pieces) {
        const TRect I = IntersectRect(P, Cover);
        if (I.IsEmpty()) {
            Kept.push_back(P);
            continue;
        }
        const TRect Parts[] = {{P.Left, P.Top, P.Right, I.Top},
                               {P.Left, I.Bottom, P.Right, P.Bottom},
                               {P.Left, I.Top, I.Left, I.Bottom},
                               {I.Right, I.Top, P.Right, I.Bottom}};
        for (const TRect& R : Parts)
            if (!R.IsEmpty())
                Kept.push_back(R);
    }
    Pieces.swap(Kept);
}

} // namespace

void TCustomForm::PaintOwn(TWinControl& Parent, const TRect& Clip) {
    // An opaque child paints every pixel of its bounds after its parent does, so the parent's
    // own paint is left out beneath it: a picture that fills the form costs no fill of the form
    // first. The biggest go first; past a few pieces the rest is painted twice, which costs
    // time, never a pixel.
    constexpr std::size_t MaxPieces = 8;
    const TPoint O = Parent.FormOrigin();
    std::vector<TRect> Covers;
    auto Consider = [&](TControl* C) {
        if (!C->Visible() || !C->IsOpaque() || !C->ControlCanvas())
            return;
        if (TRect R = IntersectRect(C->BoundsRect().Offset(O.X, O.Y), Clip); !R.IsEmpty())
            Covers.push_back(R);
    };
    for (TControl* C : Parent.FControls)
        Consider(C);
    for (TControl* C : Parent.FWinControls)
        Consider(C);
    if (Covers.empty()) {
        PaintOne(Parent, Clip);
        return;
    }
    auto Area = [](const TRect& R) { return std::int64_t(R.Width()) * R.Height(); };
    std::sort(Covers.begin(), Covers.end(),
              [&](const TRect& A, const TRect& B) { return Area(A) > Area(B); });
    std::vector<TRect> Pieces{Clip};
    for (const TRect& Cover : Covers) {
        CutOut(Pieces, Cover);
        if (Pieces.empty() || Pieces.size() > MaxPieces)
            break;
    }
    TFreeTracker Alive(&Parent);
    for (const TRect& R : Pieces)
        if (Alive)
            PaintOne(Parent, R);
}

void TCustomForm::PaintChildren(TWinControl& Top, const std::vector<TRect>& Clips) {
    // Each parent's graphic children, then each windowed child and what lies on it before the
    // next one: the z-order, bottom up. With a stack of its own rather than a call per level:
    // the tree may be as deep as code makes it.
    using TSnapshot = std::vector<std::pair<TControl*, TFreeTracker>>;
    struct TLevel {
        TWinControl* Parent;
        TPoint Origin;
        std::vector<TRect> Clips;
        TSnapshot Windowed;
        std::size_t Next = 0;
    };
    std::vector<TLevel> Stack;
    // Paints the graphic children of Parent where Clips lie and leaves the windowed ones for
    // the walk. Snapshots: a Paint may not change the tree, but user code in it might.
    auto Enter = [&](TWinControl& Parent, std::vector<TRect> Within) {
        const TPoint O = Parent.FormOrigin();
        TSnapshot Graphic, Windowed;
        for (TControl* C : Parent.FControls)
            Graphic.emplace_back(C, TFreeTracker(C));
        for (TControl* C : Parent.FWinControls)
            Windowed.emplace_back(C, TFreeTracker(C));
        for (std::size_t K = 0; K < Graphic.size(); ++K) {
            auto& [C, Alive] = Graphic[K];
            // Fetching a control from memory costs a good part of its paint (a form of a
            // thousand holds megabytes of them, and a full repaint passes the whole surface
            // through the cache), so the next one is fetched while this one paints.
            if (K + 1 < Graphic.size())
                Prefetch(Graphic[K + 1].first);
            if (!Alive || C->Parent() != &Parent || !C->Visible())
                continue;
            const TRect B = C->BoundsRect().Offset(O.X, O.Y);
            for (const TRect& Clip : Within) {
                TRect R = IntersectRect(B, Clip);
                if (!R.IsEmpty() && Alive && C->Parent() == &Parent)
                    PaintOne(*C, R);
            }
        }
        Stack.push_back({&Parent, O, std::move(Within), std::move(Windowed)});
    };
    Enter(Top, Clips);
    while (!Stack.empty()) {
        TLevel& L = Stack.back();
        if (L.Next == L.Windowed.size()) {
            Stack.pop_back();
            continue;
        }
        auto [C, Alive] = L.Windowed[L.Next++];
        if (!Alive || C->Parent() != L.Parent || !C->Visible())
            continue;
        const TRect B = C->BoundsRect().Offset(L.Origin.X, L.Origin.Y);
        std::vector<TRect> Inside;
        for (const TRect& Clip : L.Clips)
            if (TRect R = IntersectRect(B, Clip); !R.IsEmpty())
                Inside.push_back(R);
        for (const TRect& R : Inside)
            if (Alive)
                PaintOwn(static_cast<TWinControl&>(*C), R);
        if (Alive && !Inside.empty())
            Enter(static_cast<TWinControl&>(*C), std::move(Inside)); // L may move: not used after
    }
}

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) {}

} // namespace Rtl
