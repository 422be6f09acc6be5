#include "Inspector.h"

#include "Designer.h"

#include <mirage/base/Exceptions.h>
#include <mirage/display/EventScript.h>
#include <mirage/graphics/Colors.h>
#include <mirage/stdctrls/Edit.h>
#include <mirage/streaming/FormWriter.h>
#include <mirage/streaming/TextForm.h>

#include <algorithm>
#include <optional>

namespace MirageDesign {

using namespace Rtl;

namespace {

// The component whose names component references are written against: the top of the owners.
TComponent* RootOf(TComponent* C) {
    while (C && C->Owner())
        C = C->Owner();
    return C;
}

// One line of a value as the text writer puts it. A long string comes from the writer in pieces
// joined by " +" at line ends; the pieces are run together again ('abc' + 'def' is 'abcdef'),
// and the line breaks of lists and collections become spaces.
std::string OneLine(const std::string& Text) {
    std::string Out;
    for (std::size_t I = 0; I < Text.size();) {
        if (Text.compare(I, 3, " +\n") == 0) {
            std::size_t Next = I + 3;
            while (Next < Text.size() && Text[Next] == ' ')
                ++Next;
            if (!Out.empty() && Out.back() == '\'' && Next < Text.size() && Text[Next] == '\'') {
                Out.pop_back();
                ++Next;
            }
            I = Next;
            continue;
        }
        if (Text[I] == '\n') {
            std::size_t Next = I + 1;
            while (Next < Text.size() && Text[Next] == ' ')
                ++Next;
            if (!Out.empty() && Out.back() != '(' && Out.back() != '{' && Out.back() != '<' &&
                Next < Text.size() && Text[Next] != ')' && Text[Next] != '}' && Text[Next] != '>')
                Out += ' ';
            I = Next;
            continue;
        }
        Out += Text[I++];
    }
    return Out;
}

std::string ValueText(const TFormValue& V) {
    // Picture data runs to kilobytes of hex: the row says how much there is.
    if (V.Kind == TFormValueKind::Binary)
        return "(" + std::to_string(V.Bytes.size()) + " bytes)";
    try {
        return OneLine(FormValueToText(V));
    } catch (const Rtl::Exception&) {
        // An identifier that text cannot hold (read from a binary file): shown as it is.
        return V.Str;
    }
}

// S between quotes, a quote in it doubled: what the designer reads back as S.
std::string QuotedText(const std::string& S) {
    std::string Out = "'";
    for (char C : S) {
        Out += C;
        if (C == '\'')
            Out += '\'';
    }
    return Out + "'";
}

// The value of P on Object as the form writer streams it, defaults included; nothing for an
// unnamed handler or a property without a getter.
std::optional<TFormValue> ValueOf(const TPropInfo& P, TObject& Object, TComponent* Root) {
    if (P.Kind == TPropKind::Event) {
        std::string Name = P.GetEventName ? P.GetEventName(Object) : std::string();
        if (Name.empty())
            return std::nullopt;
        return TFormValue::Ident(std::move(Name));
    }
    TFormWriteOptions Options;
    Options.IncludeDefaults = true;
    return PropertyValue(P, Object, Root, Options);
}

// The sub-object a Class-kind property holds, or nullptr.
TPersistent* SubObject(const TPropInfo& P, TObject& Object) {
    return P.GetObject ? P.GetObject(Object) : nullptr;
}

// The class whose properties a sub-object is listed by: its own, unless it is not of the class
// the property declares (then the declared one), as the writer does.
const TClassInfo& ListedClass(const TPropInfo& P, const TPersistent& Sub) {
    if (P.ObjectClass && !Sub.ClassInfo().InheritsFrom(*P.ObjectClass))
        return *P.ObjectClass;
    return Sub.ClassInfo();
}

bool IsExpanded(const std::vector<std::string>& Expanded, std::string_view Path) {
    return std::any_of(Expanded.begin(), Expanded.end(),
                       [&](const std::string& E) { return SameText(E, Path); });
}

constexpr int MaxRowDepth = 8;

// What the Name row stands for: no property of the class (the form file writes the name in the
// object's header) but a string all the same; it is set through TDesigner::Rename.
const TPropInfo& NameProp() {
    static const TPropInfo Info = [] {
        TPropInfo P;
        P.Name = "Name";
        P.Kind = TPropKind::String;
        return P;
    }();
    return Info;
}

// The rows of the objects' shared properties, Objects[I] listed by Classes[I].
void AddRows(const std::vector<TObject*>& Objects, const std::vector<const TClassInfo*>& Classes,
             const std::vector<TComponent*>& Roots, const std::string& Prefix, int Depth,
             const std::vector<std::string>& Expanded, bool Events,
             std::vector<TInspectorRow>& Out) {
    if (Depth > MaxRowDepth)
        return;
    for (const TPropInfo* P : Classes[0]->AllProperties()) {
        if (Events != (P->Kind == TPropKind::Event) && P->Kind != TPropKind::Class)
            continue;
        // The same property on each object: a property of that name and kind.
        std::vector<const TPropInfo*> Props{P};
        for (std::size_t I = 1; I < Objects.size(); ++I) {
            const TPropInfo* Q = Classes[I]->FindProperty(P->Name);
            if (!Q || Q->Kind != P->Kind)
                break;
            Props.push_back(Q);
        }
        if (Props.size() != Objects.size())
            continue;
        TInspectorRow Row;
        Row.Path = Prefix + P->Name;
        Row.Label = P->Name;
        Row.Depth = Depth;
        Row.Prop = P;
        if (P->Kind == TPropKind::Class) {
            std::vector<TObject*> Subs;
            std::vector<const TClassInfo*> SubClasses;
            for (std::size_t I = 0; I < Objects.size(); ++I) {
                TPersistent* Sub = SubObject(*Props[I], *Objects[I]);
                if (!Sub)
                    break;
                Subs.push_back(Sub);
                SubClasses.push_back(&ListedClass(*Props[I], *Sub));
            }
            std::vector<TInspectorRow> SubRows;
            if (Subs.size() == Objects.size())
                AddRows(Subs, SubClasses, Roots, Row.Path + ".", Depth + 1, Expanded, Events,
                        SubRows);
            // On the events page only the sub-objects that have events of their own are listed.
            if (SubRows.empty() && (Events || Subs.size() != Objects.size()))
                continue;
            Row.Value = "(" + SubClasses[0]->Name + ")";
            Row.Expandable = !SubRows.empty();
            Row.Expanded = Row.Expandable && IsExpanded(Expanded, Row.Path);
            Out.push_back(std::move(Row));
            if (Out.back().Expanded)
                Out.insert(Out.end(), std::make_move_iterator(SubRows.begin()),
                           std::make_move_iterator(SubRows.end()));
            continue;
        }
        std::optional<TFormValue> First = ValueOf(*P, *Objects[0], Roots[0]);
        // A colour without a name reads best as $00BBGGRR (the file has it in decimal).
        if (First && P->Kind == TPropKind::Color && First->IsInteger() && First->Int >= 0)
            First->HexDigits = 8;
        for (std::size_t I = 1; I < Objects.size() && !Row.Mixed; ++I)
            Row.Mixed = ValueOf(*Props[I], *Objects[I], Roots[I]) != First;
        if (!Row.Mixed && First) {
            Row.Value = ValueText(*First);
            Row.EditText =
                First->Kind == TFormValueKind::String ? QuotedText(First->Str) : Row.Value;
        }
        Out.push_back(std::move(Row));
    }
}

} // namespace

std::vector<TInspectorRow> InspectorRows(const std::vector<TComponent*>& Objects,
                                         const std::vector<std::string>& Expanded, bool Events) {
    std::vector<TInspectorRow> Rows;
    std::vector<TObject*> Listed;
    std::vector<const TClassInfo*> Classes;
    std::vector<TComponent*> Roots;
    for (TComponent* C : Objects)
        if (C) {
            Listed.push_back(C);
            Classes.push_back(&C->ClassInfo());
            Roots.push_back(RootOf(C));
        }
    // One component's name heads its properties, bare as identifiers are shown.
    if (Listed.size() == 1 && !Events) {
        TInspectorRow Row;
        Row.Path = Row.Label = NameProp().Name;
        Row.Prop = &NameProp();
        Row.Value = Row.EditText = static_cast<TComponent*>(Listed[0])->Name();
        Rows.push_back(std::move(Row));
    }
    if (!Listed.empty())
        AddRows(Listed, Classes, Roots, "", 0, Expanded, Events, Rows);
    return Rows;
}

namespace {

// The edit box over a value: Enter and Esc belong to the inspector, and so does the focus
// leaving it (OnLeave, after the control that takes the focus is the form's active one).
class TInplaceEdit : public TEdit {
public:
    using TEdit::TEdit;
    std::function<void()> OnAccept;
    std::function<void()> OnCancel;
    std::function<void()> OnLeave;

protected:
    void DoExit() override {
        TFreeTracker Alive(this);
        TEdit::DoExit();
        if (Alive && OnLeave)
            OnLeave();
    }

