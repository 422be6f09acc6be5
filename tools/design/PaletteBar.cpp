#include "PaletteBar.h"

#include <mirage/base/Exceptions.h>
#include <mirage/graphics/Bitmap.h>
#include <mirage/graphics/Colors.h>
#include <mirage/graphics/DeviceContext.h>
#include <mirage/packages/Palette.h>
#include <mirage/packages/Resources.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace MirageDesign {

using namespace Rtl;

namespace {

// The layout, in pixels. The tabs' height follows the font; the rest is fixed.
constexpr int TabsLeft = 2;       // where the first tab starts
constexpr int TabPadding = 8;     // on each side of a tab's name
constexpr int ButtonSize = 28;    // a palette bitmap of 24 x 24 and a 2-pixel edge around it
constexpr int BitmapSize = 24;    // the largest picture a button shows unscaled
constexpr int ButtonsLeft = 6;    // the arrow's left edge
constexpr int ArrowGap = 4;       // between the arrow and the first class
constexpr int ButtonsMargin = 4;  // between the page's top edge and the buttons, and below
constexpr int HintOffset = 12;    // the hint box's corner from the pointer
constexpr int HintPadding = 3;    // around the hint's text
constexpr std::size_t NoHint = 0; // FImpl->HintButton when no hint is shown

struct TItem {
    const TClassInfo* Class = nullptr;
    std::string Name;               // the class's, kept for painting
    std::unique_ptr<TBitmap> Glyph; // its palette bitmap; none when its module has none
};

struct TPage {
    std::string Name;
    std::vector<TItem> Items;
};

// The palette bitmap of a class: the bitmap resource of its name in the module that registered
// it. A class of the main program, or one whose module has no usable bitmap, goes without: one
// package's broken picture must not keep the palette from showing.
std::unique_ptr<TBitmap> LoadGlyph(const TPaletteItem& Item) {
    if (!Item.Module)
        return nullptr;
    auto B = std::make_unique<TBitmap>();
    try {
        LoadBitmapResource(*B, *Item.Module, Item.Class->Name);
    } catch (const Exception&) {
        return nullptr;
    }
    if (B->Empty())
        return nullptr;
    B->SetTransparent(true); // the bottom-left pixel's colour is the background
    return B;
}

// The fallback picture: the capitals of the class name after its T ("MB" for TMirageButton), at
// most three, or its first letters when it has none.
std::string ShortName(const std::string& ClassName) {
    const std::size_t From = ClassName.size() > 1 && ClassName[0] == 'T' ? 1 : 0;
    std::string S;
    for (std::size_t I = From; I < ClassName.size() && S.size() < 3; ++I)
        if (ClassName[I] >= 'A' && ClassName[I] <= 'Z')
            S += ClassName[I];
    return S.empty() ? ClassName.substr(From, 3) : S;
}

// The arrow of the select button: a pointer 12 pixels high with its tip at (X, Y).
void DrawArrow(TCanvas& C, int X, int Y) {
    const TPoint P[] = {{X, Y},          {X, Y + 11},    {X + 3, Y + 8}, {X + 5, Y + 12},
                        {X + 7, Y + 11}, {X + 5, Y + 7}, {X + 8, Y + 7}};
    C.Pen().SetColor(clBlack);
    C.Pen().SetStyle(TPenStyle::psSolid);
    C.Brush().SetColor(clBlack);
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    C.Polygon(P, int(std::size(P)));
}

} // namespace

struct TPaletteBar::TImpl {
    std::vector<TPage> Pages;
    int Active = -1;
    const TClassInfo* Chosen = nullptr;
    std::vector<std::string> Problems;
    int Pressed = -1;                // the button the left button went down on
    std::size_t HintButton = NoHint; // 1 + the button whose hint shows
    std::string Hint;
    TRect HintBox;

    const TPage* ActivePage() const {
        return Active >= 0 && Active < int(Pages.size()) ? &Pages[std::size_t(Active)] : nullptr;
    }
    // The page and the place on it of a class, or {-1, -1}.
    std::pair<int, int> Find(const TClassInfo* Class) const {
        for (std::size_t P = 0; P < Pages.size(); ++P)
            for (std::size_t I = 0; I < Pages[P].Items.size(); ++I)
                if (Pages[P].Items[I].Class == Class)
                    return {int(P), int(I)};
        return {-1, -1};
    }
};

const TClassInfo& TPaletteBar::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TPaletteBar>("TPaletteBar", &TCustomControl::StaticClassInfo())
            .Unit("Design")
            .Message(CM_MOUSELEAVE, &TPaletteBar::CMMouseLeave)
            .Build();
    return Info;
}

