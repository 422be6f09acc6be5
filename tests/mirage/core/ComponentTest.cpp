/*
 * Checks the component model from class information up to controls on a form. The registry tests
 * look up classes and their published properties; the component tests follow ownership, names and
 * notifications; the last one sets ownership against parenthood. Objects made with new are handed
 * to an owner, which frees those still alive when it goes, so a test deletes one by hand just
 * where that deletion is what it examines. Most expectations after a delete therefore look at the
 * survivors: the owner, the parent or a control that held a reference.
 */
#include <mirage/core/Component.h>
#include <mirage/core/Forms.h>
#include <mirage/stdctrls/Label.h>
#include <mirage/stdctrls/Panel.h>

#include <gtest/gtest.h>

#include <vector>

using namespace Rtl;

namespace {

// Records notifications and its own destruction.
class TProbe : public TComponent {
public:
    // A null Log makes the probe silent. The log is not owned and must outlive the probe, which
    // still writes to it from its destructor.
    explicit TProbe(TComponent* Owner, std::vector<std::string>* Log = nullptr)
        : TComponent(Owner), FLog(Log) {}
    ~TProbe() override {
        if (FLog)
            FLog->push_back("destroy " + Name());
    }
    // The name is read at the moment of the call: an insertion comes from the constructor, before
    // SetName can run, and so is logged with an empty name, while a removal still finds the name
    // in place.
    void Notification(TComponent* C, TOperation Op) override {
        if (FLog)
            FLog->push_back(std::string(Op == TOperation::opInsert ? "insert " : "remove ") +
                            C->Name());
    }

private:
    std::vector<std::string>* FLog;
};

// Keeps the order of AllProperties, which the order checks below depend on.
std::vector<std::string> PropertyNames(const TClassInfo& C) {
    std::vector<std::string> Names;
    for (const TPropInfo* P : C.AllProperties())
        Names.push_back(P->Name);
    return Names;
}

} // namespace

TEST(ClassRegistry, PublishedPropertiesComeInDeclarationOrderBaseFirst) {
    std::vector<std::string> Control = {"Tag",    "Left", "Top",      "Width",       "Height",
                                        "Cursor", "Hint", "HelpType", "HelpKeyword", "HelpContext"};
    EXPECT_EQ(PropertyNames(TControl::StaticClassInfo()), Control);

    // A class that publishes inherited properties puts them in its own order.
    auto Label = PropertyNames(TLabel::StaticClassInfo());
    // Stops the test here if the list is too short, since std::equal below reads as many names
    // from Label as Control holds.
    ASSERT_GE(Label.size(), Control.size() + 3);
    EXPECT_TRUE(std::equal(Control.begin(), Control.end(), Label.begin()));
    auto Pos = [&](const std::string& N) {
        return std::find(Label.begin(), Label.end(), N) - Label.begin();
    };
    EXPECT_LT(Pos("Caption"), Pos("Color"));
    EXPECT_LT(Pos("Font"), Pos("Transparent"));
    EXPECT_LT(Pos("Transparent"), Pos("OnClick"));
}

// Lookup ignores case. For an unknown name GetClass returns null while FindClass throws, so a
// result of FindClass can be used without a check, as the Factory call does. The panel made there
// belongs to the form, which frees it.
TEST(ClassRegistry, FindsRegisteredClassesByNameAndRefusesUnknownOnes) {
    EXPECT_EQ(GetClass("tlabel"), &TLabel::StaticClassInfo());
    EXPECT_EQ(GetClass("TNoSuchThing"), nullptr);
    EXPECT_THROW(FindClass("TNoSuchThing"), EClassNotFound);
    EXPECT_TRUE(TLabel::StaticClassInfo().InheritsFrom(TControl::StaticClassInfo()));
    TForm F(nullptr);
    auto* C = FindClass("TPanel").Factory(&F);
    EXPECT_EQ(C->ClassName(), "TPanel");
    EXPECT_EQ(C->Owner(), &F);
}