    void KeyDown(std::uint16_t& Key, TShiftState Shift) override {
        if (Key == VK_RETURN && !(Shift & (ssCtrl | ssAlt))) {
            Key = 0;
            if (OnAccept)
                OnAccept();
            return;
        }
        if (Key == VK_ESCAPE) {
            Key = 0;
            if (OnCancel)
                OnCancel();
            return;
        }
        TEdit::KeyDown(Key, Shift);
    }
};

constexpr int Pad = 4;         // text from the edges of its cell
constexpr int BoxSize = 9;     // the +/- box of a sub-object
constexpr int IndentStep = 12; // each level of sub-objects
constexpr int MaxListRows = 10;
constexpr int MaxProblemLines = 3;

// Rows whose values are picked from names: a list drops down, a double click steps.
bool HasNames(const TInspectorRow& Row) {
    if (!Row.Prop || !Row.Prop->SetOrd)
        return false;
    return Row.Prop->Kind == TPropKind::Boolean ||
           (Row.Prop->Kind == TPropKind::Enumeration && Row.Prop->Enum &&
            !Row.Prop->Enum->Names.empty());
}

std::vector<std::string> NamesOf(const TInspectorRow& Row) {
    if (Row.Prop->Kind == TPropKind::Boolean)
        return {"False", "True"};
    return Row.Prop->Enum->Names;
}

bool IsEditable(const TInspectorRow& Row) {
    return Row.Prop && Row.Prop->Kind != TPropKind::Class && Row.Prop->Kind != TPropKind::Binary;
}

void FillBox(TCanvas& C, const TRect& R, TColor Color) {
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    C.Brush().SetColor(Color);
    C.FillRect(R);
}

void PutText(TCanvas& C, const TRect& Clip, int X, std::string_view S, TColor Color) {
    C.Font().SetColor(Color);
    C.Brush().SetStyle(TBrushStyle::bsClear);
    const int Y = Clip.Top + std::max(0, (Clip.Height() - C.TextHeight("Wg")) / 2);
    C.TextRect(Clip, X, Y, S);
}

// Words of S in lines no wider than Width, at most MaxLines (the last one cut).
std::vector<std::string> WrapText(TCanvas& C, const std::string& S, int Width, int MaxLines) {
    std::vector<std::string> Lines;
    std::string Line;
    std::size_t I = 0;
    while (I < S.size()) {
        std::size_t End = S.find(' ', I);
        if (End == std::string::npos)
            End = S.size();
        std::string Word = S.substr(I, End - I);
        I = End + 1;
        std::string Longer = Line.empty() ? Word : Line + " " + Word;
        if (!Line.empty() && C.TextWidth(Longer) > Width) {
            Lines.push_back(Line);
            Line = Word;
        } else {
            Line = std::move(Longer);
        }
    }
    if (!Line.empty())
        Lines.push_back(Line);
    if (int(Lines.size()) > MaxLines) {
        Lines.resize(std::size_t(MaxLines));
        Lines.back() += " ...";
    }
    return Lines;
}

} // namespace

struct TObjectInspector::TImpl {
    explicit TImpl(TObjectInspector& Owner) : Self(Owner) {}

