#include "Designer.h"

#include <mirage/base/Exceptions.h>
#include <mirage/core/Clipboard.h>
#include <mirage/display/EventScript.h>

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>

namespace MirageDesign {

using namespace Rtl;

namespace {

// Event names keep their place in the file: each is bound to a handler that does nothing.
TFormReadOptions DesignReadOptions(const std::string& FileName, const TFormLimits& Limits = {}) {
    TFormReadOptions Options;
    Options.FileName = FileName;
    Options.Limits = Limits;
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

// The kind of name the library gives new components of a class: its name without the T.
std::string NameBase(std::string_view ClassName) {
    if (ClassName.size() > 1 && (ClassName[0] == 'T' || ClassName[0] == 't'))
        ClassName.remove_prefix(1);
    return std::string(ClassName);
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

// A message of the reader about a text of the designer's own (an undo step), told without the
// place in that text ("undo:12:5: ..." becomes "..."): the user has no such file to look in.
std::string WithoutPlace(const std::string& Message, std::string_view FileName) {
    std::string_view M = Message;
    const std::string Head = std::string(FileName) + ":";
    if (M.substr(0, Head.size()) != Head)
        return Message;
    M.remove_prefix(Head.size());
    // "12:5: " or "byte 40: ".
    if (M.substr(0, 5) == "byte ")
        M.remove_prefix(5);
    for (int Numbers = 0; Numbers < 2 && !M.empty() && M[0] >= '0' && M[0] <= '9'; ++Numbers) {
        while (!M.empty() && M[0] >= '0' && M[0] <= '9')
            M.remove_prefix(1);
        if (!M.empty() && M[0] == ':')
            M.remove_prefix(1);
    }
    while (!M.empty() && M[0] == ' ')
        M.remove_prefix(1);
    return std::string(M);
}

// A control that sizes itself (a published AutoSize that is on) gets the size a read gives it:
// a read sets every property with the size left alone and sizes the control once it is whole,
// while a size set on the control afterwards stays until the control sizes itself again.
// Switching AutoSize off and on makes it size itself as it does when loaded.
void SizeAsRead(TControl& C) {
    const TPropInfo* P = C.ClassInfo().FindProperty("AutoSize");
    if (!P || P->Kind != TPropKind::Boolean || !P->GetOrd || !P->SetOrd || P->GetOrd(C) == 0)
        return;
    P->SetOrd(C, 0);
    P->SetOrd(C, 1);
}

// SizeAsRead for C and every control inside it: a change of C's size moves and sizes what is
// anchored or aligned in it.
void SizeAllAsRead(TControl& C) {
    std::vector<TControl*> Pending{&C};
    while (!Pending.empty()) {
        TControl* Next = Pending.back();
        Pending.pop_back();
        SizeAsRead(*Next);
        if (auto* W = dynamic_cast<TWinControl*>(Next))
            for (int I = W->ControlCount() - 1; I >= 0; --I)
                Pending.push_back(W->Controls(I));
    }
}

// The published property a (dotted) path names on Class, walking through sub-objects by their
// declared classes, or nullptr.
const TPropInfo* PropertyAt(const TClassInfo& Class, std::string_view Path) {
    const TClassInfo* At = &Class;
    for (;;) {
        const std::size_t Dot = Path.find('.');
        const TPropInfo* P = At->FindProperty(Path.substr(0, Dot));
        if (!P || Dot == std::string_view::npos)
            return P;
        if (P->Kind != TPropKind::Class || !P->ObjectClass)
            return nullptr;
        At = P->ObjectClass;
        Path.remove_prefix(Dot + 1);
    }
}

using TNameSet = std::unordered_set<std::string, TTextHash, TTextEqual>;
using TNameMap = std::unordered_map<std::string, std::string, TTextHash, TTextEqual>;

// References of Obj and what is inside it to the names Renamed maps, written with the new
// names: a component reference property whose value is one of them.
void RenameReferences(TFormObject& Obj, const TNameMap& Renamed) {
    if (const TClassInfo* Class = GetClass(Obj.ClassName))
        for (TFormProperty& P : Obj.Properties) {
            if (P.Value.Kind != TFormValueKind::Ident)
                continue;
            auto It = Renamed.find(std::string_view(P.Value.Str));
            if (It == Renamed.end() || It->second == P.Value.Str)
                continue;
            if (const TPropInfo* Info = PropertyAt(*Class, P.Name);
                Info && Info->Kind == TPropKind::Component)
                P.Value.Str = It->second;
        }
    for (TFormObject& Child : Obj.Children)
        RenameReferences(Child, Renamed);
}

// Component references of Obj and what is inside it that name a component Known does not know
// are taken out, so the pasted copy refers to nothing there (the one it named was on the form
// the text was copied from, or has been deleted since).
template <class KnownFn> void DropDanglingReferences(TFormObject& Obj, const KnownFn& Known) {
    if (const TClassInfo* Class = GetClass(Obj.ClassName))
        std::erase_if(Obj.Properties, [&](const TFormProperty& P) {
            if (P.Value.Kind != TFormValueKind::Ident || P.Value.Str.find('.') != std::string::npos)
                return false;
            const TPropInfo* Info = PropertyAt(*Class, P.Name);
            return Info && Info->Kind == TPropKind::Component && !Known(P.Value.Str);
        });
    for (TFormObject& Child : Obj.Children)
        DropDanglingReferences(Child, Known);
}

// The first place in Obj (and what is inside it) that lies deeper than MaxDepth, counting as the
// reader counts: an object at Depth, a list or collection value one deeper than what holds it,
// a collection's items one deeper than the collection; plain values add nothing. Null when none
// does.
const TSourcePos* TooDeep(const TFormValue& V, const TSourcePos& Where, int Depth, int MaxDepth) {
    if (V.Kind != TFormValueKind::List && V.Kind != TFormValueKind::Collection)
        return nullptr;
    const TSourcePos& Here = V.Pos.Known() ? V.Pos : Where;
    if (Depth > MaxDepth)
        return &Here;
    if (V.Kind == TFormValueKind::List)
        for (const TFormValue& Item : V.Items)
            if (const TSourcePos* P = TooDeep(Item, Here, Depth + 1, MaxDepth))
                return P;
    if (V.Kind == TFormValueKind::Collection)
        for (const TFormCollectionItem& Item : V.CollectionItems) {
            const TSourcePos& ItemPos = Item.Pos.Known() ? Item.Pos : Here;
            if (Depth + 1 > MaxDepth)
                return &ItemPos;
            for (const TFormProperty& P : Item.Properties)
                if (const TSourcePos* Found =
                        TooDeep(P.Value, P.Pos.Known() ? P.Pos : ItemPos, Depth + 2, MaxDepth))
                    return Found;
        }
    return nullptr;
}

const TSourcePos* TooDeep(const TFormObject& Obj, int Depth, int MaxDepth) {
    if (Depth > MaxDepth)
        return &Obj.Pos;
    for (const TFormProperty& P : Obj.Properties)
        if (const TSourcePos* Found = TooDeep(P.Value, P.Pos, Depth + 1, MaxDepth))
            return Found;
    for (const TFormObject& Child : Obj.Children)
        if (const TSourcePos* Found = TooDeep(Child, Depth + 1, MaxDepth))
            return Found;
    return nullptr;
}

// The N-th object (0-based, the objects in the order of the text) of Objects and what is
// inside them, or nullptr.
const TFormObject* NthObject(const std::vector<TFormObject>& Objects, std::size_t& N) {
    for (const TFormObject& Obj : Objects) {
        if (N == 0)
            return &Obj;
        --N;
        if (const TFormObject* Found = NthObject(Obj.Children, N))
            return Found;
    }
    return nullptr;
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
    return FSelected.count(&Control) != 0;
}

void TDesigner::SetSelection(std::vector<TControl*> Controls) {
    FSelection = std::move(Controls);
    FSelected.clear();
    FSelected.insert(FSelection.begin(), FSelection.end());
}

void TDesigner::Select(TControl* Control) {
    if (Control == FForm.get())
        Control = nullptr;
    std::vector<TControl*> Now;
    if (Control)
        Now.push_back(Control);
    if (Now == FSelection)
        return;
    SetSelection(std::move(Now));
    SelectionChanged();
}

void TDesigner::ToggleSelected(TControl& Control) {
    if (&Control == FForm.get())
        return;
    if (FSelected.erase(&Control))
        FSelection.erase(std::find(FSelection.begin(), FSelection.end(), &Control));
    else {
        FSelection.push_back(&Control);
        FSelected.insert(&Control);
    }
    SelectionChanged();
}

void TDesigner::SelectRect(TWinControl& Parent, const TRect& R) {
    std::vector<TControl*> Now;
    for (int I = 0; I < Parent.ControlCount(); ++I) {
        TControl* C = Parent.Controls(I);
        if (C->Visible() && !IntersectRect(C->BoundsRect(), R).IsEmpty())
            Now.push_back(C);
    }
    if (Now == FSelection)
        return;
    SetSelection(std::move(Now));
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

std::string TDesigner::FreeName(std::string_view ClassName) const {
    const std::string Base = NameBase(ClassName);
    for (int N = 1;; ++N) {
        std::string Candidate = Base + std::to_string(N);
        if (!FForm->FindComponent(Candidate) && !SameText(FForm->Name(), Candidate))
            return Candidate;
    }
}

std::string TDesigner::UniqueName(const TClassInfo& Class) const {
    return FreeName(Class.Name);
}

TControl& TDesigner::Place(const TClassInfo& Class, TWinControl& Parent, const TRect& R) {
    if (Parent.ParentForm() != FForm.get() && &Parent != FForm.get())
        throw EInvalidOperation("The parent is not on the designed form");
    if (!Class.Factory)
        throw EComponentError("Class " + Class.Name + " cannot be created");
    TSnapshot Before = Take();
    const std::string Name = UniqueName(Class);
    // What went wrong names what was being placed where.
    auto Placing = [&](const std::string& Why) {
        return EComponentError("placing " + Name + " (" + Class.Name + ") on " +
                               (Parent.Name().empty() ? Parent.ClassName() : Parent.Name()) + ": " +
                               Why);
    };
    // The form is at level 1 of its file, the new control one below Parent.
    int Depth = 2;
    for (const TControl* P = &Parent; P && P != FForm.get(); P = P->Parent())
        ++Depth;
    if (Depth > FLimits.MaxDepth)
        throw Placing("this would nest deeper than " + std::to_string(FLimits.MaxDepth) +
                      " levels, the most a form file holds");
    TComponent* Made = nullptr;
    try {
        Made = Class.Factory(FForm.get());
    } catch (const Exception& E) {
        throw Placing(E.what());
    }
    auto* C = dynamic_cast<TControl*>(Made);
    if (!C) {
        delete Made;
        throw Placing("a " + Class.Name + " is not a control");
    }
    try {
        C->SetDesigning(true);
        C->SetName(Name);
        if (Class.FindProperty("Caption"))
            C->SetCaption(Name);
        int Left = SnapToGrid(R.Left), Top = SnapToGrid(R.Top);
        int Width = C->Width(), Height = C->Height();
        if (!R.IsEmpty()) {
            Width = std::max(SnapToGrid(R.Right) - Left, GridStep);
            Height = std::max(SnapToGrid(R.Bottom) - Top, GridStep);
        }
        C->SetBounds(Left, Top, Width, Height);
        C->SetParent(&Parent);
        SizeAsRead(*C);
        // The form as it is now must be one the writer writes.
        Take();
    } catch (const Exception& E) {
        delete C;
        throw Placing(E.what());
    } catch (...) {
        delete C;
        throw;
    }
    Commit(std::move(Before));
    SetSelection({C});
    SelectionChanged();
    Changed();
    return *C;
}

// ---------------------------------------------------------------------------------------------
// Moving and sizing

void TDesigner::TakeBack(const TSnapshot& Before) {
    bool Same = false;
    try {
        Same = Take().Text == Before.Text;
    } catch (const Exception&) {
    }
    if (Same)
        return;
    try {
        Restore(Before, "taking back the change");
    } catch (const Exception&) {
        // Before does not read: the form stays as the change left it, and the change's own
        // error is told.
    }
}

bool TDesigner::Finish(TSnapshot Before) {
    TSnapshot After;
    try {
        After = Take();
    } catch (const Exception&) {
        // What the writer refuses is taken back: the form stays one that can be saved.
        TakeBack(Before);
        throw;
    }
    if (After.Text == Before.Text)
        return false;
    Commit(std::move(Before));
    return true;
}

void TDesigner::Edit(const std::function<void()>& Change) {
    if (FGesture > 0) {
        Change();
        FGestureChanged = true;
        Changed();
        return;
    }
    TSnapshot Before = Take();
    try {
        Change();
    } catch (const Exception&) {
        // A change that stopped halfway is taken back whole.
        TakeBack(Before);
        throw;
    }
    if (Finish(std::move(Before)))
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
        for (TControl* C : FSelection) {
            C->SetBounds(C->Left(), C->Top(), std::max(AddCoord(C->Width(), DW), 0),
                         std::max(AddCoord(C->Height(), DH), 0));
            SizeAllAsRead(*C);
        }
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
    if (Control.BoundsRect() == R)
        return;
    Edit([&] {
        const bool Sized = Control.Width() != R.Width() || Control.Height() != R.Height();
        Control.SetBounds(R.Left, R.Top, R.Width(), R.Height());
        if (Sized)
            SizeAllAsRead(Control);
    });
}

void TDesigner::EndGesture() {
    if (FGesture == 0 || --FGesture > 0)
        return;
    TSnapshot Start = std::move(FGestureStart);
    FGestureStart = {};
    const bool Changed = FGestureChanged;
    FGestureChanged = false;
    if (!Changed)
        return;
    // The end of a drag raises nothing: a form the writer refuses keeps its step, to be undone.
    try {
        if (Take().Text == Start.Text)
            return;
    } catch (const Exception&) {
    }
    Commit(std::move(Start));
}

// ---------------------------------------------------------------------------------------------
// Deleting, copying, pasting

void TDesigner::DeleteSelection() {
    if (FSelection.empty())
        return;
    TSnapshot Before = Take();
    std::vector<std::pair<TControl*, TFreeTracker>> Doomed;
    for (TControl* C : FSelection)
        Doomed.emplace_back(C, TFreeTracker(C));
    SetSelection({});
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
    const TFormObject Tree = ComponentToTree(*FForm);
    // The objects of the tree by the names of their components.
    std::unordered_map<std::string_view, const TFormObject*> Objects;
    std::function<void(const TFormObject&)> Index = [&](const TFormObject& Obj) {
        for (const TFormObject& Child : Obj.Children) {
            Objects.emplace(Child.Name, &Child);
            Index(Child);
        }
    };
    Index(Tree);
    std::string Out;
    for (TControl* C : FSelection) {
        // Inside a selected parent it is written with the parent.
        bool Inside = false;
        for (const TControl* P = C->Parent(); P && !Inside; P = P->Parent())
            Inside = FSelected.count(P) != 0;
        if (Inside || C->Name().empty())
            continue;
        if (auto It = Objects.find(C->Name()); It != Objects.end())
            Out += FormTreeToText(*It->second);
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
        Tree = ParseFormText(Wrapped, "clipboard", FLimits);
    } catch (const EParserError& E) {
        throw EParserError(PlaceInPastedText(E.what(), Prefix.size(), Text));
    }
    if (Tree.Children.empty())
        return;
    Tree.Name = FForm->Name();
    Tree.Properties.clear();
    // "clipboard:3:5: " for a place of the wrapped text.
    auto Place = [&](const TSourcePos& Pos) {
        return PlaceInPastedText(FormatSourcePos("clipboard", Pos), Prefix.size(), Text);
    };

    // Where the objects go.
    TWinControl* Container = FForm.get();
    if (!FSelection.empty()) {
        auto* W = dynamic_cast<TWinControl*>(FSelection.front());
        if (W && W->HasStyle(csAcceptsControls))
            Container = W;
        else if (FSelection.front()->Parent())
            Container = FSelection.front()->Parent();
    }
    std::vector<TWinControl*> Chain;
    for (TWinControl* W = Container; W && W != FForm.get(); W = W->Parent())
        Chain.push_back(W);
    if (std::any_of(Chain.begin(), Chain.end(), [](TWinControl* W) { return W->Name().empty(); })) {
        Chain.clear();
        Container = FForm.get();
    }
    const std::string Into = Container == FForm.get() ? std::string("the form") : Container->Name();

    // What the form's reader would refuse: nesting too deep, too many objects. The form is
    // at depth 1, the container's children at 2 + the parents between.
    for (const TFormObject& Obj : Tree.Children)
        if (const TSourcePos* Deep = TooDeep(Obj, 2 + int(Chain.size()), FLimits.MaxDepth))
            throw EReadError(Place(*Deep) + "pasted into " + Into +
                             ", this would nest deeper than " + std::to_string(FLimits.MaxDepth) +
                             " levels, the most a form file holds");
    // The form and what it owns: the objects its file holds.
    const std::size_t Have = std::size_t(FForm->ComponentCount()) + 1;
    const std::size_t Adding = Tree.CountObjects() - 1;
    if (Have + Adding > FLimits.MaxObjects) {
        std::size_t First = FLimits.MaxObjects > Have ? FLimits.MaxObjects - Have : 0;
        const TFormObject* Over = NthObject(Tree.Children, First);
        throw EReadError(Place(Over ? Over->Pos : Tree.Children.front().Pos) + "pasting " +
                         std::to_string(Adding) + " objects onto a form of " +
                         std::to_string(Have) + " would make more than " +
                         std::to_string(FLimits.MaxObjects) +
                         " objects, the most a form file holds");
    }

    // New names where a name is taken (by the form or by an earlier object of the text) or
    // there is none; references to the objects follow their new names.
    TNameSet Used;
    TNameMap Renamed;
    std::unordered_map<std::string, int, TTextHash, TTextEqual> Next;
    auto Taken = [&](std::string_view Name) {
        return FForm->FindComponent(Name) || SameText(FForm->Name(), Name) || Used.count(Name) != 0;
    };
    std::function<void(TFormObject&)> Rename = [&](TFormObject& Obj) {
        if (!(Obj.Flags & ffInherited)) {
            const std::string Old = Obj.Name;
            if (Old.empty() || Taken(Old)) {
                // Numbers are tried from where the last one of the kind was found.
                const std::string Base = NameBase(Obj.ClassName);
                int& N = Next.try_emplace(Base, 1).first->second;
                while (Taken(Base + std::to_string(N)))
                    ++N;
                Obj.Name = Base + std::to_string(N);
            }
            if (!Old.empty())
                Renamed.try_emplace(Old, Obj.Name);
            Used.insert(Obj.Name);
        }
        for (TFormObject& Child : Obj.Children)
            Rename(Child);
    };
    std::vector<TFormObject> Pasted = std::move(Tree.Children);
    Tree.Children.clear();
    for (TFormObject& Obj : Pasted)
        Rename(Obj);
    for (TFormObject& Obj : Pasted)
        RenameReferences(Obj, Renamed);
    for (TFormObject& Obj : Pasted)
        DropDanglingReferences(Obj, [&](std::string_view Name) {
            return Used.count(Name) != 0 || FForm->FindComponent(Name) ||
                   SameText(FForm->Name(), Name);
        });

    // Not on top of a control already there.
    struct TPairHash {
        std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& P) const {
            return std::hash<std::uint64_t>()(std::uint64_t(P.first) * 1000003u ^
                                              std::uint64_t(P.second));
        }
    };
    std::unordered_set<std::pair<std::int64_t, std::int64_t>, TPairHash> Corners;
    for (int I = 0; I < Container->ControlCount(); ++I) {
        const TControl* C = Container->Controls(I);
        Corners.emplace(C->Left(), C->Top());
    }
    for (TFormObject& Obj : Pasted)
        for (int Guard = 0; Guard < 64; ++Guard) {
            const std::int64_t L = OrdProperty(Obj, "Left"), T = OrdProperty(Obj, "Top");
            if (!Corners.count({L, T}))
                break;
            SetOrdProperty(Obj, "Left", L + GridStep);
            SetOrdProperty(Obj, "Top", T + GridStep);
        }
    std::vector<std::string> Names;
    for (const TFormObject& Obj : Pasted)
        Names.push_back(Obj.Name);

    // The container is reached through its parents, as objects that exist already.
    TFormObject* At = &Tree;
    for (auto It = Chain.rbegin(); It != Chain.rend(); ++It) {
        TFormObject Existing;
        Existing.ClassName = (*It)->ClassName();
        Existing.Name = (*It)->Name();
        Existing.Flags = ffInherited;
        At->Children.push_back(std::move(Existing));
        At = &At->Children.back();
    }
    At->Children = std::move(Pasted);

    TSnapshot Before = Take();
    try {
        ReadComponentTreeInto(*FForm, Tree, DesignReadOptions("clipboard", FLimits));
    } catch (const EClassNotFound& E) {
        throw EClassNotFound(PlaceInPastedText(E.what(), Prefix.size(), Text));
    } catch (const EReadError& E) {
        throw EReadError(PlaceInPastedText(E.what(), Prefix.size(), Text));
    }
    FForm->SetDesigning(true);
    std::vector<TControl*> Selected;
    for (const std::string& Name : Names)
        if (auto* C = dynamic_cast<TControl*>(FForm->FindComponent(Name)))
            Selected.push_back(C);
    try {
        Take();
    } catch (const Exception&) {
        // The form with them is one the writer refuses: they go again.
        for (const std::string& Name : Names)
            delete FForm->FindComponent(Name);
        throw;
    }
    Commit(std::move(Before));
    SetSelection(std::move(Selected));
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
            if (auto* C = dynamic_cast<TControl*>(Obj))
                SizeAllAsRead(*C);
        }
    } catch (...) {
        // The objects set before the one that refused get their old values back.
        if (Done > 0)
            TakeBack(Before);
        throw;
    }
    if (Finish(std::move(Before)))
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
    if (Handler.size() > MaxIdentLength)
        throw EConvertError("'" + std::string(Handler.substr(0, 32)) +
                            "...' is not a valid handler name for " + std::string(Event) +
                            ": it is longer than " + std::to_string(MaxIdentLength) +
                            " characters");
    if (!Handler.empty() && !IsValidIdent(Handler))
        throw EConvertError("'" + std::string(Handler) + "' is not a valid handler name");
    const std::vector<TComponent*> Objects = Inspected();
    for (TComponent* Obj : Objects) {
        const TPropInfo* P = Obj->ClassInfo().FindProperty(Event);
        if (!P || P->Kind != TPropKind::Event || !P->SetEvent)
            throw EConvertError(Obj->ClassName() + " has no event '" + std::string(Event) + "'");
    }
    Edit([&] {
        for (TComponent* Obj : Objects) {
            const TPropInfo* P = Obj->ClassInfo().FindProperty(Event);
            THandler H;
            if (!Handler.empty())
                H = [](TObject*, const TEventArgs&) {};
            P->SetEvent(*Obj, std::string(Handler), std::move(H));
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Undo and redo

bool TDesigner::CanUndo() const {
    return !FUndo.empty();
}

bool TDesigner::CanRedo() const {
    return !FRedo.empty();
}

namespace {

// The form as it is, for the other stack of an undo or a redo; EWriteError in Doing's words
// when the writer refuses it.
template <class TTake> auto StateNow(TTake&& Take, std::string_view Doing) {
    try {
        return Take();
    } catch (const Exception& E) {
        throw EWriteError(std::string(Doing) + ": the form as it is cannot be written (" +
                          E.what() + "); it is left as it was");
    }
}

} // namespace

void TDesigner::Step(std::vector<TSnapshot>& From, std::vector<TSnapshot>& To,
                     std::string_view Doing) {
    if (From.empty() || FGesture > 0)
        return;
    TSnapshot Now = StateNow([this] { return Take(); }, Doing);
    // The steps move first, so that the views told of the change see where they are.
    TSnapshot S = std::move(From.back());
    From.pop_back();
    To.push_back(std::move(Now));
    bool Touched = false;
    try {
        Restore(S, Doing, &To.back(), &Touched);
    } catch (...) {
        To.pop_back();
        From.push_back(std::move(S));
        if (Touched)
            Changed();
        throw;
    }
}

void TDesigner::Undo() {
    Step(FUndo, FRedo, "undo");
}

void TDesigner::Redo() {
    Step(FRedo, FUndo, "redo");
}

TDesigner::TSnapshot TDesigner::Take() const {
    TSnapshot S;
    S.Text = WriteFormText(*FForm);
    S.Damaged = FDamaged;
    for (TControl* C : FSelection)
        S.Selected.push_back(C->Name());
    return S;
}

void TDesigner::TryRead(const std::string& Text, const std::string& FileName) const {
    const TFormReadOptions Options = DesignReadOptions(FileName, FLimits);
    if (!FForm->ClassInfo().Factory) {
        ReadFormFromString(Text, Options);
        return;
    }
    std::unique_ptr<TComponent> Trial(FForm->ClassInfo().Factory(nullptr));
    if (!Trial) {
        ReadFormFromString(Text, Options);
        return;
    }
    Trial->SetDesigning(true);
    ReadFormIntoFromString(*Trial, Text, Options);
}

void TDesigner::Restore(const TSnapshot& S, std::string_view Doing, const TSnapshot* Fallback,
                        bool* Touched) {
    const std::string Place(Doing);
    try {
        TryRead(S.Text, Place);
    } catch (const Exception& E) {
        throw EReadError(Place + ": " + WithoutPlace(E.what(), Place) +
                         "; the form is left as it was");
    }
    TCustomForm& F = *FForm;
    // The form keeps its object (the views hold it); what is on it is read again.
    auto ReadInto = [&](const std::string& Text) {
        SetSelection({});
        while (F.ControlCount() > 0) {
            TControl* C = F.Controls(F.ControlCount() - 1);
            F.RemoveControl(C);
            delete C;
        }
        F.DestroyComponents();
        if (F.ClassInfo().Factory) {
            std::unique_ptr<TComponent> Fresh(F.ClassInfo().Factory(nullptr));
            if (Fresh)
                CopyPublished(F, *Fresh, 0);
        }
        ReadFormIntoFromString(F, Text, DesignReadOptions(Place, FLimits));
    };
    auto Reselect = [&](const TSnapshot& From) {
        F.SetDesigning(true);
        F.Invalidate();
        std::vector<TControl*> Selected;
        for (const std::string& Name : From.Selected)
            if (auto* C = dynamic_cast<TControl*>(F.FindComponent(Name)))
                Selected.push_back(C);
        SetSelection(std::move(Selected));
        SelectionChanged();
        Changed();
    };
    if (Touched)
        *Touched = true;
    try {
        ReadInto(S.Text);
    } catch (const Exception& E) {
        // Read once, refused the next time: the form as it was, if it is at hand.
        bool Back = false;
        if (Fallback)
            try {
                ReadInto(Fallback->Text);
                Back = true;
            } catch (const Exception&) {
            }
        FDamaged = Back ? Fallback->Damaged : true;
        Reselect(Back ? *Fallback : TSnapshot());
        throw EReadError(Place + ": " + WithoutPlace(E.what(), Place) +
                         (Back ? "; the form is left as it was"
                               : "; the form could not be put back, and will not be saved so"));
    }
    FDamaged = S.Damaged;
    Reselect(S);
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
    return FClean != int(FUndo.size()) || FDamaged;
}

namespace {

// The bytes of Form in Encoding, once its reader has read them back; EWriteError naming Path
// when the writer or the reader refuses.
std::vector<std::uint8_t> SavedBytes(TCustomForm& Form, TFormEncoding Encoding,
                                     const std::string& Path, const TFormLimits& Limits,
                                     bool Damaged) {
    const std::string Head = Path + ": not saved: ";
    if (Damaged)
        throw EWriteError(Head + "a failed undo or redo left the form without what it had (undo "
                                 "or redo again to get it back)");
    std::vector<std::uint8_t> Bytes;
    try {
        Bytes = WriteForm(Form, Encoding);
    } catch (const EFilerError& E) {
        throw EWriteError(Head + E.what());
    }
    try {
        ReadFormFromBytes(Bytes, DesignReadOptions(Path, Limits));
    } catch (const Exception& E) {
        throw EWriteError(Head + "it would not read back (" + E.what() + ")");
    }
    return Bytes;
}

} // namespace

void TDesigner::Save() {
    WriteFileBytes(FFileName, SavedBytes(*FForm, FEncoding, FFileName, FLimits, FDamaged));
    FClean = int(FUndo.size());
    Changed();
}

void TDesigner::SaveCopy(const std::string& Path) const {
    WriteFileBytes(Path, SavedBytes(*FForm, FEncoding, Path, FLimits, FDamaged));
}

} // namespace MirageDesign
