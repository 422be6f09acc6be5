#pragma once
// TDesignHost: the host window of mirage design, a form of the runtime's own controls: the
// palette bar across the top, the form pane in the middle and the object inspector on the
// right, laid out by Align so that the window resizes. Its caption is the designed form's name
// and file, with " *" while there are unsaved changes. Ctrl+S saves.

#include <mirage/core/Forms.h>
#include <mirage/display/EventScript.h>
#include <mirage/stdctrls/Panel.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MirageDesign {

class TDesigner;
class TFormPane;
class TObjectInspector;
class TPaletteBar;

class TDesignHost {
public:
    explicit TDesignHost(std::unique_ptr<TDesigner> Designer);
    ~TDesignHost();
    TDesignHost(const TDesignHost&) = delete;
    TDesignHost& operator=(const TDesignHost&) = delete;

    Rtl::TCustomForm& Window() { return *FWindow; }
    TDesigner& Designer() { return *FDesigner; }
    TPaletteBar& Palette() { return *FPalette; }
    TFormPane& Pane() { return *FPane; }
    TObjectInspector& Inspector() { return *FInspector; }

    // How event scripts play on the host: pointer positions in the designed form's client
    // coordinates, whole (a point on the form out of the pane's view is scrolled to first, as a
    // user would), set on the designed form, and two lines of the host's own:
    //   palette CLASS            the palette button of that class is clicked
    //   inspect PROPERTY VALUE   the inspector's row of PROPERTY (Font.Height reaches into a
    //                            sub-object) gets VALUE typed and Enter
    Rtl::TScriptHost ScriptHost();
    // The host window's client point of the designed form's client point P.
    Rtl::TPoint FormToWindow(Rtl::TPoint P) const;
    // Where things are in the window, for a test driving it from outside, one line each:
    // "where form X Y" (the designed form's client origin), "where tab PAGE X Y",
    // "where palette CLASS X Y" (each palette button's centre; Palette lists every page, which
    // it shows in turn and then shows the first again), "where inspector PATH X Y" (the centre
    // of each value cell in view).
    std::vector<std::string> WhereLines(bool Palette);
    // Called after every change of the designed form and of the selection, once the views
    // have followed.
    std::function<void()> OnChanged;
    // The window's caption: "Form1 - app.dfm", with " *" while modified.
    std::string Title() const;
    // Ctrl+S: saves the designed form; the status line says where, or why not.
    bool Save();
    // A line at the bottom of the window (what was saved, what went wrong).
    void ShowStatus(const std::string& Text);
    const std::string& Status() const;
    // Lines under the palette's buttons (a package that failed to load).
    void SetProblems(std::vector<std::string> Lines);
    // Asked when the window is closed with unsaved changes; true lets it close (it may save
    // first). Without one, closing is refused while there are unsaved changes.
    std::function<bool()> ConfirmClose;
    bool CanClose();
    // A ConfirmClose where no message box can be shown: the first close tells in the status line
    // that there are unsaved changes and refuses; a second close, with no change to the form
    // between the two, discards them. A change withdraws the warning (and clears it from the
    // status line), so an undo back to the saved form leaves no word of unsaved changes.
    bool WarnBeforeClose();
    // Ctrl+Q: closes the window through this, once CanClose agrees (the backend's Quit).
    std::function<void()> OnQuit;

private:
    bool EditBoxFocused() const;
    // Runs an edit of the host's own keys: what it refuses goes to the status line (or, once a
    // script plays, to the script).
    void Guarded(const std::function<void()>& Edit);

    std::unique_ptr<TDesigner> FDesigner;
    std::unique_ptr<Rtl::TCustomForm> FWindow;
    TPaletteBar* FPalette = nullptr;
    TFormPane* FPane = nullptr;
    TObjectInspector* FInspector = nullptr;
    Rtl::TPanel* FStatus = nullptr;
    bool FRaise = false;
    bool FCloseWarned = false;
};

} // namespace MirageDesign
