// hello: a form built in code with the three Mirage controls, a click handler, and a second
// form loaded from a file. In a window by default; with --headless it clicks the button itself
// and writes both forms as PNGs.

#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Forms.h>
#include <mirage/display/HeadlessBackend.h>
#include <mirage/display/SdlBackend.h>
#include <mirage/graphics/Png.h>
#include <mirage/stdctrls/Shape.h>
#include <mirage/streaming/Streaming.h>

#include <cstring>
#include <iostream>
#include <memory>

using namespace Rtl;
using namespace MiraCtrl;

int main(int argc, char** argv) {
    bool Headless = argc > 1 && std::strcmp(argv[1], "--headless") == 0;
    RegisterClasses(); // the form reader creates the controls by their class names

    TForm Form(nullptr);
    Form.SetCaption("Hello, Mirage");
    Form.SetClientWidth(300);
    Form.SetClientHeight(120);

    auto* Band = new TShape(&Form);
    Band->SetBounds(0, 0, 300, 60);
    Band->Brush().SetColor(clNavy);
    Band->SetParent(&Form);

    auto* Label = new TMirageLabel(&Form);
    Label->SetName("Greeting");
    Label->SetAutoSize(false);
    Label->SetBounds(10, 10, 280, 40);
    Label->SetTransparent(true);
    Label->SetColor(clYellow);
    Label->SetMirageMode(TMirageCopyMode::SrcPaint);
    Label->SetCaption("Click the button");
    Label->SetLayout(TTextLayout::tlCenter);
    Label->SetAlignment(TAlignment::taCenter);
    Label->SetParent(&Form);

    auto* Button = new TMirageButton(&Form);
    Button->SetName("Hello");
    Button->SetCaption("Hello");
    Button->SetBounds(10, 80, 90, 25);
    Button->SetParent(&Form);

    auto* Speed = new TMiraSpeedBtn(&Form);
    Speed->SetName("Speed");
    Speed->SetCaption("Speed");
    Speed->SetFlat(true);
    Speed->SetBounds(110, 80, 90, 25);
    Speed->SetParent(&Form);

    int Clicks = 0;
    Button->OnClick = [&](TObject*) {
        ++Clicks;
        Label->SetCaption("Hello! (" + std::to_string(Clicks) + ")");
    };

    // The second form comes from a file; its button's OnClick names a handler we register.
    TForm Second(nullptr);
    Second.RegisterHandler("CloseClick", [&](TObject*, const TEventArgs&) {
        std::cout << "second form: Close clicked\n";
    });
    ReadFormFileInto(Second, std::string(HELLO_DIR) + "/second.dfm");

    if (Headless) {
        THeadlessBackend Input(Form);
        Input.Click(20, 90);
        Input.Paint();
        WritePng("hello.png", Form.Surface().Pixels());
        THeadlessBackend SecondInput(Second);
        SecondInput.Key('c', ssAlt);
        Second.PaintAll();
        WritePng("second.png", Second.Surface().Pixels());
        std::cout << "clicks: " << Clicks << ", label: " << Label->Caption() << "\n";
        return Clicks == 1 ? 0 : 1;
    }
    TSdlBackend Window(Form);
    return Window.Run();
}
