#pragma once
// TDesigner: the designed form and every edit of it. The form and everything on it are in
// csDesigning; every edit goes through the published property's setter as the form reader sets
// it; undo and redo keep snapshots of the whole form as form text (with the names of the
// selection); the clipboard carries form text. The views (the form pane, the inspector, the host
// window's title) hear of every change through OnChange and OnSelectionChange and read what
// they show from here.
//
// Component pointers that the designer hands out are valid until the next change: an undo, a
// redo or a paste may rebuild the form's contents.
//
// Nothing is lost through a failure: an edit, an undo or a redo that cannot be carried out
// leaves the form as it was (its components, its properties, the selection) and raises why; a
// save writes only what its own reader reads back. After every edit the form is what its text
// reads to (a control that sizes itself, AutoSize, gets the size a read would give it).

#include <mirage/core/Forms.h>
#include <mirage/graphics/Types.h>
#include <mirage/streaming/Streaming.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace MirageDesign {

// The designer's grid: placing and dragging snap to it.
constexpr int GridStep = 8;
// V rounded to the nearest multiple of GridStep (halves upwards).
int SnapToGrid(int V);

class TDesigner {
public:
    // Takes Form; puts it and every component it owns in csDesigning. FileName is where Save
    // writes, in Encoding.
    TDesigner(std::unique_ptr<Rtl::TCustomForm> Form, std::string FileName,
              Rtl::TFormEncoding Encoding);
    ~TDesigner();
    TDesigner(const TDesigner&) = delete;
    TDesigner& operator=(const TDesigner&) = delete;

    // Reads FileName (either encoding) for design: event names are kept with handlers that do
    // nothing. Raises the reader's errors.
    static std::unique_ptr<TDesigner> Open(const std::string& FileName);
    // An empty TForm (Form1, 400 x 300 client pixels) that Save will write to FileName as text.
    static std::unique_ptr<TDesigner> New(const std::string& FileName);

    Rtl::TCustomForm& Form() const { return *FForm; }
    const std::string& FileName() const { return FFileName; }
    Rtl::TFormEncoding Encoding() const { return FEncoding; }

    // The selected controls, in the order they were selected; empty when the form itself is.
    const std::vector<Rtl::TControl*>& Selection() const { return FSelection; }
    // What the inspector shows: the selected controls, or the form when none is selected.
    std::vector<Rtl::TComponent*> Inspected() const;
    bool IsSelected(const Rtl::TControl& Control) const;
    // Selects Control alone (nullptr: the form).
    void Select(Rtl::TControl* Control);
    // Shift+click: adds Control to the selection or takes it out.
    void ToggleSelected(Rtl::TControl& Control);
    // Selects the children of Parent that R (Parent's client coordinates) touches; the form
    // when none.
    void SelectRect(Rtl::TWinControl& Parent, const Rtl::TRect& R);
    // Esc: the parent of the first selected control (the form's children select the form).
    void SelectParent();
    // Tab / Shift+Tab: the next (previous) control of the form in creation order, wrapping.
    void SelectNext(bool Forward);

    // The container a click at Pos (form client coordinates) places into: the topmost control
    // under Pos that accepts controls (csAcceptsControls), else the form.
    Rtl::TWinControl& ContainerAt(Rtl::TPoint Pos) const;
    // Places a new control of Class on Parent and selects it. R is in Parent's client
    // coordinates: an empty R places one of the class's default size with its top-left corner
    // at R's, snapped to the grid; otherwise R, snapped, is its rectangle. It is named by
    // UniqueName and, when it has a Caption, captioned with its name. One undo step.
    Rtl::TControl& Place(const Rtl::TClassInfo& Class, Rtl::TWinControl& Parent,
                         const Rtl::TRect& R);
    // The first free name of the class's kind: TMirageButton gives MirageButton1, 2, ...
    std::string UniqueName(const Rtl::TClassInfo& Class) const;

    // Moves (resizes) every selected control by DX, DY (DW, DH) pixels. One undo step.
    void MoveSelection(int DX, int DY);
    void ResizeSelection(int DW, int DH);
    // A gesture (a drag of the mouse) is one undo step however many changes it makes:
    // SetControlBounds between BeginGesture and EndGesture changes the form without a step of
    // its own. EndGesture makes the step when something changed.
    void BeginGesture();
    void SetControlBounds(Rtl::TControl& Control, const Rtl::TRect& R);
    void EndGesture();

    // Destroys the selected controls (and what they own and hold); the form is selected after.
    void DeleteSelection();
    // The selected controls as form text, one "object Name: TClass ... end" each.
    std::string SelectionText() const;
    // Puts SelectionText on the clipboard (nothing when the form is selected).
    void CopySelection();
    // Reads Text (form text of one or more objects) as new controls on the selected container
    // (a selected control that accepts controls, else the parent of the selection, else the
    // form), each renamed to UniqueName where its name is taken (or it has none), offset by a
    // grid step when a control of the same place exists, and selects them. References among
    // the pasted objects name the pasted copies; references to others stay. One undo step.
    // Raises the reader's error, placed in Text ("clipboard:3:5: ..."), and then nothing is
    // pasted; so is a paste that would make the form nest deeper or hold more objects than
    // Limits() allow.
    void PasteText(std::string_view Text);
    void Paste(); // from the clipboard

