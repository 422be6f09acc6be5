#include "DemoForm.h"

#include "Command.h"
#include "stdctrls/Image.h"
#include "stdctrls/Label.h"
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
    Form->SetClientHeight(420);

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
        L->SetParent(Form.get());
    }
    return Form;
}

} // namespace MirageTool