// FindProperty answers from a table made when the class information is built: the nearest
// class that publishes a name wins (a class that publishes an inherited property again gives its
// own), the first of a name within a class, any case; information changed after it was built is
// searched as it is.
TEST(ClassRegistry, FindPropertyFindsTheNearestPublisherOfAName) {
    // Builds class information with the given integer properties. The accessors are dummies, as
    // only names and positions matter here. Parent is kept by address, so it must outlive the
    // result: Base is declared before the classes derived from it.
    auto Info = [](const char* Name, const TClassInfo* Parent, std::vector<const char*> Props) {
        TClassBuilder<TComponent> B(Name, Parent);
        for (const char* P : Props)
            B.Int(
                P, [](const TComponent&) { return 0; }, [](TComponent&, std::int64_t) {});
        return B.Build();
    };
    const TClassInfo Base = Info("TBase", &TComponent::StaticClassInfo(), {"Alpha", "Beta"});
    // Publishes the inherited name twice, in differing case, to show that the two lookups choose
    // differently: FindProperty gives the first, index 1, and AllProperties the last, index 2.
    const TClassInfo Derived = Info("TDerived", &Base, {"Gamma", "beta", "BETA"});
    EXPECT_EQ(Derived.FindProperty("ALPHA"), &Base.Properties[0]);
    EXPECT_EQ(Derived.FindProperty("Beta"), &Derived.Properties[1]) << "published again";
    EXPECT_EQ(Base.FindProperty("beta"), &Base.Properties[1]);
    EXPECT_EQ(Derived.FindProperty("gamma"), &Derived.Properties[0]);
    EXPECT_EQ(Derived.FindProperty("Tag"), TComponent::StaticClassInfo().FindProperty("Tag"));
    EXPECT_EQ(Derived.FindProperty("Delta"), nullptr);
    EXPECT_EQ(Derived.FindProperty(""), nullptr);
    // The writer's order: base first, a name published again in its new place.
    std::vector<const TPropInfo*> All = Derived.AllProperties();
    // Beta loses its place after Alpha and appears once, after Gamma: Tag, Alpha, Gamma, BETA.
    std::vector<const TPropInfo*> Want = {TComponent::StaticClassInfo().FindProperty("Tag"),
                                          &Base.Properties[0], &Derived.Properties[0],
                                          &Derived.Properties[2]};
    EXPECT_EQ(All, Want);
    TClassInfo Changed = Info("TChanged", &Base, {"Gamma"});
    // Appends a copy of Gamma and renames it, so Delta is a name that did not exist when Build
    // ran.
    Changed.Properties.push_back(Changed.Properties[0]);
    Changed.Properties.back().Name = "Delta";
    ASSERT_NE(Changed.FindProperty("delta"), nullptr);
    EXPECT_EQ(Changed.FindProperty("delta")->Name, "Delta");
}

// Two separate questions: IsDefault compares the current value with the declared default, while
// IsStored follows a rule, here whether the label has a font of its own. Changing the height
// through Font() is enough to turn ParentFont off, and with that the font becomes stored.
TEST(ClassRegistry, DefaultsAndStoredRules) {
    TForm F(nullptr);
    auto* L = new TLabel(&F);
    const TClassInfo& C = L->ClassInfo();
    EXPECT_TRUE(C.FindProperty("Transparent")->IsDefault(*L));
    L->SetTransparent(true);
    EXPECT_FALSE(C.FindProperty("Transparent")->IsDefault(*L));
    EXPECT_FALSE(C.FindProperty("Font")->IsStored(*L)) << "ParentFont is true";
    L->Font().SetHeight(-20);
    EXPECT_TRUE(C.FindProperty("Font")->IsStored(*L));
    EXPECT_FALSE(L->ParentFont());
}

TEST(Components, OwnerDestroysWhatItOwnsAndHearsOfIt) {
    std::vector<std::string> Log;
    {
        TProbe Root(nullptr, &Log);
        Root.SetName("Root");
        auto* A = new TProbe(&Root, &Log);
        A->SetName("A");
        auto* B = new TProbe(&Root, &Log);
        B->SetName("B");
        EXPECT_EQ(Root.ComponentCount(), 2);
        EXPECT_EQ(Root.FindComponent("a"), A);
        delete A; // on its own: it leaves its owner
        EXPECT_EQ(Root.ComponentCount(), 1);
        EXPECT_EQ(Root.Components(0), B);
    }
    // There is no "remove B": when Root's base destructor frees B, the TProbe part of Root is
    // already gone, so its override no longer runs. For A, deleted while Root is whole, the
    // removal follows A's own destructor body.
    std::vector<std::string> Want = {"insert ",  "insert ",      "destroy A",
                                     "remove A", "destroy Root", "destroy B"};
    EXPECT_EQ(Log, Want);
}

