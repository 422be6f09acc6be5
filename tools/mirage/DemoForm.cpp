#include "DemoForm.h"

#include "Command.h"
#include <mirage/stdctrls/Image.h>
#include <mirage/stdctrls/Label.h>
#include <mirage/stdctrls/Panel.h>

#include <algorithm>
#include <iterator>

namespace MirageTool {

using namespace Rtl;

namespace {

// The grid of the fifteen labels: three columns of five, each over the same strip.
constexpr int CellLeft = 14, CellTop = 12, CellWidth = 236, CellGapX = 12, CellGapY = 10;
constexpr int StripHeight = 70; // what lies beneath one label
constexpr int BandHeight = 24;  // the strip's top: plain white, under the caption
constexpr int LabelHeight = 56; // the strip's last rows stay uncovered, to compare with
constexpr int Columns = 3, Rows = 5;
constexpr int PictureHeight = CellTop + Rows * (StripHeight + CellGapY);

// The colour bars of the strip, left to right: the corners of the colour cube.
constexpr TColor Bars[] = {clWhite, clYellow, clAqua, clLime, clFuchsia, clRed, clBlue, clBlack};

TPoint CellOrigin(int Index) {
    return {CellLeft + (Index % Columns) * (CellWidth + CellGapX),
            CellTop + (Index / Columns) * (StripHeight + CellGapY)};
}

// A dark ground with one strip under each label: a white band for the caption above eight
// colour bars, so that every mode is seen over the same colours and compared with them.
void PaintBackground(TBitmap& B, int W, int H) {
    B.SetSize(W, H, TColor(0x00504840));
    TCanvas& Cv = B.Canvas();
    Cv.Brush().SetStyle(TBrushStyle::bsSolid);
    for (int I = 0; I < Columns * Rows; ++I) {
        TPoint At = CellOrigin(I);
        Cv.Brush().SetColor(clWhite);
        Cv.FillRect(Bounds(At.X, At.Y, CellWidth, BandHeight));
        const int N = int(std::size(Bars));
        for (int Bar = 0; Bar < N; ++Bar) {
            int X0 = At.X + CellWidth * Bar / N, X1 = At.X + CellWidth * (Bar + 1) / N;
            Cv.Brush().SetColor(Bars[Bar]);
            Cv.FillRect(TRect{X0, At.Y + BandHeight, X1, At.Y + StripHeight});
        }
    }
}

// Each mode's overlay colour, and the caption colour that stands out from what the mode makes
// of the white band (worked out by hand from the truth tables; the canvas's brush, the pattern,
// is white).
struct TLabelLook {
    const char* Mode;
    TColor Color;
    TColor Caption;
};
constexpr TLabelLook LabelLooks[] = {
    {"Blackness", clRed, clWhite},    // black
    {"DstInvert", clRed, clWhite},    // not white: black
    {"MergeCopy", clBlue, clWhite},   // blue and white: blue
    {"MergePaint", clLime, clBlack},  // not lime or white: white
    {"NotSrcCopy", clBlue, clBlack},  // not blue: yellow
    {"NotSrcErase", clRed, clWhite},  // not (red or white): black
    {"PatCopy", clRed, clBlack},      // the white brush
    {"PatInvert", clRed, clWhite},    // white xor white: black
    {"PatPaint", clRed, clBlack},     // white
    {"SrcAnd", clYellow, clBlack},    // yellow and white: yellow
    {"SrcCopy", clRed, clWhite},      // red
    {"SrcErase", clFuchsia, clWhite}, // fuchsia and not white: black
    {"SrcInvert", clYellow, clWhite}, // yellow xor white: blue
    {"SrcPaint", clBlue, clBlack},    // blue or white: white
    {"Whiteness", clRed, clBlack},    // white
};

const TLabelLook* LookOf(const std::string& Mode) {
    for (const TLabelLook& Look : LabelLooks)
        if (Mode == Look.Mode)
            return &Look;
    return nullptr;
}

} // namespace

std::unique_ptr<TForm> BuildDemoForm() {
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetName("DemoForm");
    Form->SetCaption("Mirage demo");
    Form->SetClientWidth(760);
    Form->SetClientHeight(PictureHeight + 80);

    auto* Picture = new TImage(Form.get());
    Picture->SetName("Background");
    Picture->SetBounds(0, 0, 760, PictureHeight);
    TBitmap Back;
    PaintBackground(Back, 760, PictureHeight);
    Picture->Picture().SetBitmap(Back);
    Picture->SetParent(Form.get());

    // The labels are the package's TMirageLabel, found in the class registry once the package
    // is loaded; the copy mode is set through its published property.
    LoadControlsPackage();
    const TClassInfo& LabelClass = FindClass("TMirageLabel");
    const TPropInfo* ModeProp = LabelClass.FindProperty("MirageMode");
    if (!ModeProp || !ModeProp->Enum || !ModeProp->SetOrd)
        throw EPackageError("TMirageLabel has no MirageMode property");
    const int Count = std::min(int(ModeProp->Enum->Names.size()), Columns * Rows);
    for (int I = 0; I < Count; ++I) {
        std::unique_ptr<TComponent> Made(LabelClass.Factory(Form.get()));
        auto* L = dynamic_cast<TLabel*>(Made.get());
        if (!L)
            throw EPackageError("TMirageLabel is not a label");
        Made.release();
        const std::string ModeName = *ModeProp->Enum->NameOf(I);
        const TLabelLook* Look = LookOf(ModeName);
        TPoint At = CellOrigin(I);
        L->SetName("Label" + std::to_string(I + 1));
        L->SetAutoSize(false);
        L->SetBounds(At.X, At.Y, CellWidth, LabelHeight);
        L->SetTransparent(true);
        L->SetColor(Look ? Look->Color : clRed);
        ModeProp->SetOrd(*L, I);
        L->SetAlignment(TAlignment::taCenter);
        L->SetLayout(TTextLayout::tlTop);
        L->SetCaption(ModeName);
        L->Font().SetHeight(-16);
        L->Font().SetStyle(FontStyleBit(TFontStyle::fsBold));
        L->Font().SetColor(Look ? Look->Caption : clBlack);
        L->SetParent(Form.get());
    }

    // Below the picture: the package's buttons on a panel, in their states, made and set up
    // through the class registry like the labels.
    auto* Panel = new TPanel(Form.get());
    Panel->SetName("Buttons");
    Panel->SetCaption("");
    Panel->SetBounds(0, PictureHeight, 760, 80);
    Panel->SetColor(clCream);
    Panel->SetParent(Form.get());
    auto Make = [&](const char* ClassName, const std::string& Name, const char* Caption, int X,
                    int W) {
        std::unique_ptr<TComponent> Made(FindClass(ClassName).Factory(Form.get()));
        auto* C = dynamic_cast<TControl*>(Made.get());
        if (!C)
            throw EPackageError(std::string(ClassName) + " is not a control");
        Made.release();
        C->SetName(Name);
        C->SetCaption(Caption);
        C->SetBounds(X, 12, W, 25);
        C->SetParent(Panel);
        return C;
    };
    auto Set = [](TControl* C, const char* Prop, std::int64_t Value) {
        const TPropInfo* P = C->ClassInfo().FindProperty(Prop);
        if (!P || !P->SetOrd)
            throw EPackageError(C->ClassName() + " has no property " + Prop);
        P->SetOrd(*C, Value);
    };
    auto Mode = [&](const char* Name) { return *ModeProp->Enum->ValueOf(Name); };
    const char* Groups[] = {"Red", "Green", "Blue"};
    const TColor GroupColors[] = {clRed, clLime, clBlue};
    for (int I = 0; I < 3; ++I) {
        TControl* B = Make("TMirageButton", Groups[I], Groups[I], 12 + I * 88, 80);
        Set(B, "ColorBtn", GroupColors[I]);
        Set(B, "MirageMode", Mode("SrcAnd"));
        Set(B, "GroupIndex", 1);
        Set(B, "Down", I == 1);
        // SrcAnd keeps a white caption's pixels as the panel's: pale on red and blue.
        if (I != 1)
            B->Font().SetColor(clWhite);
    }
    TControl* Flat = Make("TMirageButton", "Flat", "Flat", 290, 80);
    Set(Flat, "Flat", 1);
    Set(Flat, "ColorBtn", clAqua);
    TControl* Off = Make("TMirageButton", "Off", "Disabled", 378, 80);
    Off->SetEnabled(false);
    Set(Off, "ColorBtn", clYellow);
    for (int I = 0; I < 2; ++I) {
        TControl* S = Make("TMiraSpeedBtn", "Speed" + std::to_string(I + 1),
                           I == 0 ? "Speed" : "Flat speed", 466 + I * 96, 88);
        Set(S, "Flat", I == 1);
    }
    auto* Note = new TLabel(Form.get());
    Note->SetName("Note");
    Note->SetCaption("Above, each copy mode over the same colours (the last rows of each strip "
                     "left uncovered); here, the buttons in their states");
    Note->SetBounds(12, 50, 736, 17);
    Note->SetParent(Panel);
    return Form;
}

} // namespace MirageTool