    // Where everything lies, for the size and font the inspector has now.
    struct TLayout {
        int RowHeight = 18;
        int TextHeight = 13;
        TRect Strip;   // the tabs
        TRect Tabs[2]; // Properties, Events
        TRect Grid;    // the rows
        TRect ProblemArea;
        std::vector<std::string> ProblemLines;
        int Divider = 0; // where the value column begins
        int Fit = 0;     // rows that fit in Grid
    };

    TLayout Layout() {
        TLayout L;
        TCanvas& C = Self.Canvas();
        C.Font().Assign(Self.Font());
        const TRect R = Self.ClientRect();
        L.TextHeight = C.TextHeight("Wg");
        L.RowHeight = L.TextHeight + 5;
        L.Strip = {R.Left, R.Top, R.Right, R.Top + L.RowHeight + 6};
        int X = R.Left + 2;
        const char* Names[2] = {"Properties", "Events"};
        for (int T = 0; T < 2; ++T) {
            const int W = C.TextWidth(Names[T]) + 16;
            L.Tabs[T] = {X, L.Strip.Top + 3, X + W, L.Strip.Bottom};
            X += W + 1;
        }
        int Bottom = R.Bottom;
        if (!Problem.empty()) {
            L.ProblemLines = WrapText(C, Problem, R.Width() - 2 * Pad, MaxProblemLines);
            Bottom =
                std::max(L.Strip.Bottom, R.Bottom - int(L.ProblemLines.size()) * L.TextHeight - 6);
            L.ProblemArea = {R.Left, Bottom, R.Right, R.Bottom};
        }
        L.Grid = {R.Left, L.Strip.Bottom, R.Right, Bottom};
        L.Fit = std::max(0, L.Grid.Height() / L.RowHeight);
        L.Divider = R.Left + R.Width() * 9 / 20;
        return L;
    }

    // The rectangle of row I (in view or not).
    TRect RowRect(const TLayout& L, int I) const {
        const int Y = L.Grid.Top + (I - Top) * L.RowHeight;
        return {L.Grid.Left, Y, L.Grid.Right, Y + L.RowHeight};
    }
    TRect ValueRect(const TLayout& L, int I) const {
        TRect R = RowRect(L, I);
        return {L.Divider + 1, R.Top, R.Right, R.Bottom - 1};
    }
    TRect ButtonRect(const TLayout& L, int I) const {
        TRect V = ValueRect(L, I);
        return {std::max(V.Left, V.Right - L.RowHeight + 1), V.Top, V.Right, V.Bottom};
    }
    int BoxLeft(const TInspectorRow& Row) const { return Pad + Row.Depth * IndentStep; }

    // The list of names below (or above) its row.
    TRect ListRect(const TLayout& L) const {
        const TRect V = ValueRect(L, ListRow);
        const int Wanted = std::min(int(ListItems.size()), MaxListRows);
        const int Below = (L.Grid.Bottom - V.Bottom - 2) / L.RowHeight;
        const int Above = (V.Top - L.Grid.Top - 2) / L.RowHeight;
        const bool Down = Below >= Wanted || Below >= Above;
        const int Shown = std::max(1, std::min(Wanted, Down ? Below : Above));
        const int H = Shown * L.RowHeight + 2;
        return Down ? TRect{V.Left, V.Bottom + 1, V.Right, V.Bottom + 1 + H}
                    : TRect{V.Left, V.Top - H, V.Right, V.Top};
    }
    int ListShown(const TLayout& L) const { return (ListRect(L).Height() - 2) / L.RowHeight; }

