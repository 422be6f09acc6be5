// What a form read checks only once the instance is there: properties of sub-objects whose
// class is not declared, a component of another class than its registered name promises, and
// the components a new root makes itself (found by inherited objects, in the way of new ones).

#include <mirage/core/Component.h>
#include <mirage/streaming/Streaming.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Rtl;

namespace {

// Hand-built class infos, some of which disagree with the instances they lead to, are registered
// for the life of the test program, and small form texts are read against them. Each test wraps a
// line or two in a root object and passes it to Read, which turns a read error into its text, so
// one table can hold exact messages beside cases that succeed. TPlanProbe has sub-objects of
// undeclared class, TPlanRoot makes a child in its constructor, and TPlanDecoy is registered with
// a factory for another class. DecoySet is shared state and has to be cleared before a read.
class TPlanInner : public TPersistent {
    RTL_DECLARE_CLASS(TPlanInner)
public:
    int Level = 0;
};

class TPlanProbe : public TComponent {
    RTL_DECLARE_CLASS(TPlanProbe)
public:
    explicit TPlanProbe(TComponent* AOwner) : TComponent(AOwner) {}
    TPlanInner Extra;
    std::string Poke;
};

// Its constructor makes a component of its own, as a form class with designed components does.
class TPlanRoot : public TComponent {
    RTL_DECLARE_CLASS(TPlanRoot)
public:
    explicit TPlanRoot(TComponent* AOwner) : TComponent(AOwner) {
        // The root is passed as owner, so the raw pointer needs no delete here, and the child is
        // there before the file's own objects are applied.
        Status = new TPlanProbe(this);
        Status->SetName("Status");
    }
    TPlanProbe* Status;
};

// Its factory makes a TPlanProbe, which has none of its properties.
bool DecoySet = false;
class TPlanDecoy : public TComponent {
    RTL_DECLARE_CLASS(TPlanDecoy)
};

const TClassInfo& TPlanInner::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TPlanInner>("TPlanInner", &TPersistent::StaticClassInfo())
            .Int(
                "Level", [](const TPlanInner& I) { return I.Level; },
                [](TPlanInner& I, std::int64_t V) { I.Level = int(V); }, 0)
            .Build();
    return Info;
}

const TClassInfo& TPlanProbe::StaticClassInfo() {
    static const TClassInfo Info = [] {
        TClassBuilder<TPlanProbe> B("TPlanProbe", &TComponent::StaticClassInfo());
        B.Factory();
        // Sub-objects that do not declare their class: what lies in them is known only on the
        // instance. Gone has no object.
        TPropInfo Extra;
        Extra.Name = "Extra";
        Extra.Kind = TPropKind::Class;
        Extra.GetObject = [](TObject& O) -> TPersistent* {
            return &static_cast<TPlanProbe&>(O).Extra;
        };
        TPropInfo Gone;
        Gone.Name = "Gone";
        Gone.Kind = TPropKind::Class;
        // A null object makes any path through Gone end in the "not assigned" error, not in an
        // unknown property.
        Gone.GetObject = [](TObject&) -> TPersistent* { return nullptr; };
        TPropInfo Poke;
        Poke.Name = "OnPoke";
        Poke.Kind = TPropKind::Event;
        Poke.GetEventName = [](const TObject& O) { return static_cast<const TPlanProbe&>(O).Poke; };
        // Only the name is kept and the resolved handler is dropped, so a read can succeed or fail
        // on the name alone.
        Poke.SetEvent = [](TObject& O, const std::string& Name, THandler) {
            static_cast<TPlanProbe&>(O).Poke = Name;
        };
        B.Property(Extra).Property(Gone).Property(Poke);
        return B.Build();
    }();
    return Info;
}

const TClassInfo& TPlanRoot::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TPlanRoot>("TPlanRoot", &TComponent::StaticClassInfo()).Factory().Build();
    return Info;
}

const TClassInfo& TPlanDecoy::StaticClassInfo() {
    static const TClassInfo Info = [] {
        TClassBuilder<TPlanDecoy> B("TPlanDecoy", &TComponent::StaticClassInfo());
        TPropInfo Decoy;
        Decoy.Name = "Decoy";
        Decoy.Kind = TPropKind::Integer;
        Decoy.GetOrd = [](const TObject&) -> std::int64_t { return 0; };
        // The setter leaves its object untouched and only raises the flag, so a call on a
        // component of the wrong class shows up without writing into foreign memory.
        Decoy.SetOrd = [](TObject&, std::int64_t) { DecoySet = true; };
        B.Property(Decoy);
        TClassInfo Built = B.Build();
        // Set by hand after Build, because the factory has to return a class other than the one
        // this info describes.
        Built.Factory = [](TComponent* Owner) -> TComponent* { return new TPlanProbe(Owner); };
        return Built;
    }();
    return Info;
}

