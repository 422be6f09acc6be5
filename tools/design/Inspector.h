#pragma once
// TObjectInspector: the published properties of the designer's selection, in declaration order,
// with their values as the form file writes them; sub-objects (Font, Constraints) expand into
// rows of their own; a second tab lists the events and their handler names. With several
// controls selected it lists the properties they share, and shows a value only where they agree.
// A value is edited in place and goes through TDesigner::SetProperty (the Name row, shown for one
// component, through TDesigner::Rename); a value the property refuses leaves the old one and
// shows the reader's message under the rows until the next edit.
//
// Mouse: a click on a tab turns the page; on a +/- box (or a double click on the name)
// expands or collapses a sub-object; on a value, selects the row and opens an edit box over the
// value with the text selected (Enter sets it, and so does the focus leaving it for another
// control; Esc gives up). Enumerations and Booleans are not
// typed by default: a double click on the value steps to the next name, the button at the row's
// right drops down the list of names; Enter opens the edit box for them too. Keys: Up/Down
// (PageUp/PageDown, Home/End) move the selected row and scroll it into view, Enter edits it,
// Right/Left (or +/-) expand and collapse.
//
// The inspector does not hook the designer's events: the host calls Refresh from its OnChange
// and OnSelectionChange (an edit of the inspector's own reads the rows again in any case). Rows
// that are expanded stay so, by path, across every Refresh.

#include <mirage/base/TypInfo.h>
#include <mirage/core/WinControl.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Rtl {
class TEdit;
}

namespace MirageDesign {

class TDesigner;

struct TInspectorRow {
    std::string Path;  // "Font.Height"
    std::string Label; // "Height", indented by Depth
    int Depth = 0;
    const Rtl::TPropInfo* Prop = nullptr;
    std::string Value; // as a form file writes it; empty where the objects differ
    bool Mixed = false;
    // What an edit box opens with: Value, but a string as its characters quoted (a form file
    // writes other characters than ASCII as #nnn, which an edit box could not give back).
    std::string EditText;
    bool Expandable = false;
    bool Expanded = false;
};

// The rows for Objects (the properties they all have, by name and kind), expanding the
// sub-objects whose paths are in Expanded; Events gives the event rows instead.
std::vector<TInspectorRow> InspectorRows(const std::vector<Rtl::TComponent*>& Objects,
                                         const std::vector<std::string>& Expanded, bool Events);

class TObjectInspector : public Rtl::TCustomControl {
    RTL_DECLARE_CLASS(TObjectInspector)
public:
    explicit TObjectInspector(Rtl::TComponent* AOwner);
    ~TObjectInspector() override;

    void SetDesigner(TDesigner* Designer);
    // Reads the rows again (the designer calls this after every change).
    void Refresh();
    bool EventsPage() const;
    void SetEventsPage(bool Events);
    const std::vector<TInspectorRow>& Rows() const;

    // What "inspect PROPERTY VALUE" does: the row of Path (sub-objects expanded on the way) gets
    // an edit box, Value is typed into it and Enter pressed. Raises what the designer raised
    // (the message also stays on show); EPropertyError when no row has that path.
    void EditRow(std::string_view Path, std::string_view Value);
    // Sets what the open edit box holds, when one is open and its text changed (Ctrl+S does,
    // before it saves); false when the value was refused: the box stays open with the message.
    bool CommitEdit();
    // The message of the last refused value, until the next edit.
    const std::string& Problem() const;

    // The selected row (-1 when there are none) and the first row in view.
    int SelectedRow() const;
    int TopRow() const;
    // The value cell of the row of Path (client coordinates), or an empty rectangle when no
    // row has that path or it is scrolled out of view.
    Rtl::TRect ValueRect(std::string_view Path);
    // The edit box, a child of the inspector: visible while a value is being edited.
    Rtl::TEdit& InplaceEdit() const;
    // Whether the list of names is dropped down.
    bool ListOpen() const;

    void Paint() override;

    void MouseDown(Rtl::TMouseButton Button, Rtl::TShiftState Shift, int X, int Y) override;
    void KeyDown(std::uint16_t& Key, Rtl::TShiftState Shift) override;

protected:
    void BoundsChanged(bool Resized) override;
    void FontChanged() override;

private:
    struct TImpl;
    TImpl* FImpl;
};

} // namespace MirageDesign