    int FindRow(std::string_view Path) const {
        for (std::size_t I = 0; I < Rows.size(); ++I)
            if (SameText(Rows[I].Path, Path))
                return int(I);
        return -1;
    }

    void ClampTop(const TLayout& L) { Top = std::max(0, std::min(Top, int(Rows.size()) - L.Fit)); }
    void ScrollIntoView(int I) {
        const TLayout L = Layout();
        if (I < Top)
            Top = I;
        else if (L.Fit > 0 && I >= Top + L.Fit)
            Top = I - L.Fit + 1;
        ClampTop(L);
    }
    void Select(int I) {
        if (Rows.empty())
            return;
        Selected = std::max(0, std::min(I, int(Rows.size()) - 1));
        ScrollIntoView(Selected);
        PlaceEdit();
        Self.Invalidate();
    }

    // The rows read again from the designer's inspected objects.
    void Refresh() {
        const std::string SelectedPath =
            Selected >= 0 && Selected < int(Rows.size()) ? Rows[std::size_t(Selected)].Path : "";
        std::vector<TComponent*> Now =
            Designer ? Designer->Inspected() : std::vector<TComponent*>();
        const bool SameObjects = Now == Objects;
        Objects = std::move(Now);
        std::vector<TInspectorRow> Before = std::move(Rows);
        const int SelectedBefore = Selected, TopBefore = Top;
        const bool EditBefore = !EditPath.empty(), ListBefore = ListOpen;
        Rows = InspectorRows(Objects, Expanded, Events);
        // The message of a refused value stays until the next edit: a click that left the
        // edit for the form may select another control, and it must not take the message away.
        if (!SameObjects) {
            CloseEdit();
            CloseList();
        }
        int I = FindRow(SelectedPath);
        if (I < 0)
            I = Rows.empty() ? -1 : std::min(std::max(Selected, 0), int(Rows.size()) - 1);
        Selected = I;
        if (!EditPath.empty() && FindRow(EditPath) < 0)
            CloseEdit();
        if (ListOpen && (ListRow >= int(Rows.size()) || !HasNames(Rows[std::size_t(ListRow)])))
            CloseList();
        const TLayout L = Layout();
        ClampTop(L);
        PlaceEdit();
        // The same rows in the same place (a control being dragged changes its Left and Top
        // only): just the rows whose values changed are painted again.
        const bool SameRows = SameObjects && Before.size() == Rows.size() &&
                              Selected == SelectedBefore && Top == TopBefore &&
                              EditBefore == !EditPath.empty() && ListBefore == ListOpen &&
                              std::equal(Before.begin(), Before.end(), Rows.begin(),
                                         [](const TInspectorRow& A, const TInspectorRow& B) {
                                             return A.Path == B.Path && A.Expanded == B.Expanded;
                                         });
        if (!SameRows) {
            Self.Invalidate();
            return;
        }
        for (int I = 0; I < int(Rows.size()); ++I) {
            const TInspectorRow &A = Before[std::size_t(I)], &B = Rows[std::size_t(I)];
            if (A.Value == B.Value && A.Mixed == B.Mixed && A.EditText == B.EditText)
                continue;
            TCustomForm* Host = Self.ParentForm();
            if (!Host || !Self.Showing()) {
                Self.Invalidate();
                return;
            }
            const TPoint O = Self.FormOrigin();
            const TRect R = IntersectRect(RowRect(L, I), Self.ClientRect());
            if (!R.IsEmpty())
                Host->InvalidateRect(R.Offset(O.X, O.Y));
        }
    }

    void Toggle(int I) {
        const TInspectorRow& Row = Rows[std::size_t(I)];
        if (!Row.Expandable)
            return;
        if (Row.Expanded)
            std::erase_if(Expanded, [&](const std::string& E) { return SameText(E, Row.Path); });
        else
            Expanded.push_back(Row.Path);
        Selected = I;
        Refresh();
    }

    // The edit box over the value of its row, or hidden when no edit is open.
    void PlaceEdit() {
        if (!Edit)
            return; // still being made
        if (EditPath.empty()) {
            if (Edit->Visible())
                Edit->Hide();
            return;
        }
        const int I = FindRow(EditPath);
        const TLayout L = Layout();
        if (I < 0 || I < Top || I >= Top + L.Fit) {
            Edit->Hide();
            return;
        }
        TRect V = ValueRect(L, I);
        if (HasNames(Rows[std::size_t(I)]))
            V.Right = ButtonRect(L, I).Left;
        Edit->SetBounds(V.Left, V.Top, std::max(1, V.Width()), std::max(1, V.Height()));
        Edit->Show();
    }

