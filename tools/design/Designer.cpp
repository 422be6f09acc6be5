/*
 * Carries out the edits of a designed form and keeps the undo history that makes them reversible.
 * Most edits run in one order: Take a snapshot, change the form, Commit the snapshot, then tell
 * the views through Changed or SelectionChanged; edits inside a gesture put the Commit off until
 * EndGesture. Undo and Redo pass snapshots between two stacks and rebuild the form through
 * Restore, which deletes its controls and reads new ones, so selections are carried across by name
 * rather than by pointer. FClean, compared with the length of the undo stack, decides whether the
 * form counts as modified.
 */
#include "Designer.h"

#include <mirage/base/Exceptions.h>
#include <mirage/core/Clipboard.h>
#include <mirage/display/EventScript.h>

#include <algorithm>
#include <functional>

namespace MirageDesign {

using namespace Rtl;

namespace {

// Event names keep their place in the file: each is bound to a handler that does nothing.
TFormReadOptions DesignReadOptions(const std::string& FileName) {
    TFormReadOptions Options;
    Options.FileName = FileName;
    // Answers any handler name with the same empty function, so a form reads even though none of
    // its handlers exist in this program.
    Options.ResolveHandler = [](const std::string&) -> THandler {
        return [](TObject*, const TEventArgs&) {};
    };
    return Options;
}

// Copies the published values of Source onto Dest where they differ (sub-objects property by
// property), so that a form read into again starts from what a new one of its class has: a
// snapshot leaves out what is at its default.
void CopyPublished(TObject& Dest, TObject& Source, int Depth) {
    // Depth starts at 0 for the form, so the form and four levels of sub-objects below it are
    // copied; the limit also ends the recursion should sub-objects lead back to one another.
    if (Depth > 4)
        return;
    for (const TPropInfo* P : Dest.ClassInfo().AllProperties()) {
        try {
            if (IsOrdinalKind(P->Kind)) {
                // The comparison keeps setters, and whatever side effects they have, from running
                // for values that already agree. The try sits inside the loop, so one refusal does
                // not stop the properties after it.
                if (P->GetOrd && P->SetOrd && P->GetOrd(Dest) != P->GetOrd(Source))
                    P->SetOrd(Dest, P->GetOrd(Source));
                continue;
            }
            switch (P->Kind) {
            case TPropKind::String:
                if (P->GetStr && P->SetStr && P->GetStr(Dest) != P->GetStr(Source))
                    P->SetStr(Dest, P->GetStr(Source));
                break;
            case TPropKind::Float:
                if (P->GetFloat && P->SetFloat && P->GetFloat(Dest) != P->GetFloat(Source))
                    P->SetFloat(Dest, P->GetFloat(Source));
                break;
            case TPropKind::Class:
                if (P->GetObject) {
                    TPersistent* D = P->GetObject(Dest);
                    TPersistent* S = P->GetObject(Source);
                    // The property lists match only when both sub-objects have the same class;
                    // otherwise an accessor of one class could be handed an object of another.
                    if (D && S && &D->ClassInfo() == &S->ClassInfo())
                        CopyPublished(*D, *S, Depth + 1);
                }
                break;
            case TPropKind::Component:
                // A reference is cleared, not copied: Restore has just destroyed the form's
                // components, and the snapshot read next sets the references it holds.
                if (P->GetComponent && P->SetComponent && P->GetComponent(Dest))
                    P->SetComponent(Dest, nullptr);
                break;
            case TPropKind::Event:
                // Clearing the name as well as the handler matters, since an event the snapshot
                // leaves out would otherwise keep the name it had before the undo.
                if (P->GetEventName && P->SetEvent && !P->GetEventName(Dest).empty())
                    P->SetEvent(Dest, std::string(), THandler());
                break;
            case TPropKind::Binary:
                if (P->GetBinary && P->SetBinary && P->GetBinary(Dest) != P->GetBinary(Source))
                    P->SetBinary(Dest, P->GetBinary(Source));
                break;
            default:
                break;
            }
        } catch (const Exception&) {
            // A value the fresh object has but this one refuses: the snapshot sets its own.
        }
    }
}

// The object of Tree (at any depth) written for the component Name, or nullptr.
const TFormObject* FindObject(const TFormObject& Tree, std::string_view Name) {
    // Depth first, each child before its own children. Tree itself is not compared, so the root's
    // name finds nothing unless an object below it shares that name.
    for (const TFormObject& Child : Tree.Children) {
        if (SameText(Child.Name, Name))
            return &Child;
        if (const TFormObject* Found = FindObject(Child, Name))
            return Found;
    }
    return nullptr;
}

// The kind of name the library gives new components of a class: its name without the T.
std::string NameBase(std::string_view ClassName) {
    if (ClassName.size() > 1 && (ClassName[0] == 'T' || ClassName[0] == 't'))
        ClassName.remove_prefix(1);
    return std::string(ClassName);
}

// Walks up from Of's parent, so a control does not count as its own ancestor.
bool IsAncestor(const TControl& Maybe, const TControl& Of) {
    for (const TControl* P = Of.Parent(); P; P = P->Parent())
        if (P == &Maybe)
            return true;
    return false;
}

// A property that is absent or not an integer reads as 0, so a pasted object without Left and Top
// is treated as standing at 0, 0.
std::int64_t OrdProperty(const TFormObject& Obj, std::string_view Name) {
    const TFormProperty* P = Obj.FindProperty(Name);
    return P && P->Value.IsInteger() ? P->Value.Int : 0;
}

// Overwrites the value in place when the property is there, so that it is not listed twice;
// otherwise appends it.
void SetOrdProperty(TFormObject& Obj, std::string_view Name, std::int64_t Value) {
    if (TFormProperty* P = Obj.FindProperty(Name)) {
        P->Value = TFormValue::Integer(Value);
        return;
    }
    TFormProperty P;
    P.Name = std::string(Name);
    P.Value = TFormValue::Integer(Value);
    Obj.Properties.push_back(std::move(P));
}

// A message about the wrapped text ("clipboard:1:27: ...") placed in the text as pasted: the
// first line's columns without the prefix; a place past the text (the end that closes the
// stand-in root) just after the text's last character.
std::string PlaceInPastedText(const std::string& Message, std::size_t PrefixLength,
                              std::string_view Text) {
    // With the form Form1 of class TForm the prefix "object Form1: TForm " has 20 characters, so
    // "clipboard:1:27: x" becomes "clipboard:1:7: x". A message that does not start with the head
    // and two numbers comes back unchanged.
    const std::string Head = "clipboard:";
    if (Message.rfind(Head, 0) != 0)
        return Message;
    std::size_t Pos = Head.size();
    auto Number = [&]() -> long {
        std::size_t End = Pos;
        // At most nine digits are taken, so the value fits a 32-bit long and std::stol cannot
        // overflow. A tenth digit stands where the colon is expected and gives -1, which leaves
        // the message as it was.
        while (End < Message.size() && End - Pos < 9 && Message[End] >= '0' && Message[End] <= '9')
            ++End;
        if (End == Pos || End >= Message.size() || Message[End] != ':')
            return -1;
        const long V = std::stol(Message.substr(Pos, End - Pos));
        Pos = End + 1;
        return V;
    };
    long Line = Number();
    long Column = Number();
    if (Line < 1 || Column < 1)
        return Message;
    const std::string Rest = Message.substr(Pos);
    const long Lines = long(std::count(Text.begin(), Text.end(), '\n')) + 1;
    if (Line > Lines) {
        const std::size_t LastBreak = Text.rfind('\n');
        const std::string_view Last =
            LastBreak == std::string_view::npos ? Text : Text.substr(LastBreak + 1);
        Line = Lines;
        // Columns count characters, as the reader's do.
        Column = 1 + long(std::count_if(Last.begin(), Last.end(), [](char C) {
                     // UTF-8 continuation bytes (0x80 to 0xBF) are skipped, so a two-byte letter
                     // advances the column by one.
                     return (static_cast<unsigned char>(C) & 0xC0) != 0x80;
                 }));
    } else if (Line == 1) {
        // Later lines carry no prefix and keep their columns. The lower bound of 1 covers an error
        // placed within the prefix itself.
        Column = std::max(1L, Column - long(PrefixLength));
    }
    return Head + std::to_string(Line) + ":" + std::to_string(Column) + ":" + Rest;
}

} // namespace

TDesigner::TDesigner(std::unique_ptr<TCustomForm> Form, std::string FileName,
                     TFormEncoding Encoding)
    : FForm(std::move(Form)), FFileName(std::move(FileName)), FEncoding(Encoding) {
    // The other methods dereference FForm without a check, so a designer without a form must not
    // come into being.
    if (!FForm)
        throw EInvalidOperation("The designer needs a form");
    FForm->SetDesigning(true);
    FForm->Invalidate();
}

TDesigner::~TDesigner() = default;

std::unique_ptr<TDesigner> TDesigner::Open(const std::string& FileName) {
    const std::vector<std::uint8_t> Bytes = ReadFileBytes(FileName);
    // The encoding found here is handed to the designer, so that Save writes the file back in the
    // form it was read in.
    const TFormEncoding Encoding = DetectEncoding(Bytes);
    std::unique_ptr<TComponent> Root = ReadFormFromBytes(Bytes, DesignReadOptions(FileName));
    auto* Form = dynamic_cast<TCustomForm*>(Root.get());
    if (!Form)
        throw EReadError(FileName + ": the root object is a " + Root->ClassName() + ", not a form");
    // Ownership passes from Root to the new unique_ptr only after the cast has succeeded; when it
    // fails, Root still owns the object and destroys it as the exception leaves.
    Root.release();
    return std::make_unique<TDesigner>(std::unique_ptr<TCustomForm>(Form), FileName, Encoding);
}

std::unique_ptr<TDesigner> TDesigner::New(const std::string& FileName) {
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetName("Form1");
    Form->SetCaption("Form1");
    Form->SetClientWidth(400);
    Form->SetClientHeight(300);
    return std::make_unique<TDesigner>(std::move(Form), FileName, TFormEncoding::Text);
}

// ---------------------------------------------------------------------------------------------
// Selection

std::vector<TComponent*> TDesigner::Inspected() const {
    // The result has at least one entry, so callers can loop over it without treating the form as
    // a special case.
    if (FSelection.empty())
        return {FForm.get()};
    return {FSelection.begin(), FSelection.end()};
}

bool TDesigner::IsSelected(const TControl& Control) const {
    return std::find(FSelection.begin(), FSelection.end(), &Control) != FSelection.end();
}

// The form is turned into nullptr because an empty FSelection is what stands for it. Selecting
// what is already selected alone sends no notification.
void TDesigner::Select(TControl* Control) {
    if (Control == FForm.get())
        Control = nullptr;
    std::vector<TControl*> Now;
    if (Control)
        Now.push_back(Control);
    if (Now == FSelection)
        return;
    FSelection = std::move(Now);
    SelectionChanged();
}

// The form is ignored, which keeps it out of FSelection. A control that is added goes to the end,
// so the first one selected stays at the front, where SelectParent, SelectNext and PasteText look.
void TDesigner::ToggleSelected(TControl& Control) {
    if (&Control == FForm.get())
        return;
    auto It = std::find(FSelection.begin(), FSelection.end(), &Control);
    if (It != FSelection.end())
        FSelection.erase(It);
    else
        FSelection.push_back(&Control);
    SelectionChanged();
}

// Looks at direct children only, not at what lies inside them, and passes over hidden ones. The
// result replaces the old selection instead of adding to it.
void TDesigner::SelectRect(TWinControl& Parent, const TRect& R) {
    std::vector<TControl*> Now;
    for (int I = 0; I < Parent.ControlCount(); ++I) {
        TControl* C = Parent.Controls(I);
        if (C->Visible() && !IntersectRect(C->BoundsRect(), R).IsEmpty())
            Now.push_back(C);
    }
    if (Now == FSelection)
        return;
    FSelection = std::move(Now);
    SelectionChanged();
}

void TDesigner::SelectParent() {
    if (FSelection.empty())
        return;
    TWinControl* P = FSelection.front()->Parent();
    Select(P == FForm.get() ? nullptr : P);
}

void TDesigner::SelectNext(bool Forward) {
    std::vector<TControl*> All;
    // Non-visual components and controls without a parent are left out, since they have no place
    // on the form to be selected at.
    for (int I = 0; I < FForm->ComponentCount(); ++I)
        if (auto* C = dynamic_cast<TControl*>(FForm->Components(I)); C && C->Parent())
            All.push_back(C);
    if (All.empty())
        return;
    const std::size_t N = All.size();
    auto It = FSelection.empty() ? All.end() : std::find(All.begin(), All.end(), FSelection[0]);
    // Starts from the first selected control. Going back adds N - 1 instead of subtracting 1, so
    // the unsigned index cannot go below zero: with three controls, back from index 0 gives (0 +
    // 2) % 3 = 2. With nothing selected, forward starts at the first control and back at the last.
    std::size_t Next = 0;
    if (It == All.end())
        Next = Forward ? 0 : N - 1;
    else
        Next = (std::size_t(It - All.begin()) + (Forward ? 1 : N - 1)) % N;
    Select(All[Next]);
}

// ---------------------------------------------------------------------------------------------
// Placing

TWinControl& TDesigner::ContainerAt(TPoint Pos) const {
    // Goes down one level per round until the control under Pos is missing or takes no children;
    // the container reached so far is the answer.
    TWinControl* Container = FForm.get();
    for (;;) {
        TControl* C = Container->ControlAtPos(Pos, true, true);
        auto* W = dynamic_cast<TWinControl*>(C);
        if (!W || !W->HasStyle(csAcceptsControls))
            return *Container;
        // Pos moves into the child's coordinates before the next round: for a panel at 50, 40 the
        // point 60, 70 becomes 10, 30.
        Pos = {Pos.X - W->Left(), Pos.Y - W->Top()};
        Container = W;
    }
}

// Counts up from 1 and returns the first number in no use, so gaps are filled: with Button1 and
// Button3 on the form the answer is Button2. Taken holds names that are promised but not on the
// form yet, as during a paste.
std::string TDesigner::FreeName(std::string_view ClassName,
                                const std::vector<std::string>& Taken) const {
    const std::string Base = NameBase(ClassName);
    for (int N = 1;; ++N) {
        std::string Candidate = Base + std::to_string(N);
        if (!FForm->FindComponent(Candidate) && !SameText(FForm->Name(), Candidate) &&
            std::none_of(Taken.begin(), Taken.end(),
                         [&](const std::string& T) { return SameText(T, Candidate); }))
            return Candidate;
    }
}

std::string TDesigner::UniqueName(const TClassInfo& Class) const {
    return FreeName(Class.Name, {});
}

TControl& TDesigner::Place(const TClassInfo& Class, TWinControl& Parent, const TRect& R) {
    // A control on another form would be missing from this form's snapshots, and undo could not
    // remove it.
    if (Parent.ParentForm() != FForm.get() && &Parent != FForm.get())
        throw EInvalidOperation("The parent is not on the designed form");
    if (!Class.Factory)
        throw EComponentError("Class " + Class.Name + " cannot be created");
    // Taken before the control exists and before the selection changes, so undo removes the
    // control and selects again what was selected before.
    TSnapshot Before = Take();
    const std::string Name = UniqueName(Class);
    TComponent* Made = Class.Factory(FForm.get());
    auto* C = dynamic_cast<TControl*>(Made);
    if (!C) {
        delete Made;
        throw EComponentError(Class.Name + " is not a control");
    }
    try {
        C->SetDesigning(true);
        C->SetName(Name);
        if (Class.FindProperty("Caption"))
            C->SetCaption(Name);
        int Left = SnapToGrid(R.Left), Top = SnapToGrid(R.Top);
        int Width = C->Width(), Height = C->Height();
        if (!R.IsEmpty()) {
            // The edges are snapped, not the size: 13 to 50 becomes 16 to 48, a width of 32. Edges
            // that snap together, such as 13 and 15, would give 0, so one grid step is the least.
            Width = std::max(SnapToGrid(R.Right) - Left, GridStep);
            Height = std::max(SnapToGrid(R.Bottom) - Top, GridStep);
        }
        C->SetBounds(Left, Top, Width, Height);
        C->SetParent(&Parent);
    } catch (...) {
        // Nothing has been committed yet, so deleting the half-made control is enough and the undo
        // stack stays as it was.
        delete C;
        throw;
    }
    // The step is committed before the views are told, so that Modified and CanUndo already answer
    // for the new state when they ask.
    Commit(std::move(Before));
    FSelection = {C};
    SelectionChanged();
    Changed();
    return *C;
}

// ---------------------------------------------------------------------------------------------
// Moving and sizing

void TDesigner::Edit(const std::function<void()>& Change) {
    // Inside a gesture the change is made at once and shown, but recorded only as a flag;
    // EndGesture turns it into a step. Outside one, a Change that throws leaves before Commit, so
    // no step is added.
    if (FGesture > 0) {
        Change();
        FGestureChanged = true;
        Changed();
        return;
    }
    TSnapshot Before = Take();
    Change();
    Commit(std::move(Before));
    Changed();
}

void TDesigner::MoveSelection(int DX, int DY) {
    if (FSelection.empty() || (DX == 0 && DY == 0))
        return;
    Edit([&] {
        for (TControl* C : FSelection)
            C->SetBounds(AddCoord(C->Left(), DX), AddCoord(C->Top(), DY), C->Width(), C->Height());
    });
}

void TDesigner::ResizeSelection(int DW, int DH) {
    if (FSelection.empty() || (DW == 0 && DH == 0))
        return;
    Edit([&] {
        // Width and height stop at 0 when the control is shrunk by more than its size.
        for (TControl* C : FSelection)
            C->SetBounds(C->Left(), C->Top(), std::max(AddCoord(C->Width(), DW), 0),
                         std::max(AddCoord(C->Height(), DH), 0));
    });
}

// Gestures nest by counting, and only the outermost call takes the snapshot: two calls here need
// two of EndGesture, and together they make one undo step.
void TDesigner::BeginGesture() {
    if (FGesture++ == 0) {
        FGestureStart = Take();
        FGestureChanged = false;
    }
}

void TDesigner::SetControlBounds(TControl& Control, const TRect& R) {
    // Unchanged bounds must not reach Edit, which would mark the gesture as changed and leave an
    // undo step for a drag that moved nothing.
    if (Control.BoundsRect() == R)
        return;
    Edit([&] { Control.SetBounds(R.Left, R.Top, R.Width(), R.Height()); });
}

void TDesigner::EndGesture() {
    // A call without a matching BeginGesture does nothing, and an inner one just lowers the count.
    if (FGesture == 0 || --FGesture > 0)
        return;
    if (FGestureChanged)
        Commit(std::move(FGestureStart));
    // Releases the snapshot, which holds the text of the whole form, also when the gesture changed
    // nothing.
    FGestureStart = {};
    FGestureChanged = false;
}

// ---------------------------------------------------------------------------------------------
// Deleting, copying, pasting

void TDesigner::DeleteSelection() {
    if (FSelection.empty())
        return;
    TSnapshot Before = Take();
    // Each control gets a tracker before the first delete, because deleting one can destroy others
    // further down the list.
    std::vector<std::pair<TControl*, TFreeTracker>> Doomed;
    for (TControl* C : FSelection)
        Doomed.emplace_back(C, TFreeTracker(C));
    // Emptied before the deletes, so that FSelection holds no pointers to destroyed controls. The
    // snapshot above has already kept the names for undo.
    FSelection.clear();
    // A control selected with its parent went with the parent.
    for (auto& [C, Alive] : Doomed)
        if (Alive)
            delete C;
    Commit(std::move(Before));
    SelectionChanged();
    Changed();
}

std::string TDesigner::SelectionText() const {
    if (FSelection.empty())
        return {};
    // The whole form is turned into a tree once, and the selected controls are then looked up in
    // it by name. A control without a name cannot be found this way and is left out.
    const TFormObject Tree = ComponentToTree(*FForm);
    std::string Out;
    for (TControl* C : FSelection) {
        // Inside a selected parent it is written with the parent.
        if (std::any_of(FSelection.begin(), FSelection.end(),
                        [&](TControl* P) { return P != C && IsAncestor(*P, *C); }))
            continue;
        if (const TFormObject* Obj = FindObject(Tree, C->Name()); Obj && !C->Name().empty())
            Out += FormTreeToText(*Obj);
    }
    return Out;
}

void TDesigner::CopySelection() {
    if (FSelection.empty())
        return;
    Clipboard().SetAsText(SelectionText());
}

void TDesigner::PasteText(std::string_view Text) {
    // The objects are read as the children of a stand-in root; the prefix shares the first
    // line, so that line numbers in messages are those of the text.
    const std::string Prefix = "object " + (FForm->Name().empty() ? "Form" : FForm->Name()) + ": " +
                               FForm->ClassName() + " ";
    std::string Wrapped = Prefix;
    Wrapped += Text;
    Wrapped += "\nend\n";
    TFormObject Tree;
    try {
        Tree = ParseFormText(Wrapped, "clipboard");
    } catch (const EParserError& E) {
        throw EParserError(PlaceInPastedText(E.what(), Prefix.size(), Text));
    }
    // Text without objects ends here, before a snapshot is taken, so it adds no undo step and
    // keeps the redo steps.
    if (Tree.Children.empty())
        return;
    Tree.Name = FForm->Name();
    // Pasted text may hold property lines outside its objects, which parse as the root's. Dropping
    // them keeps a paste from changing the form itself.
    Tree.Properties.clear();

    // Where the objects go.
    TWinControl* Container = FForm.get();
    if (!FSelection.empty()) {
        auto* W = dynamic_cast<TWinControl*>(FSelection.front());
        if (W && W->HasStyle(csAcceptsControls))
            Container = W;
        else if (FSelection.front()->Parent())
            Container = FSelection.front()->Parent();
    }
    // Lists the container and its parents from the inside out, without the form; it stays empty
    // when the form is the target.
    std::vector<TWinControl*> Chain;
    for (TWinControl* W = Container; W && W != FForm.get(); W = W->Parent())
        Chain.push_back(W);
    // The parents are addressed by name below, so a single unnamed one makes the container
    // unreachable, and the paste goes to the form instead.
    if (std::any_of(Chain.begin(), Chain.end(), [](TWinControl* W) { return W->Name().empty(); })) {
        Chain.clear();
        Container = FForm.get();
    }

    // New names where a name is taken (by the form or by an earlier object of the text).
    std::vector<std::string> Used;
    // Works down through the children and records each name it settles. If the form has Button1
    // and the text brings a TButton Button1 and a Button2, the first becomes Button2, and the
    // second, now finding that name in Used, becomes Button3.
    std::function<void(TFormObject&)> Rename = [&](TFormObject& Obj) {
        if (!Obj.Name.empty() && !(Obj.Flags & ffInherited)) {
            if (FForm->FindComponent(Obj.Name) || SameText(FForm->Name(), Obj.Name) ||
                std::any_of(Used.begin(), Used.end(),
                            [&](const std::string& U) { return SameText(U, Obj.Name); }))
                Obj.Name = FreeName(Obj.ClassName, Used);
            Used.push_back(Obj.Name);
        }
        for (TFormObject& Child : Obj.Children)
            Rename(Child);
    };
    std::vector<TFormObject> Pasted = std::move(Tree.Children);
    Tree.Children.clear();
    for (TFormObject& Obj : Pasted) {
        Rename(Obj);
        // Not on top of a control already there.
        for (int Guard = 0; Guard < 64; ++Guard) {
            // Compares with the controls already in the container and steps diagonally: 8, 8
            // becomes 16, 16 if a control stands there. The limit of 64 rounds keeps the shift
            // within 512 pixels.
            const std::int64_t L = OrdProperty(Obj, "Left"), T = OrdProperty(Obj, "Top");
            bool Taken = false;
            for (int I = 0; I < Container->ControlCount() && !Taken; ++I) {
                const TControl* C = Container->Controls(I);
                Taken = C->Left() == L && C->Top() == T;
            }
            if (!Taken)
                break;
            SetOrdProperty(Obj, "Left", L + GridStep);
            SetOrdProperty(Obj, "Top", T + GridStep);
        }
    }
    // Collected after renaming and before Pasted is moved away, since the new controls can be
    // found for selection only by their final names.
    std::vector<std::string> Names;
    for (const TFormObject& Obj : Pasted)
        Names.push_back(Obj.Name);

    // The container is reached through its parents, as objects that exist already.
    TFormObject* Into = &Tree;
    // Runs backwards through Chain, from the outermost parent inwards, nesting one entry in the
    // other; Into ends at the container's entry, or at the root when Chain is empty.
    for (auto It = Chain.rbegin(); It != Chain.rend(); ++It) {
        TFormObject Existing;
        Existing.ClassName = (*It)->ClassName();
        Existing.Name = (*It)->Name();
        Existing.Flags = ffInherited;
        Into->Children.push_back(std::move(Existing));
        Into = &Into->Children.back();
    }
    Into->Children = std::move(Pasted);

    TSnapshot Before = Take();
    ReadComponentTreeInto(*FForm, Tree, DesignReadOptions("clipboard"));
    // The components just read are new, so design mode is set again to take them in.
    FForm->SetDesigning(true);
    Commit(std::move(Before));
    FSelection.clear();
    for (const std::string& Name : Names)
        if (auto* C = dynamic_cast<TControl*>(FForm->FindComponent(Name)))
            FSelection.push_back(C);
    SelectionChanged();
    Changed();
}

void TDesigner::Paste() {
    PasteText(Clipboard().AsText());
}

// ---------------------------------------------------------------------------------------------
// Properties and events

void TDesigner::SetProperty(std::string_view Path, std::string_view Value) {
    const std::vector<TComponent*> Objects = Inspected();
    TSnapshot Before = Take();
    // Counts the objects already changed. If the first one refuses, none was set before it and the
    // costly rebuild is skipped. After a Restore the pointers in Objects may be stale, which is
    // why the exception is passed on at once.
    std::size_t Done = 0;
    try {
        for (TComponent* Obj : Objects) {
            // Addressed through itself: the object's own name finds it first (even an empty
            // one, and even where a component of the form shares the form's name).
            std::string Full = Obj->Name();
            Full += '.';
            Full += Path;
            SetPropertyValue(*Obj, Full, Value);
            ++Done;
        }
    } catch (...) {
        // The objects set before the one that refused get their old values back.
        if (Done > 0)
            Restore(Before);
        throw;
    }
    // Comparing the form text catches a value that was set but made no difference; committing it
    // would add an empty undo step and throw away the redo steps.
    if (Take().Text == Before.Text)
        return;
    Commit(std::move(Before));
    Changed();
}

void TDesigner::Rename(TComponent& Component, std::string_view Name) {
    // The checks come before Edit, so a refused name leaves both the form and the undo stack
    // untouched.
    const bool IsForm = &Component == FForm.get();
    if (!IsForm && Component.Owner() != FForm.get())
        throw EInvalidOperation("The component is not on the designed form");
    if (Name == Component.Name())
        return;
    // A form file's objects need names: the empty one, which SetName allows, is refused too.
    if (Name.empty())
        throw InvalidNameError(Name);
    Component.ValidateName(Name);
    // The form and its components share one set of names (SetName checks only the owner's).
    if (IsForm ? FForm->FindComponent(Name) != nullptr : SameText(FForm->Name(), Name))
        throw DuplicateNameError(Name);
    Edit([&] { Component.SetName(std::string(Name)); });
}

void TDesigner::SetEventHandler(std::string_view Event, std::string_view Handler) {
    if (!Handler.empty() && !IsValidIdent(Handler))
        throw EConvertError("'" + std::string(Handler) + "' is not a valid handler name");
    // Checks the whole selection before the first change, so that one object without the event
    // stops the edit while nothing has been set and nothing needs restoring.
    const std::vector<TComponent*> Objects = Inspected();
    for (TComponent* Obj : Objects) {
        const TPropInfo* P = Obj->ClassInfo().FindProperty(Event);
        if (!P || P->Kind != TPropKind::Event || !P->SetEvent)
            throw EConvertError(Obj->ClassName() + " has no event '" + std::string(Event) + "'");
    }
    TSnapshot Before = Take();
    for (TComponent* Obj : Objects) {
        const TPropInfo* P = Obj->ClassInfo().FindProperty(Event);
        // An empty Handler leaves H empty too, which clears the event; a name gets the same
        // do-nothing function that reading a form gives it.
        THandler H;
        if (!Handler.empty())
            H = [](TObject*, const TEventArgs&) {};
        P->SetEvent(*Obj, std::string(Handler), std::move(H));
    }
    if (Take().Text == Before.Text)
        return;
    Commit(std::move(Before));
    Changed();
}

// ---------------------------------------------------------------------------------------------
// Undo and redo

bool TDesigner::CanUndo() const {
    return !FUndo.empty();
}

bool TDesigner::CanRedo() const {
    return !FRedo.empty();
}

// Does nothing during a gesture, because Restore would delete the controls being dragged.
void TDesigner::Undo() {
    if (FUndo.empty() || FGesture > 0)
        return;
    TSnapshot S = std::move(FUndo.back());
    FUndo.pop_back();
    // The present state is taken before Restore overwrites it, and becomes the step that Redo
    // returns to.
    FRedo.push_back(Take());
    Restore(S);
}

// Mirrors Undo with the stacks exchanged. It pushes onto FUndo directly, because Commit would
// clear the remaining redo steps.
void TDesigner::Redo() {
    if (FRedo.empty() || FGesture > 0)
        return;
    TSnapshot S = std::move(FRedo.back());
    FRedo.pop_back();
    FUndo.push_back(Take());
    Restore(S);
}

TDesigner::TSnapshot TDesigner::Take() const {
    TSnapshot S;
    S.Text = WriteFormText(*FForm);
    // Names are kept because Restore makes new objects, which would leave pointers dangling. An
    // unnamed control cannot be selected again.
    for (TControl* C : FSelection)
        S.Selected.push_back(C->Name());
    return S;
}

// Touches neither stack; Undo, Redo and SetProperty look after those themselves.
void TDesigner::Restore(const TSnapshot& S) {
    FSelection.clear();
    TCustomForm& F = *FForm;
    // The form keeps its object (the views hold it); what is on it is read again.
    while (F.ControlCount() > 0) {
        // Taken from the end and removed from the form before the delete, so ControlCount falls on
        // each round and the loop ends.
        TControl* C = F.Controls(F.ControlCount() - 1);
        F.RemoveControl(C);
        delete C;
    }
    // Clears what the loop above did not reach, such as non-visual components, so that the names
    // in the snapshot are free again when it is read.
    F.DestroyComponents();
    if (F.ClassInfo().Factory) {
        // A new form without an owner serves as the source of default values and is destroyed at
        // the end of this block. It must be copied before the snapshot is read, or the defaults
        // would overwrite the snapshot's values.
        std::unique_ptr<TComponent> Fresh(F.ClassInfo().Factory(nullptr));
        if (Fresh)
            CopyPublished(F, *Fresh, 0);
    }
    ReadFormIntoFromString(F, S.Text, DesignReadOptions(FFileName));
    F.SetDesigning(true);
    F.Invalidate();
    for (const std::string& Name : S.Selected)
        if (auto* C = dynamic_cast<TControl*>(F.FindComponent(Name)))
            FSelection.push_back(C);
    SelectionChanged();
    Changed();
}

// Save with three steps sets FClean to 3; undo leaves two, and a new edit makes it three again
// with different content. Without the reset to -1, Modified would then call that form saved. The
// test has to come before the push, while the count is still two.
void TDesigner::Commit(TSnapshot Before) {
    // A saved state among the steps that are redone no more can be reached no more.
    if (FClean > int(FUndo.size()))
        FClean = -1;
    FUndo.push_back(std::move(Before));
    FRedo.clear();
}

void TDesigner::Changed() {
    if (OnChange)
        OnChange();
}

void TDesigner::SelectionChanged() {
    if (OnSelectionChange)
        OnSelectionChange();
}

// ---------------------------------------------------------------------------------------------
// Saving

bool TDesigner::Modified() const {
    // Compares counts, not content: undoing back to the saved step reads as unmodified, while
    // changing a value and then setting it back by hand reads as modified.
    return FClean != int(FUndo.size());
}

void TDesigner::Save() {
    const std::vector<std::uint8_t> Bytes = WriteForm(*FForm, FEncoding);
    WriteFileBytes(FFileName, Bytes);
    // Reached only when writing has not thrown, so a failed save leaves the form modified. Changed
    // then lets the views drop their mark for unsaved changes.
    FClean = int(FUndo.size());
    Changed();
}

void TDesigner::SaveCopy(const std::string& Path) const {
    const std::vector<std::uint8_t> Bytes = WriteForm(*FForm, FEncoding);
    WriteFileBytes(Path, Bytes);
}

} // namespace MirageDesign