TPaletteBar::TPaletteBar(TComponent* AOwner) : TCustomControl(AOwner), FImpl(new TImpl) {
    // A click chooses on the release; a quick second click is a click of its own, not a double
    // click, so that it can put the button up again.
    SetControlStyle(csCaptureMouse | csOpaque);
    SetColor(clBtnFace);
    SetBounds(0, 0, 400, 0);
    Rebuild();
}

TPaletteBar::~TPaletteBar() {
    delete FImpl;
}

void TPaletteBar::Rebuild() {
    const std::string ActiveName = FImpl->ActivePage() ? FImpl->ActivePage()->Name : "";
    const TClassInfo* WasChosen = FImpl->Chosen;
    FImpl->Pages.clear();
    for (const TPalettePage& Page : PalettePages()) {
        TPage P{Page.Name, {}};
        for (const TPaletteItem& Item : Page.Items)
            P.Items.push_back({Item.Class, Item.Class->Name, LoadGlyph(Item)});
        FImpl->Pages.push_back(std::move(P));
    }
    FImpl->Active = FImpl->Pages.empty() ? -1 : 0;
    for (std::size_t I = 0; I < FImpl->Pages.size(); ++I)
        if (SameText(FImpl->Pages[I].Name, ActiveName))
            FImpl->Active = int(I);
    // The chosen class stays chosen, on its page, while the palette still has it; one that went
    // with its package is dropped, and the host hears of it (it must not place that class).
    auto [Page, Place] = FImpl->Find(WasChosen);
    if (WasChosen && Page >= 0)
        FImpl->Active = Page;
    else
        FImpl->Chosen = nullptr;
    FImpl->Pressed = -1;
    FImpl->HintButton = NoHint;
    FImpl->Hint.clear();
    SetHeight(PreferredHeight());
    Invalidate();
    if (WasChosen && !FImpl->Chosen && OnChoose)
        OnChoose(nullptr);
}

int TPaletteBar::PageCount() const {
    return int(FImpl->Pages.size());
}

const std::string& TPaletteBar::PageName(int Index) const {
    static const std::string None;
    return Index >= 0 && Index < PageCount() ? FImpl->Pages[std::size_t(Index)].Name : None;
}

int TPaletteBar::ActivePage() const {
    return FImpl->Active;
}

void TPaletteBar::SetActivePage(int Index) {
    if (Index < 0 || Index >= PageCount() || Index == FImpl->Active)
        return;
    FImpl->Active = Index;
    FImpl->Chosen = nullptr;
    FImpl->Pressed = -1;
    FImpl->HintButton = NoHint;
    FImpl->Hint.clear();
    Invalidate();
}

const TClassInfo* TPaletteBar::Chosen() const {
    return FImpl->Chosen;
}

void TPaletteBar::SetChosen(const TClassInfo* Class) {
    if (Class == FImpl->Chosen)
        return;
    if (Class) {
        const int Page = FImpl->Find(Class).first;
        if (Page < 0)
            throw EComponentError("The class " + Class->Name + " is on no page of the palette");
        SetActivePage(Page);
    }
    FImpl->Chosen = Class;
    Invalidate();
}

void TPaletteBar::ClickClass(std::string_view ClassName) {
    for (std::size_t P = 0; P < FImpl->Pages.size(); ++P)
        for (std::size_t I = 0; I < FImpl->Pages[P].Items.size(); ++I)
            if (SameText(FImpl->Pages[P].Items[I].Name, ClassName)) {
                SetActivePage(int(P));
                ClickButton(int(I) + 1);
                return;
            }
    throw EComponentError("The class " + std::string(ClassName) + " is on no page of the palette");
}

void TPaletteBar::ClickButton(int Index) {
    const TPage* Page = FImpl->ActivePage();
    if (!Page || Index < 0 || Index > int(Page->Items.size()))
        return;
    const TClassInfo* Class = Index == 0 ? nullptr : Page->Items[std::size_t(Index - 1)].Class;
    SetChosen(Class == FImpl->Chosen ? nullptr : Class);
    if (OnChoose)
        OnChoose(FImpl->Chosen);
}

void TPaletteBar::SetProblems(std::vector<std::string> Lines) {
    if (Lines == FImpl->Problems)
        return;
    FImpl->Problems = std::move(Lines);
    SetHeight(PreferredHeight());
    Invalidate();
}

const std::vector<std::string>& TPaletteBar::Problems() const {
    return FImpl->Problems;
}

// The geometry. Text is measured with the control's font on a canvas of its own, so that it
// can be asked for outside a paint.

namespace {

TSize Measure(const TFont& Font, std::string_view Text) {
    TCanvas C;
    C.Font().Assign(Font);
    return C.TextExtent(Text);
}

int TabHeight(const TFont& Font) {
    return Measure(Font, "Ag").cy + 6;
}

int LineHeight(const TFont& Font) {
    return Measure(Font, "Ag").cy + 1;
}

} // namespace