    void OpenEdit(int I) {
        CloseList();
        const TInspectorRow& Row = Rows[std::size_t(I)];
        EditPath = Row.Path;
        Problem.clear();
        Selected = I;
        ScrollIntoView(I);
        EditStart = Row.EditText;
        Edit->SetText(EditStart);
        PlaceEdit();
        Edit->SelectAll();
        if (Edit->CanFocus())
            Edit->SetFocus();
        Self.Invalidate();
    }

    void CloseEdit() {
        if (EditPath.empty())
            return;
        EditPath.clear();
        const bool HadFocus = Edit->Focused();
        Edit->Hide();
        if (HadFocus && Self.CanFocus())
            Self.SetFocus();
        Self.Invalidate();
    }

    // Sets Value at Path through the designer. A refused value leaves the message on show and
    // returns false (or raises again, with Raise).
    bool Apply(const std::string& Path, const std::string& Value, bool Raise) {
        try {
            if (!Designer)
                throw EPropertyError("nothing to inspect");
            const int I = FindRow(Path);
            if (Events)
                Designer->SetEventHandler(Path, Value);
            else if (I >= 0 && Rows[std::size_t(I)].Prop == &NameProp() &&
                     Designer->Inspected().size() == 1)
                Designer->Rename(*Designer->Inspected().front(), ParseStringValue(Value));
            else
                Designer->SetProperty(Path, Value);
        } catch (const Rtl::Exception& E) {
            Problem = E.Message();
            // The message takes room from the rows: the open edit is kept in view.
            if (const int Open = FindRow(EditPath); Open >= 0)
                ScrollIntoView(Open);
            PlaceEdit();
            Self.Invalidate();
            if (Raise)
                throw;
            return false;
        }
        Problem.clear();
        return true;
    }

    // Enter in the edit box: the value goes in, or the box stays open with the message.
    bool Accept(bool Raise) {
        if (EditPath.empty())
            return true;
        const std::string Path = EditPath;
        if (!Apply(Path, Edit->Text(), Raise))
            return false;
        CloseEdit();
        Refresh();
        return true;
    }

    // Before a click elsewhere: an edit whose text changed is set first; false when that was
    // refused (the edit stays open and the click goes no further).
    bool LeaveEdit() {
        if (EditPath.empty())
            return true;
        if (Edit->Text() == EditStart)
            CloseEdit();
        else
            return Accept(false);
        return true;
    }

    // The focus left the edit box (a click elsewhere, Tab): what was typed is set, as the
    // library's inspector sets it. Where the focus went to the rows, the click that took it
    // goes on to LeaveEdit, which keeps the box open on a refused value; gone anywhere else,
    // the box closes either way and a refusal's message stays on show. This comes before the
    // click that took the focus is handled, so a selection that click changes meets a value
    // already set on the objects it was typed for.
    void FocusLeft() {
        if (EditPath.empty())
            return;
        TFreeTracker Alive(&Self);
        LeaveEdit();
        if (!Alive || EditPath.empty())
            return;
        const TCustomForm* Form = Self.ParentForm();
        if (Form && Form->ActiveControl() == &Self)
            return;
        CloseEdit();
    }

    void Step(int I) {
        const TInspectorRow& Row = Rows[std::size_t(I)];
        const std::vector<std::string> Names = NamesOf(Row);
        std::size_t Next = 0;
        if (!Row.Mixed)
            for (std::size_t K = 0; K < Names.size(); ++K)
                if (SameText(Names[K], Row.Value))
                    Next = (K + 1) % Names.size();
        const std::string Path = Row.Path;
        if (Apply(Path, Names[Next], false))
            Refresh();
    }

    void OpenList(int I) {
        CloseEdit();
        const TInspectorRow& Row = Rows[std::size_t(I)];
        ListItems = NamesOf(Row);
        ListRow = I;
        ListHot = 0;
        for (std::size_t K = 0; K < ListItems.size(); ++K)
            if (!Row.Mixed && SameText(ListItems[K], Row.Value))
                ListHot = int(K);
        ListOpen = true;
        ListTop = 0;
        KeepHotInList();
        Self.Invalidate();
    }
    void CloseList() {
        if (!ListOpen)
            return;
        ListOpen = false;
        Self.Invalidate();
    }
    void KeepHotInList() {
        const int Shown = ListShown(Layout());
        if (ListHot < ListTop)
            ListTop = ListHot;
        else if (ListHot >= ListTop + Shown)
            ListTop = ListHot - Shown + 1;
    }
    void Pick(int Item) {
        const std::string Path = Rows[std::size_t(ListRow)].Path;
        const std::string Value = ListItems[std::size_t(Item)];
        CloseList();
        if (Apply(Path, Value, false))
            Refresh();
    }

