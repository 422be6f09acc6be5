#pragma once
// TPaletteBar: the component palette across the top of the host: a row of tabs, one a palette
// page (the runtime's "Standard" first, then each installed package's pages in the order they
// were registered), and under the active tab an arrow button (choose nothing: select) and one
// button a class, showing the class's palette bitmap, with the class name as its hint.
// A line under the buttons tells what went wrong loading a package, when something did.
//
// A click on a tab shows its page (and drops the choice); a press and release on a button
// chooses its class, on the chosen one again (or on the arrow) chooses nothing, and fires
// OnChoose. The button under the pointer shows its hint in a small box of the bar's own, since
// the runtime shows no hints. The bar keeps its height to what it shows (PreferredHeight).

#include <mirage/base/TypInfo.h>
#include <mirage/core/WinControl.h>
#include <mirage/graphics/Types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace MirageDesign {

class TPaletteBar : public Rtl::TCustomControl {
    RTL_DECLARE_CLASS(TPaletteBar)
public:
    explicit TPaletteBar(Rtl::TComponent* AOwner);
    ~TPaletteBar() override;

    // Builds the tabs and buttons again from Rtl::PalettePages() (after a package is loaded or
    // unloaded); the active page is kept when it is still there.
    void Rebuild();
    int PageCount() const;
    const std::string& PageName(int Index) const;
    // -1 while there are no pages. Setting another page drops the choice; an index that is not
    // a page's is ignored.
    int ActivePage() const;
    void SetActivePage(int Index);

    // The class whose button is down, or nullptr (the arrow).
    const Rtl::TClassInfo* Chosen() const;
    // Shows the class's page and puts its button down (OnChoose is not called); EComponentError
    // for a class on no page.
    void SetChosen(const Rtl::TClassInfo* Class);
    // Shows the page of the class named ClassName and clicks its button; EComponentError when
    // no page has it.
    void ClickClass(std::string_view ClassName);

    // Messages shown under the buttons (a package that failed to load), one a line, in red.
    void SetProblems(std::vector<std::string> Lines);
    const std::vector<std::string>& Problems() const;

    // Where things are, in client coordinates: the tab of a page, and the buttons of the active
    // page (0 the arrow, 1 + I its class I). Empty rectangles for what is not there.
    Rtl::TRect TabRect(int Page) const;
    Rtl::TRect ButtonRect(int Button) const;
    int ButtonCount() const;
    // The hint of the button at (X, Y): its class name; "" for the arrow and elsewhere.
    std::string HintAt(int X, int Y) const;
    // The hint shown now ("" when none) and its box.
    const std::string& ShownHint() const;
    Rtl::TRect HintRect() const;
    // The height that shows the tabs, the buttons and the problems.
    int PreferredHeight() const;

    void Paint() override;
    // Called when a button is clicked (nullptr for the arrow).
    std::function<void(const Rtl::TClassInfo*)> OnChoose;

protected:
    void MouseDown(Rtl::TMouseButton Button, Rtl::TShiftState Shift, int X, int Y) override;
    void MouseMove(Rtl::TShiftState Shift, int X, int Y) override;
    void MouseUp(Rtl::TMouseButton Button, Rtl::TShiftState Shift, int X, int Y) override;
    void FontChanged() override;
    void CMMouseLeave(Rtl::TMessage& Message);

private:
    // A click on button Index of the active page, as the user makes it.
    void ClickButton(int Index);
    void ShowHintFor(int Button, int X, int Y);
    void PaintButton(int Index);
    struct TImpl;
    TImpl* FImpl;
};

} // namespace MirageDesign