TRect TPaletteBar::TabRect(int Page) const {
    if (Page < 0 || Page >= PageCount())
        return {};
    const TFont& F = Font();
    int X = TabsLeft;
    for (int I = 0;; ++I) {
        const int W = Measure(F, FImpl->Pages[std::size_t(I)].Name).cx + 2 * TabPadding;
        if (I == Page)
            return {X, 0, X + W, TabHeight(F)};
        X += W;
    }
}

int TPaletteBar::ButtonCount() const {
    const TPage* Page = FImpl->ActivePage();
    return Page ? int(Page->Items.size()) + 1 : 0;
}

TRect TPaletteBar::ButtonRect(int Button) const {
    if (Button < 0 || Button >= ButtonCount())
        return {};
    const int Top = TabHeight(Font()) + ButtonsMargin;
    const int Left = Button == 0 ? ButtonsLeft : ButtonsLeft + ArrowGap + Button * ButtonSize;
    return Bounds(Left, Top, ButtonSize, ButtonSize);
}

int TPaletteBar::PreferredHeight() const {
    const TFont& F = Font();
    int H = TabHeight(F) + ButtonsMargin + ButtonSize + ButtonsMargin + 2;
    if (!FImpl->Problems.empty())
        H += int(FImpl->Problems.size()) * LineHeight(F) + 2;
    return H;
}

std::string TPaletteBar::HintAt(int X, int Y) const {
    for (int I = 1; I < ButtonCount(); ++I)
        if (ButtonRect(I).Contains({X, Y}))
            return FImpl->ActivePage()->Items[std::size_t(I - 1)].Name;
    return "";
}

const std::string& TPaletteBar::ShownHint() const {
    return FImpl->Hint;
}

TRect TPaletteBar::HintRect() const {
    return FImpl->Hint.empty() ? TRect{} : FImpl->HintBox;
}

// The mouse.

namespace {

int ButtonAt(const TPaletteBar& Bar, int X, int Y) {
    for (int I = 0; I < Bar.ButtonCount(); ++I)
        if (Bar.ButtonRect(I).Contains({X, Y}))
            return I;
    return -1;
}

} // namespace

void TPaletteBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != TMouseButton::mbLeft)
        return;
    FImpl->HintButton = NoHint; // a press puts the hint away, as a tooltip goes
    FImpl->Hint.clear();
    for (int I = 0; I < PageCount(); ++I)
        if (TabRect(I).Contains({X, Y})) {
            const bool Dropped = I != FImpl->Active && FImpl->Chosen;
            SetActivePage(I);
            if (Dropped && OnChoose)
                OnChoose(nullptr);
            return;
        }
    FImpl->Pressed = ButtonAt(*this, X, Y);
    Invalidate();
}

void TPaletteBar::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    if (FImpl->Pressed < 0)
        ShowHintFor(ButtonAt(*this, X, Y), X, Y);
}

void TPaletteBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != TMouseButton::mbLeft || FImpl->Pressed < 0)
        return;
    const int Pressed = std::exchange(FImpl->Pressed, -1);
    Invalidate();
    if (ButtonAt(*this, X, Y) == Pressed)
        ClickButton(Pressed);
}

void TPaletteBar::CMMouseLeave(TMessage& Message) {
    RTL_INHERITED_MESSAGE(TPaletteBar, Message);
    ShowHintFor(-1, 0, 0);
}

void TPaletteBar::FontChanged() {
    TCustomControl::FontChanged();
    SetHeight(PreferredHeight());
    Invalidate();
}

// The hint box appears beside the pointer when it comes onto a class's button, and stays where
// it appeared while the pointer is over that button; inside the bar, which is all it paints.
void TPaletteBar::ShowHintFor(int Button, int X, int Y) {
    const std::string Text =
        Button > 0 ? HintAt(ButtonRect(Button).Left, ButtonRect(Button).Top) : std::string();
    const std::size_t Key = Text.empty() ? NoHint : std::size_t(Button) + 1;
    if (Key == FImpl->HintButton)
        return;
    FImpl->HintButton = Key;
    FImpl->Hint = Text;
    if (!Text.empty()) {
        const TSize Ext = Measure(Font(), Text);
        const int W = Ext.cx + 2 * HintPadding, H = Ext.cy + 2 * HintPadding;
        const int L = std::max(0, std::min(X + HintOffset, ClientWidth() - W));
        const int T = std::max(0, std::min(Y + HintOffset, ClientHeight() - H));
        FImpl->HintBox = Bounds(L, T, W, H);
    }
    Invalidate();
}

// Painting.