    void Paint(TCanvas& C) {
        const TLayout L = Layout();
        const TRect R = Self.ClientRect();
        C.Font().Assign(Self.Font());
        // The tabs.
        FillBox(C, L.Strip, clBtnFace);
        FillBox(C, {L.Strip.Left, L.Strip.Bottom - 1, L.Strip.Right, L.Strip.Bottom}, clBtnShadow);
        const char* Names[2] = {"Properties", "Events"};
        for (int T = 0; T < 2; ++T) {
            const bool Active = (T == 1) == Events;
            TRect Tab = L.Tabs[T];
            if (!Active)
                Tab.Top += 2;
            FillBox(C, {Tab.Left, Tab.Top, Tab.Right, Tab.Bottom - (Active ? 0 : 1)},
                    Active ? clWindow : clBtnFace);
            FillBox(C, {Tab.Left, Tab.Top, Tab.Right, Tab.Top + 1}, clBtnShadow);
            FillBox(C, {Tab.Left, Tab.Top, Tab.Left + 1, Tab.Bottom}, clBtnShadow);
            FillBox(C, {Tab.Right - 1, Tab.Top, Tab.Right, Tab.Bottom}, clBtnShadow);
            const int W = C.TextWidth(Names[T]);
            PutText(C, {Tab.Left + 1, Tab.Top + 1, Tab.Right - 1, Tab.Bottom - 1},
                    Tab.Left + (Tab.Width() - W) / 2, Names[T], Active ? clWindowText : clGrayText);
        }
        // The rows.
        FillBox(C, L.Grid, clWindow);
        const TRect OldClip = C.IntersectClip(L.Grid);
        const int Last = std::min(int(Rows.size()), Top + L.Fit + 1);
        for (int I = Top; I < Last; ++I)
            PaintRow(C, L, I);
        if (Last > Top) {
            const int Bottom = RowRect(L, Last - 1).Bottom;
            FillBox(C, {L.Divider, L.Grid.Top, L.Divider + 1, std::min(Bottom, L.Grid.Bottom)},
                    clBtnFace);
        }
        if (ListOpen)
            PaintList(C, L);
        C.RestoreClip(OldClip);
        // The message of a refused value.
        if (!L.ProblemLines.empty()) {
            FillBox(C, L.ProblemArea, clBtnFace);
            FillBox(C, {R.Left, L.ProblemArea.Top, R.Right, L.ProblemArea.Top + 1}, clBtnShadow);
            int Y = L.ProblemArea.Top + 3;
            for (const std::string& Line : L.ProblemLines) {
                PutText(C, {R.Left + Pad, Y, R.Right - Pad, Y + L.TextHeight}, R.Left + Pad, Line,
                        clRed);
                Y += L.TextHeight;
            }
        }
    }

    void PaintRow(TCanvas& C, const TLayout& L, int I) {
        const TInspectorRow& Row = Rows[std::size_t(I)];
        const TRect RR = RowRect(L, I);
        const bool Sel = I == Selected;
        if (Sel)
            FillBox(C, {RR.Left, RR.Top, RR.Right, RR.Bottom - 1}, clHighlight);
        FillBox(C, {RR.Left, RR.Bottom - 1, RR.Right, RR.Bottom}, clBtnFace);
        const int BoxX = BoxLeft(Row);
        if (Row.Expandable) {
            const int BoxY = RR.Top + (RR.Height() - 1 - BoxSize) / 2;
            const TRect Box{BoxX, BoxY, BoxX + BoxSize, BoxY + BoxSize};
            FillBox(C, Box, clBtnShadow);
            FillBox(C, {Box.Left + 1, Box.Top + 1, Box.Right - 1, Box.Bottom - 1}, clWindow);
            const int Mid = BoxSize / 2;
            FillBox(C, {Box.Left + 2, Box.Top + Mid, Box.Right - 2, Box.Top + Mid + 1},
                    clWindowText);
            if (!Row.Expanded)
                FillBox(C, {Box.Left + Mid, Box.Top + 2, Box.Left + Mid + 1, Box.Bottom - 2},
                        clWindowText);
        }
        const TColor Ink = Sel ? clHighlightText : clWindowText;
        const int NameX = BoxX + BoxSize + 4;
        PutText(C, {NameX, RR.Top, L.Divider - 1, RR.Bottom - 1}, NameX, Row.Label, Ink);
        if (Row.Path == EditPath)
            return; // the edit box covers the value
        TRect V = ValueRect(L, I);
        const bool Button = Sel && HasNames(Row);
        if (Button)
            V.Right = ButtonRect(L, I).Left;
        PutText(C, {V.Left + Pad, V.Top, V.Right - 1, V.Bottom}, V.Left + Pad, Row.Value,
                Sel ? clHighlightText : (Row.Expandable ? clGrayText : clNavy));
        if (Button) {
            const TRect B = ButtonRect(L, I);
            FillBox(C, B, clBtnShadow);
            FillBox(C, {B.Left + 1, B.Top + 1, B.Right - 1, B.Bottom - 1}, clBtnFace);
            const int CX = (B.Left + B.Right) / 2;
            const int CY = (B.Top + B.Bottom) / 2 - 1;
            for (int K = 0; K < 4; ++K)
                FillBox(C, {CX - 3 + K, CY + K, CX + 4 - K, CY + K + 1}, clBtnText);
        }
    }

