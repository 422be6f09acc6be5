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
            .Property(ControlProps::Caption())
            .Int(
                "ClientHeight", [](const TForm& F) { return F.ClientHeight(); },
                [](TForm& F, std::int64_t V) { F.SetClientHeight(int(V)); })
            .Int(
                "ClientWidth", [](const TForm& F) { return F.ClientWidth(); },
                [](TForm& F, std::int64_t V) { F.SetClientWidth(int(V)); })
            .Property(ControlProps::Color())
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
    while (ControlCount() > 0) {
        TControl* C = Controls(ControlCount() - 1);
        RemoveControl(C);
        delete C;
    }
    DestroyComponents();
}

void TCustomForm::SetParent(TWinControl* AParent) {
    if (AParent)
        throw EInvalidOperation("A form cannot be placed on another control");
}

void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    bool Resized = AWidth != Width() || AHeight != Height();
    // The surface first: a size it cannot have raises and leaves the form as it was.
    if (Resized)
        FSurface.SetSize(AWidth, AHeight);
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (Resized) {
        FDirty.clear();
        InvalidateRect(ClientRect());
    }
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
    // Merge with rectangles it meets, so the region stays a short list.
    for (;;) {
        auto It = std::find_if(FDirty.begin(), FDirty.end(),
                               [&](const TRect& D) { return !IntersectRect(D, Clip).IsEmpty(); });
        if (It == FDirty.end())
            break;
        Clip = UnionRect(Clip, *It);
        FDirty.erase(It);
    }
    FDirty.push_back(Clip);
}

void TCustomForm::Update() {
    while (!FDirty.empty()) {
        TRect R = FDirty.back();
        FDirty.pop_back();
        PaintRect(R);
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
}

void TCustomForm::PaintRect(const TRect& R) {
    TRect Clip = IntersectRect(R, ClientRect());
    if (Clip.IsEmpty())
        return;
    TFreeTracker Alive(this);
    try {
        PaintOne(*this, Clip);
        PaintChildren(*this, Clip);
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

void TCustomForm::PaintChildren(TWinControl& Parent, const TRect& Clip) {
    TPoint O = Parent.FormOrigin();
    // Snapshots: a Paint may not change the tree, but user code in it might.
    std::vector<std::pair<TControl*, TFreeTracker>> Graphic, Windowed;
    for (TControl* C : Parent.FControls)
        Graphic.emplace_back(C, TFreeTracker(C));
    for (TControl* C : Parent.FWinControls)
        Windowed.emplace_back(C, TFreeTracker(C));
    for (auto& [C, Alive] : Graphic) {
        if (!Alive || C->Parent() != &Parent || !C->Visible())
            continue;
        TRect R = IntersectRect(C->BoundsRect().Offset(O.X, O.Y), Clip);
        if (!R.IsEmpty())
            PaintOne(*C, R);
    }
    for (auto& [C, Alive] : Windowed) {
        if (!Alive || C->Parent() != &Parent || !C->Visible())
            continue;
        TRect R = IntersectRect(C->BoundsRect().Offset(O.X, O.Y), Clip);
        if (R.IsEmpty())
            continue;
        PaintOne(*C, R);
        if (Alive)
            PaintChildren(static_cast<TWinControl&>(*C), R);
    }
}

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) {}

} // namespace Rtl