void TPaletteBar::Paint() {
    TCanvas& C = Canvas();
    C.Font().Assign(Font());
    const TRect Client = ClientRect();
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    C.Brush().SetColor(Color());
    C.FillRect(Client);

    // The page: a raised frame under the tabs. The active tab stands out above the others, a
    // little wider, and opens into the page.
    const int TabH = TabHeight(Font());
    TRect PageFrame{Client.Left, TabH, Client.Right, Client.Bottom};
    DrawEdge(C.Handle(), PageFrame, EDGE_RAISED, BF_RECT);
    C.Brush().SetStyle(TBrushStyle::bsClear);
    for (int I = 0; I < PageCount(); ++I) {
        if (I == FImpl->Active)
            continue;
        TRect R = TabRect(I);
        R.Top += 2;
        const TRect Text = R;
        DrawEdge(C.Handle(), R, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        C.Font().SetColor(clBtnText);
        C.TextOut(Text.Left + TabPadding, Text.Top + 2, PageName(I));
    }
    if (FImpl->ActivePage()) {
        const TRect Tab = TabRect(FImpl->Active);
        TRect R{Tab.Left - 2, Tab.Top, Tab.Right + 2, Tab.Bottom + 2};
        C.Brush().SetStyle(TBrushStyle::bsSolid);
        C.Brush().SetColor(Color());
        C.FillRect(R);
        DrawEdge(C.Handle(), R, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        C.Brush().SetStyle(TBrushStyle::bsClear);
        C.Font().SetColor(clBtnText);
        C.TextOut(Tab.Left + TabPadding, Tab.Top + 2, PageName(FImpl->Active));
    }

    for (int I = 0; I < ButtonCount(); ++I)
        PaintButton(I);

    C.Brush().SetStyle(TBrushStyle::bsClear);
    C.Font().SetColor(clRed);
    const int Lh = LineHeight(Font());
    int Y = ButtonRect(0).Bottom + ButtonsMargin;
    if (ButtonCount() == 0)
        Y = TabH + ButtonsMargin + ButtonSize + ButtonsMargin;
    for (const std::string& Line : FImpl->Problems) {
        C.TextOut(ButtonsLeft, Y, Line);
        Y += Lh;
    }

    if (!FImpl->Hint.empty()) {
        const TRect Box = FImpl->HintBox;
        C.Brush().SetStyle(TBrushStyle::bsSolid);
        C.Brush().SetColor(clInfoBk);
        C.FillRect(Box);
        C.Brush().SetColor(clInfoText);
        C.FrameRect(Box);
        C.Brush().SetStyle(TBrushStyle::bsClear);
        C.Font().SetColor(clInfoText);
        C.TextOut(Box.Left + HintPadding, Box.Top + HintPadding, FImpl->Hint);
    }
}

// A button: raised while up, sunken and over a dithered face while down (the chosen class, or
// the arrow when nothing is chosen) or while the left button holds it; the picture moves one
// pixel down and right when it is down.
void TPaletteBar::PaintButton(int Index) {
    TCanvas& C = Canvas();
    const TPage* Page = FImpl->ActivePage();
    const TItem* Item = Index > 0 ? &Page->Items[std::size_t(Index - 1)] : nullptr;
    const bool Chosen = Item ? Item->Class == FImpl->Chosen : !FImpl->Chosen;
    const bool Down = Chosen || Index == FImpl->Pressed;
    TRect R = ButtonRect(Index);
    const TRect Face{R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2};
    if (Chosen) {
        for (int Y = Face.Top; Y < Face.Bottom; ++Y)
            for (int X = Face.Left; X < Face.Right; ++X)
                C.SetPixel(X, Y, (X + Y) % 2 ? clBtnHighlight : clBtnFace);
    }
    DrawEdge(C.Handle(), R, Down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    const int Shift = Down ? 1 : 0;
    if (!Item) {
        DrawArrow(C, Face.Left + 8 + Shift, Face.Top + 5 + Shift);
        return;
    }
    if (Item->Glyph) {
        const TBitmap& G = *Item->Glyph;
        int W = G.Width(), H = G.Height();
        if (W > BitmapSize || H > BitmapSize) { // scaled down to fit, its shape kept
            const int Longer = std::max(W, H);
            W = std::max(1, W * BitmapSize / Longer);
            H = std::max(1, H * BitmapSize / Longer);
        }
        const int L = Face.Left + (Face.Width() - W) / 2 + Shift;
        const int T = Face.Top + (Face.Height() - H) / 2 + Shift;
        if (W == G.Width() && H == G.Height())
            C.Draw(L, T, G);
        else
            C.StretchDraw(Bounds(L, T, W, H), G);
        return;
    }
    const std::string Text = ShortName(Item->Name);
    const TSize Ext = C.TextExtent(Text);
    C.Brush().SetStyle(TBrushStyle::bsClear);
    C.Font().SetColor(clBtnText);
    C.TextRect(Face, Face.Left + (Face.Width() - Ext.cx) / 2 + Shift,
               Face.Top + (Face.Height() - Ext.cy) / 2 + Shift, Text);
}

} // namespace MirageDesign