    void PaintList(TCanvas& C, const TLayout& L) {
        const TRect LR = ListRect(L);
        FillBox(C, LR, clWindowFrame);
        FillBox(C, {LR.Left + 1, LR.Top + 1, LR.Right - 1, LR.Bottom - 1}, clWindow);
        const int Shown = ListShown(L);
        for (int K = 0; K < Shown && ListTop + K < int(ListItems.size()); ++K) {
            const int Item = ListTop + K;
            const TRect IR{LR.Left + 1, LR.Top + 1 + K * L.RowHeight, LR.Right - 1,
                           LR.Top + 1 + (K + 1) * L.RowHeight};
            if (Item == ListHot)
                FillBox(C, IR, clHighlight);
            PutText(C, IR, IR.Left + Pad, ListItems[std::size_t(Item)],
                    Item == ListHot ? clHighlightText : clWindowText);
        }
    }

    void MouseDown(TShiftState Shift, int X, int Y) {
        const TLayout L = Layout();
        const TPoint P{X, Y};
        if (ListOpen) {
            const TRect LR = ListRect(L);
            if (LR.Contains(P)) {
                const int Item = ListTop + (Y - LR.Top - 1) / L.RowHeight;
                if (Item >= 0 && Item < int(ListItems.size()))
                    Pick(Item);
                return;
            }
            const bool OnButton = ButtonRect(L, ListRow).Contains(P);
            CloseList();
            if (OnButton)
                return; // the button closes what it opened
        }
        for (int T = 0; T < 2; ++T)
            if (L.Tabs[T].Contains(P)) {
                if (LeaveEdit())
                    Self.SetEventsPage(T == 1);
                return;
            }
        if (!L.Grid.Contains(P))
            return;
        const int I = Top + (Y - L.Grid.Top) / L.RowHeight;
        if (I >= int(Rows.size()) || (Y - L.Grid.Top) / L.RowHeight >= L.Fit)
            return;
        if (!LeaveEdit())
            return;
        if (I >= int(Rows.size()))
            return; // the edit that was left changed the rows
        Select(I);
        const TInspectorRow& Row = Rows[std::size_t(I)];
        const int BoxX = BoxLeft(Row);
        const bool InBox = Row.Expandable && X >= BoxX - 2 && X < BoxX + BoxSize + 2;
        if (Shift & ssDouble) {
            if (Row.Expandable && !InBox)
                Toggle(I);
            else if (X > L.Divider && HasNames(Row))
                Step(I);
            return;
        }
        if (InBox) {
            Toggle(I);
            return;
        }
        if (X <= L.Divider)
            return;
        if (HasNames(Row)) {
            if (ButtonRect(L, I).Contains(P))
                OpenList(I);
            return;
        }
        if (IsEditable(Row))
            OpenEdit(I);
    }

    // Keys of the inspector itself (the edit box has its own); true when Key was used.
    bool KeyDown(std::uint16_t Key) {
        if (ListOpen) {
            switch (Key) {
            case VK_UP:
                ListHot = std::max(0, ListHot - 1);
                break;
            case VK_DOWN:
                ListHot = std::min(int(ListItems.size()) - 1, ListHot + 1);
                break;
            case VK_RETURN:
                Pick(ListHot);
                return true;
            case VK_ESCAPE:
                CloseList();
                return true;
            default:
                return false;
            }
            KeepHotInList();
            Self.Invalidate();
            return true;
        }
        if (Rows.empty())
            return false;
        const int Page = std::max(1, Layout().Fit - 1);
        const int Cur = std::max(0, Selected);
        switch (Key) {
        case VK_UP:
            Select(Cur - 1);
            return true;
        case VK_DOWN:
            Select(Selected < 0 ? 0 : Cur + 1);
            return true;
        case VK_PRIOR:
            Select(Cur - Page);
            return true;
        case VK_NEXT:
            Select(Cur + Page);
            return true;
        case VK_HOME:
            Select(0);
            return true;
        case VK_END:
            Select(int(Rows.size()) - 1);
            return true;
        default:
            break;
        }
        if (Selected < 0)
            return false;
        const TInspectorRow& Row = Rows[std::size_t(Selected)];
        switch (Key) {
        case VK_RETURN:
            if (Row.Expandable)
                Toggle(Selected);
            else if (IsEditable(Row))
                OpenEdit(Selected);
            return true;
        case VK_RIGHT:
            if (Row.Expandable && !Row.Expanded)
                Toggle(Selected);
            return true;
        case VK_LEFT:
            if (Row.Expandable && Row.Expanded)
                Toggle(Selected);
            return true;
        case VK_F1 + 3: // F4, and Alt+Down: the list of names
        case VK_DOWN + 0x100:
            if (HasNames(Row))
                OpenList(Selected);
            return true;
        default:
            return false;
        }
    }

    TObjectInspector& Self;
    TDesigner* Designer = nullptr;
    bool Events = false;
    std::vector<TInspectorRow> Rows;
    std::vector<std::string> Expanded; // paths of the sub-objects shown open
    std::vector<TComponent*> Objects;  // what the rows were read from
    int Selected = -1;
    int Top = 0; // the first row in view
    std::string Problem;
    TInplaceEdit* Edit = nullptr;
    std::string EditPath; // the row the edit box is open on; empty when none
    std::string EditStart;
    bool ListOpen = false;
    int ListRow = 0;
    std::vector<std::string> ListItems;
    int ListHot = 0;
    int ListTop = 0;
};

const TClassInfo& TObjectInspector::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TObjectInspector>("TObjectInspector", &TCustomControl::StaticClassInfo())
            .Build();
    return Info;
}

