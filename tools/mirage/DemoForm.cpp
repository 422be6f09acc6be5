#include "DemoForm.h"

#include "Command.h"
#include "stdctrls/Image.h"
#include "stdctrls/Label.h"
#include "stdctrls/Panel.h"
#include "stdctrls/Shape.h"

#include <cmath>

namespace MirageTool {

using namespace Rtl;

namespace {

// A colourful picture: a hue sweep from left to right, darkening towards the bottom, with
// white and black bars so that every copy mode shows what it does.
void PaintBackground(TBitmap& B, int W, int H) {
    B.SetSize(W, H);
    for (int Y = 0; Y < H; ++Y) {
        std::uint32_t* Row = B.ScanLine(Y);
        double Light = 1.0 - 0.6 * Y / std::max(1, H - 1);
        for (int X = 0; X < W; ++X) {
            double Hue = 6.0 * X / std::max(1, W);
            double F = Hue - std::floor(Hue);
            double R = 0, G = 0, Bl = 0;
            switch (int(Hue) % 6) {
            case 0:
                R = 1, G = F;
                break;
            case 1:
                R = 1 - F, G = 1;
                break;
            case 2:
                G = 1, Bl = F;
                break;
            case 3:
                G = 1 - F, Bl = 1;
                break;
            case 4:
                R = F, Bl = 1;
                break;
            default:
                R = 1, Bl = 1 - F;
                break;
            }
            auto C = [&](double V) { return std::uint32_t(std::lround(255 * V * Light)); };
            Row[X] = (C(R) << 16) | (C(G) << 8) | C(Bl);
        }
    }
    TCanvas& Cv = B.Canvas();
    Cv.Brush().SetStyle(TBrushStyle::bsSolid);
    for (int I = 0; I < 8; ++I) {
        Cv.Brush().SetColor(I % 2 ? clBlack : clWhite);
        Cv.FillRect(Bounds(0, 40 + I * 48, W, 10));
    }
}

} // namespace

std::unique_ptr<TForm> BuildDemoForm() {
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetName("DemoForm");
    Form->SetCaption("Mirage demo");
    Form->SetClientWidth(760);
    Form->SetClientHeight(500);

    auto* Picture = new TImage(Form.get());
    Picture->SetName("Background");
    Picture->SetBounds(0, 0, 760, 420);
    TBitmap Back;
    PaintBackground(Back, 760, 420);
    Picture->Picture().SetBitmap(Back);
    Picture->SetParent(Form.get());

    auto* Circle = new TShape(Form.get());
    Circle->SetName("Circle");
    Circle->SetShape(TShapeType::stCircle);
    Circle->SetBounds(600, 250, 140, 140);
    Circle->Brush().SetColor(clYellow);
    Circle->Pen().SetWidth(3);
    Circle->SetParent(Form.get());

    // The labels are the package's TMirageLabel, found in the class registry once the package
    // is loaded; the copy mode is set through its published property.
    LoadControlsPackage();
    const TClassInfo& LabelClass = FindClass("TMirageLabel");
    const TPropInfo* ModeProp = LabelClass.FindProperty("MirageMode");
    if (!ModeProp || !ModeProp->Enum || !ModeProp->SetOrd)
        throw EPackageError("TMirageLabel has no MirageMode property");
    const TColor Colors[] = {clRed, clLime, clBlue, clYellow, clFuchsia};
    for (int I = 0; I < int(ModeProp->Enum->Names.size()); ++I) {
        std::unique_ptr<TComponent> Made(LabelClass.Factory(Form.get()));
        auto* L = dynamic_cast<TLabel*>(Made.get());
        if (!L)
            throw EPackageError("TMirageLabel is not a label");
        Made.release();
        L->SetName("Label" + std::to_string(I + 1));
        L->SetAutoSize(false);
        L->SetBounds(20 + (I % 3) * 245, 20 + (I / 3) * 78, 230, 64);
        L->SetTransparent(true);
        L->SetColor(Colors[I % 5]);
        ModeProp->SetOrd(*L, I);
        L->SetAlignment(TAlignment::taCenter);
        L->SetLayout(TTextLayout::tlCenter);
        L->SetCaption(*ModeProp->Enum->NameOf(I));
        L->Font().SetHeight(-16);
        L->Font().SetStyle(FontStyleBit(TFontStyle::fsBold));
        // Black on black would hide the caption of the modes that darken.
        if (I == 0 || I == 9)
            L->Font().SetColor(clWhite);
        L->SetParent(Form.get());
    }

    // Below the picture: the package's buttons on a panel, in their states, made and set up
    // through the class registry like the labels.
    auto* Panel = new TPanel(Form.get());
    Panel->SetName("Buttons");
    Panel->SetCaption("");
    Panel->SetBounds(0, 420, 760, 80);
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
    Note->SetCaption("Overlays combined with what lies beneath: labels, buttons and speed buttons");
    Note->SetBounds(12, 50, 600, 17);
    Note->SetParent(Panel);
    return Form;
}

} // namespace MirageTool