// The infos are function-local statics completed while this constructor runs, so they are
// destroyed after the global below and are still valid when its destructor unregisters them.
struct TRegisterPlanClasses {
    TRegisterPlanClasses() {
        RegisterClass(TPlanProbe::StaticClassInfo());
        RegisterClass(TPlanRoot::StaticClassInfo());
        RegisterClass(TPlanDecoy::StaticClassInfo());
    }
    ~TRegisterPlanClasses() {
        UnregisterClass(TPlanDecoy::StaticClassInfo());
        UnregisterClass(TPlanRoot::StaticClassInfo());
        UnregisterClass(TPlanProbe::StaticClassInfo());
    }
} RegisterPlanClasses;

TFormReadOptions Options() {
    TFormReadOptions O;
    O.FileName = "plan.dfm";
    // An empty handler means the name is unknown, which the reader reports as an error; "Known" is
    // the one name that resolves.
    O.ResolveHandler = [](const std::string& Name) -> THandler {
        if (Name == "Known")
            return [](TObject*, const TEventArgs&) {};
        return {};
    };
    return O;
}

// Reads Text as a new root; the error's text, or "" with the root in Root.
std::string Read(const std::string& Text, std::unique_ptr<TComponent>& Root) {
    try {
        // If the read throws, the assignment never happens and Root stays as the caller passed it.
        // Exceptions other than EReadError go through and fail the test.
        Root = ReadFormFromString(Text, Options());
        return {};
    } catch (const EReadError& E) {
        return E.what();
    }
}

TEST(FormPlan, PropertiesOfASubObjectOfUndeclaredClassAreCheckedOnTheInstance) {
    const struct {
        const char* Property;
        const char* Error; // nullptr: reads, with Extra.Level 5
    } Cases[] = {
        {"Extra.Level = 5", nullptr},
        {"Extra.Level = 'five'",
         "plan.dfm:2:17: property 'Extra.Level' of TPlanProbe expects an integer, found string"},
        {"Extra.Depth = 1", "plan.dfm:2:3: unknown property 'Extra.Depth' of TPlanProbe"},
        {"Gone.Level = 1", "plan.dfm:2:3: cannot set property 'Gone.Level' of TPlanProbe: its "
                           "object is not assigned"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Property);
        std::unique_ptr<TComponent> Root;
        const std::string Error =
            Read(std::string("object P: TPlanProbe\n  ") + C.Property + "\nend\n", Root);
        if (C.Error) {
            EXPECT_EQ(Error, C.Error);
            continue;
        }
        ASSERT_EQ(Error, "");
        EXPECT_EQ(static_cast<TPlanProbe&>(*Root).Extra.Level, 5);
    }
}

TEST(FormPlan, AComponentOfAnotherClassThanPlannedIsSetThroughItsOwnClass) {
    DecoySet = false;
    std::unique_ptr<TComponent> Root;
    // The factory delivers a TPlanProbe, which has no Decoy, so the read must fail although
    // TPlanDecoy declares the property. The message still names the class written in the file.
    EXPECT_EQ(Read("object P: TPlanProbe\n"
                   "  object D: TPlanDecoy\n"
                   "    Decoy = 1\n"
                   "  end\n"
                   "end\n",
                   Root),
              "plan.dfm:3:5: unknown property 'Decoy' of TPlanDecoy");
    EXPECT_FALSE(DecoySet) << "a setter of one class ran on a component of another";
}

TEST(FormPlan, ANewRootsOwnComponentsAreCheckedOnceItExists) {
    const struct {
        const char* Child;
        const char* Error; // nullptr: reads, and Status has Extra.Level 3
    } Cases[] = {
        {"inherited Status: TPlanProbe\n    Extra.Level = 3\n    OnPoke = Known\n", nullptr},
        // The file's class is not the one the component has.
        {"inherited Status: TNotRegistered\n    Extra.Level = 3\n", nullptr},
        {"inherited Status: TPlanProbe\n    OnPoke = Missing\n",
         "plan.dfm:3:14: unknown event handler 'Missing' for property 'OnPoke' of TPlanProbe"},
        {"inherited Status: TNotRegistered\n    Nothing = 1\n",
         "plan.dfm:3:5: unknown property 'Nothing' of TNotRegistered"},
        {"inherited Nobody: TPlanProbe\n", "plan.dfm:2:3: inherited component 'Nobody' not found "
                                           "in TPlanRoot"},
        {"object Status: TPlanProbe\n",
         "plan.dfm:2:3: a component named 'Status' already exists in TPlanRoot"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Child);
        std::unique_ptr<TComponent> Root;
        const std::string Error =
            Read(std::string("object R: TPlanRoot\n  ") + C.Child + "  end\nend\n", Root);
        if (C.Error) {
            EXPECT_EQ(Error, C.Error);
            continue;
        }
        ASSERT_EQ(Error, "");
        auto& R = static_cast<TPlanRoot&>(*Root);
        // Still one component: the inherited entry was applied to the Status from the constructor
        // and did not make a second one.
        EXPECT_EQ(R.ComponentCount(), 1);
        EXPECT_EQ(R.Status->Extra.Level, 3);
    }
}

} // namespace