TObjectInspector::TObjectInspector(TComponent* AOwner)
    : TCustomControl(AOwner), FImpl(new TImpl(*this)) {
    SetControlStyle(csCaptureMouse | csClickEvents | csDoubleClicks | csOpaque);
    SetTabStop(true);
    SetBounds(Left(), Top(), 240, 320);
    auto* Edit = new TInplaceEdit(this);
    Edit->SetParent(this);
    Edit->SetVisible(false);
    Edit->OnAccept = [this] { FImpl->Accept(false); };
    Edit->OnLeave = [this] { FImpl->FocusLeft(); };
    Edit->OnCancel = [this] {
        FImpl->Problem.clear();
        FImpl->CloseEdit();
    };
    FImpl->Edit = Edit;
}

TObjectInspector::~TObjectInspector() {
    delete FImpl;
    FImpl = nullptr;
}

void TObjectInspector::SetDesigner(TDesigner* Designer) {
    FImpl->Designer = Designer;
    FImpl->Objects.clear();
    FImpl->CloseEdit();
    FImpl->Problem.clear();
    FImpl->Refresh();
}

void TObjectInspector::Refresh() {
    FImpl->Refresh();
}

bool TObjectInspector::EventsPage() const {
    return FImpl->Events;
}

void TObjectInspector::SetEventsPage(bool Events) {
    if (Events == FImpl->Events)
        return;
    FImpl->CloseEdit();
    FImpl->CloseList();
    FImpl->Events = Events;
    FImpl->Selected = 0;
    FImpl->Top = 0;
    FImpl->Refresh();
}

const std::vector<TInspectorRow>& TObjectInspector::Rows() const {
    return FImpl->Rows;
}

const std::string& TObjectInspector::Problem() const {
    return FImpl->Problem;
}

int TObjectInspector::SelectedRow() const {
    return FImpl->Selected;
}

int TObjectInspector::TopRow() const {
    return FImpl->Top;
}

bool TObjectInspector::CommitEdit() {
    return FImpl->LeaveEdit();
}

TRect TObjectInspector::ValueRect(std::string_view Path) {
    const TImpl::TLayout L = FImpl->Layout();
    for (int I = 0; I < int(FImpl->Rows.size()); ++I)
        if (FImpl->Rows[std::size_t(I)].Path == Path) {
            if (I < FImpl->Top || I >= FImpl->Top + L.Fit)
                return {};
            return FImpl->ValueRect(L, I);
        }
    return {};
}

TEdit& TObjectInspector::InplaceEdit() const {
    return *FImpl->Edit;
}

bool TObjectInspector::ListOpen() const {
    return FImpl->ListOpen;
}

void TObjectInspector::EditRow(std::string_view Path, std::string_view Value) {
    TImpl& D = *FImpl;
    D.Refresh();
    auto Find = [&] {
        // Each sub-object on the way is opened.
        for (std::size_t Dot = Path.find('.'); Dot != std::string_view::npos;
             Dot = Path.find('.', Dot + 1)) {
            const int I = D.FindRow(Path.substr(0, Dot));
            if (I >= 0 && D.Rows[std::size_t(I)].Expandable && !D.Rows[std::size_t(I)].Expanded)
                D.Toggle(I);
        }
        return D.FindRow(Path);
    };
    int I = Find();
    if (I < 0) {
        // An event named on the properties page (or a property on the events page).
        SetEventsPage(!D.Events);
        I = Find();
        if (I < 0) {
            SetEventsPage(!D.Events);
            throw EPropertyError("no property " + std::string(Path) + " to inspect");
        }
    }
    if (!IsEditable(D.Rows[std::size_t(I)]))
        throw EPropertyError("property " + std::string(Path) + " has no value of its own");
    D.Select(I);
    D.OpenEdit(I);
    // Typed over the selected text, as keys would.
    D.Edit->SetSelText(Value);
    D.Accept(true);
}

void TObjectInspector::Paint() {
    FImpl->Paint(Canvas());
}

void TObjectInspector::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TFreeTracker Alive(this);
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Alive && Button == TMouseButton::mbLeft)
        FImpl->MouseDown(Shift, X, Y);
}

void TObjectInspector::KeyDown(std::uint16_t& Key, TShiftState Shift) {
    TFreeTracker Alive(this);
    TCustomControl::KeyDown(Key, Shift);
    if (!Alive || Key == 0)
        return;
    std::uint16_t Which = Key;
    if (Key == VK_DOWN && (Shift & ssAlt))
        Which = VK_DOWN + 0x100;
    if (FImpl->KeyDown(Which))
        Key = 0;
}

void TObjectInspector::BoundsChanged(bool Resized) {
    TCustomControl::BoundsChanged(Resized);
    if (Resized && FImpl) {
        FImpl->ClampTop(FImpl->Layout());
        FImpl->PlaceEdit();
        Invalidate();
    }
}

void TObjectInspector::FontChanged() {
    TCustomControl::FontChanged();
    if (FImpl) {
        FImpl->PlaceEdit();
        Invalidate();
    }
}

} // namespace MirageDesign