TEST(Components, NamesAreIdentifiersUniqueAmongTheOwnersComponents) {
    TComponent Root(nullptr);
    auto* A = new TComponent(&Root);
    auto* B = new TComponent(&Root);
    A->SetName("Button1");
    // Caught by hand rather than with EXPECT_THROW because the message is examined too: it must
    // contain the name as the caller wrote it.
    try {
        B->SetName("BUTTON1");
        FAIL() << "duplicate accepted";
    } catch (const EComponentError& E) {
        EXPECT_NE(std::string(E.what()).find("BUTTON1"), std::string::npos) << E.what();
    }
    EXPECT_THROW(B->SetName("1abc"), EComponentError);
    EXPECT_THROW(B->SetName("a b"), EComponentError);
    B->SetName("Button2");
    // The empty name is exempt from the identifier rule and takes a name away again.
    B->SetName("");
    EXPECT_EQ(B->Name(), "");
}

// Names are looked up through an index kept beside the list of components: every way a name or
// an owner changes must reach it.
TEST(Components, FindComponentFollowsRenamesOwnersAndDestruction) {
    // Two owners, because uniqueness holds within one owner: further down each has its own Beta at
    // the same time.
    TComponent Root(nullptr), Other(nullptr);
    auto* A = new TComponent(&Root);
    A->SetName("Alpha");
    EXPECT_EQ(Root.FindComponent("ALPHA"), A);
    A->SetName("Beta");
    EXPECT_EQ(Root.FindComponent("alpha"), nullptr) << "old name";
    EXPECT_EQ(Root.FindComponent("bEtA"), A);
    A->SetName("BETA");
    EXPECT_EQ(Root.FindComponent("beta"), A) << "a change of case";
    auto* G = new TComponent(&Root);
    G->SetName("Gamma");
    // The clash must be found before the index is touched, or G would be lost under its old name
    // or A under its own.
    EXPECT_THROW(G->SetName("beta"), EComponentError);
    EXPECT_EQ(Root.FindComponent("Gamma"), G) << "a refused rename keeps the old entry";
    EXPECT_EQ(Root.FindComponent("Beta"), A);
    delete G;
    A->SetName("");
    EXPECT_EQ(Root.FindComponent("Beta"), nullptr) << "unnamed";
    A->SetName("Beta");
    // Inserting a component that already has an owner moves it, so the old owner's index must drop
    // the name as the new one gains it.
    Other.InsertComponent(A);
    EXPECT_EQ(Root.FindComponent("Beta"), nullptr) << "moved to another owner";
    EXPECT_EQ(Other.FindComponent("Beta"), A);
    auto* B = new TComponent(&Root);
    B->SetName("Beta");
    delete A;
    EXPECT_EQ(Other.FindComponent("Beta"), nullptr) << "destroyed";
    EXPECT_EQ(Root.FindComponent("Beta"), B);
    Root.DestroyComponents();
    EXPECT_EQ(Root.FindComponent("Beta"), nullptr) << "destroyed by its owner";
}

// The label merely refers to the panel and neither owns the other, so the label must be told of
// the deletion or it would keep a dangling pointer.
TEST(Components, FreeNotificationClearsReferences) {
    TForm F(nullptr);
    auto* L = new TLabel(&F);
    auto* P = new TPanel(&F);
    L->SetFocusControl(P);
    delete P;
    EXPECT_EQ(L->FocusControl(), nullptr);
}

// The form owns the panel and both labels, while the labels lie on the panel. Deleting the panel
// frees the remaining label although the form owns it, and each must also leave the form's list,
// or the form would free them a second time.
TEST(Controls, DestroyedControlLeavesItsParentAndParentFreesItsChildren) {
    TForm F(nullptr);
    auto* P = new TPanel(&F);
    P->SetParent(&F);
    auto* L1 = new TLabel(&F);
    L1->SetParent(P);
    auto* L2 = new TLabel(&F);
    L2->SetParent(P);
    delete L1;
    ASSERT_EQ(P->ControlCount(), 1);
    EXPECT_EQ(P->Controls(0), L2);
    // Has to be made while L2 is alive; afterwards the tracker is asked instead of the pointer,
    // which must not be used any more.
    TFreeTracker Alive(L2);
    delete P;
    EXPECT_FALSE(Alive) << "a parent frees the controls on it";
    EXPECT_EQ(F.ComponentCount(), 0);
}