    // Sets the property at Path ("Caption", "Font.Height") of every inspected object to Value,
    // parsed as a form file's value is (see Rtl::SetPropertyValue), through its setter. One undo
    // step. A value the property refuses raises the reader's message, and every object keeps
    // its old value.
    void SetProperty(std::string_view Path, std::string_view Value);
    // Renames Component (the form, or a component the form owns) to Name through SetName: a
    // caption that still equals the old name follows (csSetCaption), and references to it are
    // written by the new name. The name must be an identifier that neither the form nor
    // another of its components has (case-insensitive); else EComponentError in SetName's
    // words, and nothing changes. One undo step.
    void Rename(Rtl::TComponent& Component, std::string_view Name);
    // Names the handler of an event of every inspected object ("" clears it): an identifier
    // of at most Rtl::MaxIdentLength characters, else EConvertError.
    void SetEventHandler(std::string_view Event, std::string_view Handler);

    bool CanUndo() const;
    bool CanRedo() const;
    // Go back (forward) one step. A step that cannot be carried out (its form does not read,
    // or the form as it is cannot be written) raises EFilerError ("undo: ...") and leaves the
    // form and the steps as they were.
    void Undo();
    void Redo();

    // The limits of the reader that reads the designer's files: what a paste may add up to,
    // and what Open and Save read with. The reader's own by default.
    const Rtl::TFormLimits& Limits() const { return FLimits; }
    void SetLimits(const Rtl::TFormLimits& Limits) { FLimits = Limits; }

    // Whether the form differs from the one last saved (or opened).
    bool Modified() const;
    // Writes the form to FileName in its encoding (replacing the file only once it is
    // written); Modified is false after. What the writer refuses, what its reader would not
    // read back, and a form that a failure left without what it had raise EWriteError: the
    // file stays as it was and Modified true.
    void Save();
    // Writes the form to Path in the same encoding, leaving FileName and Modified alone; raises
    // as Save does.
    void SaveCopy(const std::string& Path) const;

    // Called after every change of the form (an edit, an undo, a save) and of the selection.
    std::function<void()> OnChange;
    std::function<void()> OnSelectionChange;

private:
    struct TSnapshot {
        std::string Text;
        std::vector<std::string> Selected;
        // Taken of a form that a failure left without what it had (see FDamaged).
        bool Damaged = false;
    };
    TSnapshot Take() const;
    // Reads S into the form object (its components are destroyed first, its own properties
    // start from a new form's), selects by the names it keeps. S is read into a form of its
    // own first: when it does not read, the form is left as it is and EReadError says why,
    // in Doing's words ("undo: ..."). Should the read into the form itself fail all the same,
    // Fallback (the form as it was) is read instead. Touched tells whether the form was read
    // into at all.
    void Restore(const TSnapshot& S, std::string_view Doing, const TSnapshot* Fallback = nullptr,
                 bool* Touched = nullptr);
    // An undo (From the undo steps To the redo steps) or a redo.
    void Step(std::vector<TSnapshot>& From, std::vector<TSnapshot>& To, std::string_view Doing);
    // After a change that failed: the form as it was before (when Before reads; else as it is).
    void TakeBack(const TSnapshot& Before);
    // Reads Text into a new form of the designed form's class, as Restore reads it: raises the
    // reader's error.
    void TryRead(const std::string& Text, const std::string& FileName) const;
    // Runs Change as one undo step, or as part of the gesture under way. A change that makes
    // nothing new makes no step; one that fails, or leaves a form the writer refuses, is taken
    // back and raises.
    void Edit(const std::function<void()>& Change);
    // The form after a change: the undo step from Before, or the change taken back (and the
    // writer's error raised) when the form cannot be written. False when nothing changed.
    bool Finish(TSnapshot Before);
    // Makes Before (the form before a change) the last undo step; the redo steps go.
    void Commit(TSnapshot Before);
    // The first name of ClassName's kind that the form does not have.
    std::string FreeName(std::string_view ClassName) const;
    void SetSelection(std::vector<Rtl::TControl*> Controls);
    void Changed();
    void SelectionChanged();

    std::unique_ptr<Rtl::TCustomForm> FForm;
    std::string FFileName;
    Rtl::TFormEncoding FEncoding;
    std::vector<Rtl::TControl*> FSelection;
    std::unordered_set<const Rtl::TControl*> FSelected; // FSelection, to look up
    std::vector<TSnapshot> FUndo;
    std::vector<TSnapshot> FRedo;
    // The number of undo steps behind the state last saved (or opened); -1 when that state is
    // reached by no undo or redo.
    int FClean = 0;
    int FGesture = 0;
    bool FGestureChanged = false;
    TSnapshot FGestureStart;
    Rtl::TFormLimits FLimits;
    // A failed read left the form without what it had, and nothing could put it back: Save
    // refuses until an undo or a redo restores a form taken before (edits made since keep the
    // mark in their steps).
    bool FDamaged = false;
};

} // namespace MirageDesign
