#pragma once
// TPaletteBar: the component palette across the top of the host: a row of tabs, one a palette
// page (the runtime's "Standard" first, then each installed package's pages in the order they
// were registered), and under the active tab an arrow button (choose nothing: select) and one
// button a class, showing the class's palette bitmap, with the class name as its hint.
// A line under the buttons tells what went wrong loading a package, when something did.

#include <mirage/base/TypInfo.h>
#include <mirage/core/WinControl.h>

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
    int ActivePage() const;
    void SetActivePage(int Index);

    // The class whose button is down, or nullptr (the arrow).
    const Rtl::TClassInfo* Chosen() const;
    void SetChosen(const Rtl::TClassInfo* Class);
    // Shows the page of the class named ClassName and clicks its button; EComponentError when
    // no page has it.
    void ClickClass(std::string_view ClassName);

    // Messages shown under the buttons (a package that failed to load).
    void SetProblems(std::vector<std::string> Lines);

    void Paint() override;
    // Called when a button is clicked (nullptr for the arrow).
    std::function<void(const Rtl::TClassInfo*)> OnChoose;

private:
    struct TImpl;
    TImpl* FImpl;
};

} // namespace MirageDesign
