// The package loader, the module list and the palette: the package Mirage as the design host
// loads it, and the test packages (tests/data/packages), each with part of what a package has.
// Every refused load must leave nothing behind: the module list, the class registry, the
// palette and the runtime's unit uses as they were.

#include "PackageLog.h"

#include <mirage/base/FileIO.h>
#include <mirage/base/TypInfo.h>
#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Component.h>
#include <mirage/packages/Packages.h>
#include <mirage/packages/Palette.h>

#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Rtl;

// Drives the package loader through loads, refusals and unloads, and compares the module list,
// class registry, palette and unit use counts before and after. The fixture takes a snapshot in
// SetUp; TearDown unloads what is left, newest first, and compares again. Two parameterised suites
// feed the loader bad input: test packages that each break one loading rule, and copies of the
// package Mirage altered in memory and written under the build tree. The units of the test
// packages write to a shared log that TakeLog returns and empties, so a test must take it between
// steps. Loads that end the process run in a child process.
const std::string MiragePackage = MIRAGE_PACKAGE_FILE;

// Takes the bare name: "widgets" gives pkg_widgets.so in the test package directory. The file need
// not exist, which the MissingFile case relies on.
std::string TestPackage(const std::string& Name) {
    return std::string(MIRAGE_TEST_PACKAGE_DIR) + "/pkg_" + Name + ".so";
}

// Copies the names, so that a snapshot stays readable after the pages themselves are gone.
std::vector<std::string> PageNames() {
    std::vector<std::string> R;
    for (const auto& P : PalettePages())
        R.push_back(P.Name);
    return R;
}

// The order matters: LoadingWithoutRegisterRegistersNothing compares the unit table of Mirage with
// this list entry by entry, and TState::UnitUses is indexed the same way.
const char* const RuntimeUnits[] = {"System",  "Types",    "Windows",  "Messages", "Classes",
                                    "TypInfo", "Graphics", "Controls", "StdCtrls", "Buttons"};

// What a refused or undone load must leave as it was.
struct TState {
    // The member initialisers read the live state, so writing TState() takes a snapshot at that
    // moment. The qualification is needed because the member hides the function of the same name.
    std::vector<const TModule*> Modules = Rtl::Modules();
    std::vector<const TClassInfo*> Classes = RegisteredClasses();
    std::vector<std::string> Pages = PageNames();
    std::vector<int> UnitUses = [] {
        std::vector<int> U;
        for (const char* Name : RuntimeUnits)
            U.push_back(RuntimeUnitUseCount(Name));
        return U;
    }();
    // Vectors compare in order, so the same entries in another order also count as a change.
    bool operator==(const TState&) const = default;
};

class PackageLoader : public testing::Test {
protected:
    void SetUp() override {
        // The tests link the unit MiraCtrl too; its classes must not stand in the package's way.
        for (const char* Name : {"TMirageLabel", "TMirageButton", "TMiraSpeedBtn"})
            if (const TClassInfo* C = GetClass(Name)) {
                // Kept so that TearDown can register exactly the classes that were taken out here,
                // and no others.
                FHidden.push_back(C);
                UnregisterClass(*C);
            }
        // Drops whatever an earlier test left in the log; the tests compare its full contents.
        MirageTestPackages::TakeLog();
        // Taken only after the classes are hidden. A snapshot from before that would hold classes
        // that are absent while the test runs, and the comparison in TearDown would fail.
        FBefore = TState();
    }
    void TearDown() override {
        // Newest first, because a package cannot be unloaded while a loaded one requires it.
        // Packages that the test unloaded itself are no longer found by name and are skipped.
        for (auto It = FLoaded.rbegin(); It != FLoaded.rend(); ++It)
            if (const TModule* M = FindModule(*It))
                UnloadPackage(*M);
        // The hooks set by the tests capture locals of the test body by reference, and those are
        // gone by now. A hook left in place would write to dead storage in a later test.
        SetRegisterComponentsHook(nullptr);
        // Must come before the hidden classes are registered again, since the snapshot was taken
        // without them.
        EXPECT_TRUE(TState() == FBefore) << "the test left something loaded or registered";
        for (const TClassInfo* C : FHidden)
            RegisterClass(*C);
    }
    // Loads and remembers the package for unloading at the end.
    const TModule& Load(const std::string& Path, TPackageLoadMode Mode) {
        // If this throws, nothing is remembered, so TearDown has no entry for a package that never
        // loaded.
        const TModule& M = LoadPackage(Path, Mode);
        FLoaded.push_back(M.Name());
        return M;
    }
    // Unlike Load, this also registers the components of the package, as the design host does.
    // After Load a test has to call RegisterPackage itself.
    const TModule& LoadDesign(const std::string& Path) {
        const TModule& M = LoadDesignPackage(Path);
        FLoaded.push_back(M.Name());
        return M;
    }

    // Building the fixture already fills this with a snapshot; SetUp replaces it with the one that
    // counts.
    TState FBefore;
    std::vector<const TClassInfo*> FHidden;
    // Names rather than module pointers: looking up a name tells whether the module is still
    // loaded, which a kept pointer could not.
    std::vector<std::string> FLoaded;
};

TEST_F(PackageLoader, RuntimeIsThePackageMirrtl) {
    const TModule& R = RuntimeModule();
    EXPECT_EQ(R.Name(), "mirrtl");
    EXPECT_TRUE(R.IsRuntime());
    EXPECT_TRUE(R.Loaded());
    // Compared as a whole, not bit by bit: the runtime carries neither the design-only nor the
    // run-time-only flag.
    EXPECT_EQ(R.PackageInfo().Flags, pfPackageModule);
    EXPECT_TRUE(R.PackageInfo().Requires.empty());
    EXPECT_NE(R.Path().find("libmirrtl"), std::string::npos) << R.Path();
    // The module is called "mirrtl", so this also shows that the lookup ignores case.
    EXPECT_EQ(FindModule("MIRRTL"), &R);
    EXPECT_EQ(Modules().front(), &R);
    EXPECT_EQ(FindModuleOfAddress(reinterpret_cast<void*>(&LoadPackage)), &R);
    // The runtime stands in the module list like a package but refuses to be unloaded.
    EXPECT_THROW(UnloadPackage(R), EPackageError);
}

TEST_F(PackageLoader, LoadingWithoutRegisterRegistersNothing) {
    // The mode only decides which packages are accepted. DesignTime lets the design-only Mirage
    // in, but its classes stay unregistered until RegisterPackage runs.
    const TModule& M = Load(MiragePackage, TPackageLoadMode::DesignTime);
    EXPECT_EQ(M.Name(), "Mirage");
    EXPECT_TRUE(M.Loaded());
    EXPECT_FALSE(M.Registered());
    EXPECT_EQ(FindModule("mirage"), &M);
    EXPECT_EQ(Modules().size(), FBefore.Modules.size() + 1);
    EXPECT_EQ(RegisteredClasses(), FBefore.Classes);
    EXPECT_EQ(PageNames(), FBefore.Pages);
    EXPECT_EQ(GetClass("TMirageLabel"), nullptr);

    // Initialize ran the unit table: the runtime's units, then MiraCtrl, which has no work.
    const TPackageUnits& Units = PackageUnits(M);
    // An assertion, because the loop and the access to the last entry below index the table by
    // this count.
    ASSERT_EQ(Units.Count, std::size(RuntimeUnits) + 1);
    for (std::size_t I = 0; I < std::size(RuntimeUnits); ++I) {
        EXPECT_STREQ(Units.Units[I].Name, RuntimeUnits[I]);
        // Initialize takes one use of each runtime unit in the table, so a count of 1 before the
        // load must be 2 now. Unloading has to give that use back, which TearDown checks through
        // the snapshot.
        EXPECT_EQ(RuntimeUnitUseCount(RuntimeUnits[I]), FBefore.UnitUses[I] + 1);
    }
    // Ten runtime units and one of the package's own make a count of 11, so this is index 10.
    const TUnitEntry& Last = Units.Units[Units.Count - 1];
    EXPECT_STREQ(Last.Name, "MiraCtrl");
    EXPECT_EQ(Last.Initialization, nullptr);
    EXPECT_EQ(Last.Finalization, nullptr);
}

TEST_F(PackageLoader, RegisterPutsThreeClassesOnTransparentEachByItsOwnCall) {
    std::vector<std::pair<std::string, std::vector<std::string>>> Calls;
    // Adds one entry per RegisterComponents call. A single call with three classes would give one
    // entry with three names, where three calls give three entries with one name each.
    SetRegisterComponentsHook([&](const std::string& Page, const auto& Classes) {
        std::vector<std::string> Names;
        for (const TClassInfo* C : Classes)
            Names.push_back(C->Name);
        Calls.emplace_back(Page, Names);
    });
    const TModule& M = LoadDesign(MiragePackage);
    EXPECT_TRUE(M.Registered());
    using TCall = std::pair<std::string, std::vector<std::string>>;
    EXPECT_EQ(Calls, (std::vector<TCall>{{"Transparent", {"TMirageLabel"}},
                                         {"Transparent", {"TMirageButton"}},
                                         {"Transparent", {"TMiraSpeedBtn"}}}));

    const TPalettePage* Page = FindPalettePage("Transparent");
    ASSERT_NE(Page, nullptr);
    std::vector<std::string> Names;
    for (const TPaletteItem& Item : Page->Items) {
        Names.push_back(Item.Class->Name);
        EXPECT_EQ(Item.Module, &M);
        EXPECT_TRUE(Item.AddedToRegistry);
        EXPECT_EQ(Item.Class->UnitName, "MiraCtrl");
        // The test program links a MiraCtrl of its own, with classes of the same names. Only the
        // address of the class information tells the two apart.
        EXPECT_TRUE(M.Contains(Item.Class)) << "the package's own class, not the tests' copy";
        EXPECT_EQ(GetClass(Item.Class->Name), Item.Class);
    }
    EXPECT_EQ(Names, (std::vector<std::string>{"TMirageLabel", "TMirageButton", "TMiraSpeedBtn"}));
    EXPECT_EQ(RegisteredClasses().size(), FBefore.Classes.size() + 3);

    // The classes work: an instance made through the registry is the package's label.
    std::unique_ptr<TComponent> Label(GetClass("TMirageLabel")->Factory(nullptr));
    ASSERT_NE(Label, nullptr);
    EXPECT_EQ(Label->ClassName(), "TMirageLabel");
    // Found by name through the class information of the instance, with no cast to the tests' own
    // TMirageLabel, which is a different class from the package's.
    const TPropInfo* Mode = Label->ClassInfo().FindProperty("MirageMode");
    ASSERT_NE(Mode, nullptr);
    Mode->SetOrd(*Label, 9);
    EXPECT_EQ(Mode->GetOrd(*Label), 9);
    // The code of the label, its destructor included, lies in the package, so the instance must be
    // gone before the library is unloaded.
    Label.reset();

    // Registering again does nothing.
    RegisterPackage(M);
    // The hook would have added entries had the package's Register run a second time.
    EXPECT_EQ(Calls.size(), 3u);
}

TEST_F(PackageLoader, UnitQualifiedNamesAreExported) {
    Load(MiragePackage, TPackageLoadMode::DesignTime);
    // RTLD_NOLOAD yields a handle only if the library is already mapped, so the symbols are looked
    // up in the very copy that the loader opened. It also adds a reference to the library.
    void* H = dlopen(MiragePackage.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(H, nullptr);
    for (const char* Symbol :
         {"Initialize", "Finalize", "GetPackageUnits", "_ZN8MiraCtrl8RegisterEv",
          "_ZN8MiraCtrl13TMirageButton7SetDownEb", "_ZN8MiraCtrl12TMirageLabel5PaintEv",
          "_ZN8MiraCtrl12TMirageLabel15StaticClassInfoEv"})
        EXPECT_NE(dlsym(H, Symbol), nullptr) << Symbol;
    // The mangled name gives each part with its length: N opens the nested name, then come
    // 8MiraCtrl and 8Register, E closes it and v stands for no parameters.
    EXPECT_EQ(UnitRegisterSymbol("MiraCtrl"), "_ZN8MiraCtrl8RegisterEv");
    // Gives back the reference taken by dlopen; otherwise the library would stay mapped after
    // TearDown unloads the package.
    dlclose(H);
}

TEST_F(PackageLoader, UnloadingEmptiesThePageAndUnregistersTheClasses) {
    // Loaded without the fixture's helper, because the test unloads this package itself.
    const TModule& M = LoadDesignPackage(MiragePackage);
    ASSERT_NE(FindPalettePage("Transparent"), nullptr);
    UnloadPackage(M);
    // The page goes as a whole once its last class is gone; no empty page stays behind.
    EXPECT_EQ(FindPalettePage("Transparent"), nullptr);
    for (const char* Name : {"TMirageLabel", "TMirageButton", "TMiraSpeedBtn"})
        EXPECT_EQ(GetClass(Name), nullptr) << Name;
    EXPECT_EQ(FindModule("Mirage"), nullptr);
    EXPECT_TRUE(TState() == FBefore) << "the library was detached and its module left the list";

    // And it loads again.
    const TModule& Again = LoadDesign(MiragePackage);
    // A class left over from the first load would make this registration fail as a duplicate.
    EXPECT_EQ(FindPalettePage("Transparent")->Items.size(), 3u);
    EXPECT_EQ(Again.Name(), "Mirage");
}

// The mode belongs to the case, since one file can be refused in one mode and load in the other.
// Message is only a part of the expected text; the path in front of it is checked separately.
struct TRefusal {
    const char* Name;
    std::string Path;
    TPackageLoadMode Mode;
    const char* Message;
};

// Without this, GoogleTest would print the parameter as raw bytes in its messages.
void PrintTo(const TRefusal& R, std::ostream* Os) {
    *Os << R.Name;
}

class RefusedPackage : public PackageLoader, public testing::WithParamInterface<TRefusal> {};

TEST_P(RefusedPackage, LeavesNothingLoaded) {
    const TRefusal& C = GetParam();
    try {
        LoadPackage(C.Path, C.Mode);
        // Records the failure and goes on, so the state checks after the handler still run.
        ADD_FAILURE() << "loaded";
    } catch (const EPackageError& E) {
        std::string What = E.what();
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(What.rfind(C.Path + ": ", 0), 0u) << What;
        EXPECT_NE(What.find(C.Message), std::string::npos) << What;
    }
    EXPECT_TRUE(TState() == FBefore);
    // SetUp emptied the log, so a line here could only come from this load. The refusal therefore
    // has to happen before Initialize is called.
    EXPECT_TRUE(MirageTestPackages::TakeLog().empty()) << "no unit of a refused package ran";
}

const auto Design = TPackageLoadMode::DesignTime;
const auto RunTime = TPackageLoadMode::RunTime;

// Three of these files are sound and are refused only for the circumstances. The tests below load
// "runonly" at run time and "dependent" once TestWidgets is loaded, and Mirage loads in design
// mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedPackage,
    testing::Values(
        TRefusal{"TextFile", MIRAGE_SOURCE_DIR "/tests/data/packages/not-a-library.txt", Design,
                 "cannot load the library"},
        TRefusal{"MissingFile", TestPackage("missing"), Design, "cannot load the library"},
        TRefusal{"NoStartupUnit", TestPackage("plain"), Design, "no package start-up unit"},
        TRefusal{"NoPackageInfo", TestPackage("noinfo"), Design,
                 "no package information: the library carries no resources"},
        TRefusal{"NoEntryPoints", TestPackage("noentry"), Design, "no entry point Initialize"},
        TRefusal{"NotAPackageModule", TestPackage("notpackage"), RunTime,
                 "not a package module (package flags 0x80000000)"},
        TRefusal{"RunTimeOnlyInTheDesignHost", TestPackage("runonly"), Design,
                 "is a run-time-only package (flags 0x40000004): the design host does not load"},
        TRefusal{"DesignOnlyInAnApplication", MiragePackage, RunTime,
                 "is a design-only package (flags 0x40000002): applications do not load it"},
        TRefusal{"MissingRequiredPackage", TestPackage("dependent"), RunTime,
                 "requires package TestWidgets, which is not loaded"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(PackageLoader, RunTimeOnlyPackageLoadsInAnApplication) {
    // The same file as in the RunTimeOnlyInTheDesignHost case; only the mode differs.
    const TModule& M = Load(TestPackage("runonly"), RunTime);
    EXPECT_TRUE(M.PackageInfo().RunOnly());
    EXPECT_EQ(MirageTestPackages::TakeLog(),
              (std::vector<std::string>{"init UnitA", "init UnitB"}));
}

TEST_F(PackageLoader, FailedInitialisationFinalisesTheUnitsAlreadyInitialised) {
    // The table's third unit is one the runtime does not have.
    try {
        LoadPackage(TestPackage("failinit"), RunTime);
        ADD_FAILURE() << "loaded";
    } catch (const EPackageError& E) {
        EXPECT_NE(std::string(E.what()).find("the initialisation of package TestFailInit "
                                             "failed: unit 'DbTables' is not in package mirrtl"),
                  std::string::npos)
            << E.what();
    }
    // Only units that were initialised are finalised, and in reverse order. The third unit failed
    // before it was initialised, so it has no line here.
    EXPECT_EQ(MirageTestPackages::TakeLog(),
              (std::vector<std::string>{"init UnitA", "init UnitB", "final UnitB", "final UnitA"}));
    EXPECT_TRUE(TState() == FBefore) << "System's use by the table was given back too";
}

TEST_F(PackageLoader, RequiredPackagesAndUnloadOrder) {
    const TModule& Widgets = Load(TestPackage("widgets"), RunTime);
    EXPECT_EQ(MirageTestPackages::TakeLog(),
              (std::vector<std::string>{"init UnitA", "init UnitB"}));
    // A second load is refused, not counted, so a single unload is enough to remove a package.
    EXPECT_THROW(LoadPackage(TestPackage("widgets"), RunTime), EPackageError) << "loaded twice";
    const TModule& Dependent = LoadPackage(TestPackage("dependent"), RunTime);
    // Drops the lines written while the dependent package was loaded, so that the check at the end
    // sees the unloads alone.
    MirageTestPackages::TakeLog();
    try {
        // The refusal has to come before any finalisation: units run here would add lines to the
        // log and break the count of four below.
        UnloadPackage(Widgets);
        ADD_FAILURE() << "unloaded a package that a loaded package requires";
    } catch (const EPackageError& E) {
        EXPECT_NE(std::string(E.what()).find("required by the loaded package TestDependent"),
                  std::string::npos)
            << E.what();
    }
    UnloadPackage(Dependent);
    // Allowed now that nothing requires it. TearDown still has its name but no longer finds the
    // module, so it is not unloaded twice.
    UnloadPackage(Widgets);
    // The first two lines come from the dependent package and the last two from TestWidgets; each
    // runs its units backwards.
    EXPECT_EQ(
        MirageTestPackages::TakeLog(),
        (std::vector<std::string>{"final UnitB", "final UnitA", "final UnitB", "final UnitA"}));
}

TEST_F(PackageLoader, ClassRegisteredTwiceUndoesTheRegistration) {
    // The test package's Register puts TPkgWidget on "Testing", then a class named TLabel,
    // which the runtime has: the design host's load fails and leaves nothing registered.
    std::vector<bool> WidgetRegisteredAtCall;
    // The expected values fix when the hook runs: before the classes of its own call are
    // registered, hence false at the first call, and also for a call that then fails, hence the
    // second entry.
    SetRegisterComponentsHook([&](const std::string&, const auto&) {
        WidgetRegisteredAtCall.push_back(GetClass("TPkgWidget") != nullptr);
    });
    try {
        LoadDesignPackage(TestPackage("dupclass"));
        ADD_FAILURE() << "loaded";
    } catch (const EPackageError& E) {
        EXPECT_NE(std::string(E.what()).find("the registration of package TestDupClass failed: "
                                             "A class named TLabel already exists"),
                  std::string::npos)
            << E.what();
    }
    EXPECT_EQ(WidgetRegisteredAtCall, (std::vector<bool>{false, true}))
        << "the first call's class stood registered when the second call failed";
    EXPECT_EQ(GetClass("TPkgWidget"), nullptr);
    EXPECT_EQ(GetClass("TPkgGadget"), nullptr);
    EXPECT_EQ(FindPalettePage("Testing"), nullptr);
    // Undoing removes just what this registration added. TLabel was there before and must survive
    // although its name caused the failure.
    EXPECT_NE(GetClass("TLabel"), nullptr) << "the runtime's class stays";
}

TEST_F(PackageLoader, MirageClassAlreadyRegisteredUndoesTheRegistration) {
    // The tests' own copy of TMirageButton registered first: Register's second call fails.
    RegisterClass(MiraCtrl::TMirageButton::StaticClassInfo());
    try {
        LoadDesignPackage(MiragePackage);
        ADD_FAILURE() << "loaded";
    } catch (const EPackageError& E) {
        EXPECT_NE(std::string(E.what()).find("A class named TMirageButton already exists"),
                  std::string::npos)
            << E.what();
    }
    EXPECT_EQ(GetClass("TMirageLabel"), nullptr) << "the first call's class is taken back";
    // Compared by address: the entry that stood in the way is still the tests' own class, neither
    // removed nor replaced by the package's.
    EXPECT_EQ(GetClass("TMirageButton"), &MiraCtrl::TMirageButton::StaticClassInfo());
    EXPECT_EQ(FindPalettePage("Transparent"), nullptr);
    EXPECT_EQ(FindModule("Mirage"), nullptr);
    // Needed before TearDown, which compares the registry with a snapshot that lacks this class
    // and may then register a hidden class of the same name.
    UnregisterClass(MiraCtrl::TMirageButton::StaticClassInfo());
}

TEST_F(PackageLoader, RegisterComponentsCallsAreEachAllOrNothing) {
    // Loaded but not registered: the page "Testing" must not exist until RegisterPackage is called
    // at the end.
    const TModule& Widgets = Load(TestPackage("widgets"), RunTime);
    const TClassInfo& Label = FindClass("TLabel");
    // The runtime's TLabel on a page of its own: it was registered already and stays so.
    RegisterComponents("Standard", {&Label});
    const TPaletteItem* Item = FindPaletteItem(Label);
    ASSERT_NE(Item, nullptr);
    // False because the registry held the class before the call. It shows that taking the item off
    // the palette must leave the class registered.
    EXPECT_FALSE(Item->AddedToRegistry);
    // The item belongs to the module that holds the class, not to the caller, which here is the
    // test program.
    EXPECT_EQ(Item->Module, &RuntimeModule());

    // Another class under a name the runtime already uses. It has a factory, so the name is the
    // only reason left to refuse it.
    TClassInfo Impostor;
    Impostor.Name = "TPanel";
    Impostor.Factory = [](TComponent* Owner) { return new TComponent(Owner); };
    // The valid class stands first, so the call gets past it before failing at the second one and
    // has something to undo. A clash of names raises EFilerError, unusable arguments raise
    // EComponentError.
    EXPECT_THROW(RegisterComponents("Standard", {&FindClass("TShape"), &Impostor}), EFilerError);
    EXPECT_EQ(FindPaletteItem(FindClass("TShape")), nullptr) << "none of the failed call's classes";
    EXPECT_THROW(RegisterComponents("", {&Label}), EComponentError);
    EXPECT_THROW(RegisterComponents("Standard", {nullptr}), EComponentError);
    TClassInfo NoFactory;
    NoFactory.Name = "TNoFactory";
    EXPECT_THROW(RegisterComponents("Standard", {&NoFactory}), EComponentError);
    EXPECT_EQ(GetClass("TNoFactory"), nullptr);
    RegisterComponents("Standard", {&Label}); // a class on the palette keeps its place
    EXPECT_EQ(FindPalettePage("Standard")->Items.size(), 1u);

    UnregisterComponents({&Label});
    // TLabel was the only item, so its page disappears with it.
    EXPECT_EQ(FindPalettePage("Standard"), nullptr);
    EXPECT_EQ(GetClass("TLabel"), &Label) << "taken off the palette, still registered";

    // A package's classes go with the package, whoever put them on the palette.
    RegisterPackage(Widgets);
    ASSERT_NE(FindPalettePage("Testing"), nullptr);
    // Nothing here takes this page away again. The unload in TearDown has to, or the comparison
    // with the snapshot fails.
    EXPECT_EQ(FindPalettePage("Testing")->Items[0].Module, &Widgets);
}

// Damaged copies of the package Mirage: the dynamic loader maps a library without checking it
// against the file's size, and a copy cut short ended the process with SIGBUS when touched.
using TBytes = std::vector<std::uint8_t>;

// Copies the bytes because an offset in the buffer need not be aligned for T. There is no bounds
// check: At plus the size of T must lie within B.
template <class T> T Get(const TBytes& B, std::size_t At) {
    T V;
    std::memcpy(&V, B.data() + At, sizeof V);
    return V;
}

// T is taken from the value and decides how many bytes are written, so callers cast to the type of
// the field. A plain int would write four bytes over a two-byte Elf64_Half and damage the field
// after it.
template <class T> void Put(TBytes& B, std::size_t At, T V) {
    std::memcpy(B.data() + At, &V, sizeof V);
}

// Needs at least the 64 bytes of the header in B, so it must be called before a cut that goes
// below that.
Elf64_Ehdr Header(const TBytes& B) {
    return Get<Elf64_Ehdr>(B, 0);
}

// The offset of the program header of the N-th loadable segment.
std::size_t LoadHeader(const TBytes& B, int N) {
    const Elf64_Ehdr H = Header(B);
    for (unsigned I = 0; I < H.e_phnum; ++I) {
        std::size_t At = H.e_phoff + I * sizeof(Elf64_Phdr);
        // N is lowered only at loadable segments, since the second test is not reached for others.
        // With N = 1 the first loadable one lowers it to 0 and the second one is returned.
        if (Get<Elf64_Phdr>(B, At).p_type == PT_LOAD && N-- == 0)
            return At;
    }
    // Also the normal end of the search in CutOneByteShortOfTheLastSegment, which asks for one
    // segment after another until this is thrown.
    throw std::runtime_error("the package has too few loadable segments");
}

// Size must not exceed the present size, or resize would lengthen the file with zeros.
void CutAt(TBytes& B, std::size_t Size) {
    B.resize(Size);
}

struct TDamage {
    // Becomes part of the file name of the copy, so two cases must not share a name or they would
    // overwrite each other's file.
    const char* Name;
    std::function<void(TBytes&)> Apply;
    const char* Message;
};

void PrintTo(const TDamage& D, std::ostream* Os) {
    *Os << D.Name;
}

class DamagedPackage : public PackageLoader, public testing::WithParamInterface<TDamage> {
protected:
    // A copy of the package Mirage with the damage done, under the build tree.
    static std::string Copy(const std::string& Name, const std::function<void(TBytes&)>& Apply) {
        // Read afresh for each copy, so every case starts from the intact package and the original
        // is never written to.
        TBytes Bytes = ReadFileBounded(MiragePackage);
        Apply(Bytes);
        std::string Path = std::string(MIRAGE_BINARY_DIR) + "/tests/damaged-packages-" + Name;
        WriteFileAtomic(Path, Bytes);
        return Path;
    }
};

TEST_P(DamagedPackage, IsRefusedBeforeTheDynamicLoaderMapsIt) {
    const TDamage& D = GetParam();
    const std::string Path = Copy(D.Name, D.Apply);
    // Mirage is design-only, so in RunTime mode an intact copy would be refused for its flags.
    // Getting the library message in both modes shows that the file is checked before the package
    // information.
    for (TPackageLoadMode Mode : {TPackageLoadMode::DesignTime, TPackageLoadMode::RunTime}) {
        try {
            LoadPackage(Path, Mode);
            ADD_FAILURE() << "loaded";
        } catch (const EPackageError& E) {
            std::string What = E.what();
            EXPECT_EQ(What.rfind(Path + ": cannot load the library: ", 0), 0u) << What;
            EXPECT_NE(What.find(D.Message), std::string::npos) << What;
        }
    }
    EXPECT_TRUE(TState() == FBefore);
    // Only asks whether the library is mapped, without loading it; null means it is not.
    void* H = dlopen(Path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(H, nullptr) << "the dynamic loader never saw the copy";
    if (H)
        dlclose(H);
}

// Each message belongs to the first check that fails. A cut in the code segment also removes the
// section header table, yet the segment is named, so segments are checked before sections.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedPackage,
    testing::Values(
        TDamage{"Empty", [](TBytes& B) { CutAt(B, 0); }, "the file is empty"},
        TDamage{"CutInTheMagic", [](TBytes& B) { CutAt(B, 3); },
                "the file ends inside its ELF header (3 of 64 bytes)"},
        TDamage{"CutInTheElfHeader", [](TBytes& B) { CutAt(B, 40); },
                "the file ends inside its ELF header (40 of 64 bytes)"},
        TDamage{"CutInTheProgramHeaders",
                [](TBytes& B) { CutAt(B, Header(B).e_phoff + sizeof(Elf64_Phdr) + 7); },
                "the file ends before its program header table"},
        TDamage{"CutInTheCodeSegment",
                [](TBytes& B) {
                    // Index 1 is the second loadable segment. With an offset of 4096 and 2048
                    // bytes in the file, the cut falls at 5120, inside the segment.
                    auto P = Get<Elf64_Phdr>(B, LoadHeader(B, 1));
                    CutAt(B, P.p_offset + P.p_filesz / 2);
                },
                "loadable segment 1 ("},
        TDamage{"CutOneByteShortOfTheLastSegment",
                [](TBytes& B) {
                    // The furthest end over all loadable segments, not the end of the last one in
                    // the table.
                    std::size_t End = 0;
                    for (int I = 0;; ++I) {
                        try {
                            auto P = Get<Elf64_Phdr>(B, LoadHeader(B, I));
                            End = std::max<std::size_t>(End, P.p_offset + P.p_filesz);
                        } catch (const std::runtime_error&) {
                            break;
                        }
                    }
                    // Leaves out exactly one byte, the smallest cut that a check off by one would
                    // let through.
                    CutAt(B, End - 1);
                },
                "lies past the end of the file"},
        TDamage{"CutOneByteShort", [](TBytes& B) { CutAt(B, B.size() - 1); },
                "the file ends before its section header table"},
        TDamage{"SegmentPastTheEnd",
                [](TBytes& B) {
                    std::size_t At = LoadHeader(B, 2);
                    // The segment now starts exactly at the end of the file: in a file of 5000
                    // bytes, one of 100 bytes would reach to 5100.
                    Put(B, At + offsetof(Elf64_Phdr, p_offset), Elf64_Off(B.size()));
                },
                "loadable segment 2 ("},
        TDamage{"SectionPastTheEnd",
                [](TBytes& B) {
                    const Elf64_Ehdr H = Header(B);
                    // Entry 0 of an ELF section table is reserved, so entry 1 is altered. One byte
                    // of the file still follows the new offset, so only a check that adds the size
                    // of the section finds the overrun.
                    Put(B, H.e_shoff + sizeof(Elf64_Shdr) + offsetof(Elf64_Shdr, sh_offset),
                        Elf64_Off(B.size() - 1));
                },
                "section 1 ("},
        TDamage{"WrongMagic", [](TBytes& B) { B[1] = 'X'; }, "no ELF magic number"},
        TDamage{"ThirtyTwoBit", [](TBytes& B) { B[EI_CLASS] = ELFCLASS32; },
                "not a 64-bit library (ELF class 1)"},
        TDamage{"BigEndian", [](TBytes& B) { B[EI_DATA] = ELFDATA2MSB; },
                "not a little-endian library (ELF data encoding 2)"},
        TDamage{"UnknownVersion",
                [](TBytes& B) { Put(B, offsetof(Elf64_Ehdr, e_version), Elf64_Word(2)); },
                "unknown ELF version 2"},
        TDamage{"AProgram",
                [](TBytes& B) { Put(B, offsetof(Elf64_Ehdr, e_type), Elf64_Half(ET_EXEC)); },
                "not a shared library (ELF type 2)"},
        TDamage{"AnotherMachine",
                [](TBytes& B) { Put(B, offsetof(Elf64_Ehdr, e_machine), Elf64_Half(EM_SPARC)); },
                "built for another machine (ELF machine 2,"},
        TDamage{"ProgramHeaderEntrySize",
                [](TBytes& B) { Put(B, offsetof(Elf64_Ehdr, e_phentsize), Elf64_Half(32)); },
                "program header table entries of 32 bytes"},
        TDamage{"NoProgramHeaders",
                [](TBytes& B) { Put(B, offsetof(Elf64_Ehdr, e_phnum), Elf64_Half(0)); },
                "no program headers"},
        TDamage{"ProgramHeadersPastTheEnd",
                [](TBytes& B) {
                    // Chosen so that offset plus table size can wrap around: five entries of 56
                    // bytes are 0x118, and the sum comes out as 0x18. A check that merely compared
                    // that sum with the file size would pass.
                    Put(B, offsetof(Elf64_Ehdr, e_phoff), Elf64_Off(0xFFFFFFFFFFFFFF00u));
                },
                "the file ends before its program header table"},
        TDamage{"NoLoadableSegment",
                [](TBytes& B) {
                    const Elf64_Ehdr H = Header(B);
                    for (unsigned I = 0; I < H.e_phnum; ++I) {
                        std::size_t At = H.e_phoff + I * sizeof(Elf64_Phdr);
                        // The entries stay in place and only change their type, so the table
                        // remains valid and the case differs from NoProgramHeaders.
                        if (Get<Elf64_Phdr>(B, At).p_type == PT_LOAD)
                            Put(B, At + offsetof(Elf64_Phdr, p_type), Elf64_Word(PT_NULL));
                    }
                },
                "no loadable segment"},
        TDamage{"SegmentLargerInTheFile",
                [](TBytes& B) {
                    std::size_t At = LoadHeader(B, 0);
                    auto P = Get<Elf64_Phdr>(B, At);
                    // One byte less in memory than in the file is the smallest violation; equal
                    // sizes are allowed.
                    Put(B, At + offsetof(Elf64_Phdr, p_memsz), P.p_filesz - 1);
                },
                "holds more bytes in the file"},
        TDamage{"SectionTablePastTheEnd",
                [](TBytes& B) {
                    // The table stands at the end of the file, so one more entry reaches past it
                    // although no byte was removed.
                    Put(B, offsetof(Elf64_Ehdr, e_shnum), Elf64_Half(Header(B).e_shnum + 1));
                },
                "the file ends before its section header table"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(DamagedPackage, CopyWithoutSectionTableLoads) {
    // The dynamic loader needs no section headers; a library stripped of them is sound.
    const std::string Path = Copy("NoSectionTable", [](TBytes& B) {
        const Elf64_Ehdr H = Header(B);
        // Works because the table is the last thing in the file, so nothing else is lost. The
        // header was read before the cut.
        CutAt(B, H.e_shoff);
        // The fields must be cleared along with the table: with the old offset and count left in,
        // the loader would refuse the copy as ending before its section header table.
        Put(B, offsetof(Elf64_Ehdr, e_shoff), Elf64_Off(0));
        Put(B, offsetof(Elf64_Ehdr, e_shnum), Elf64_Half(0));
        Put(B, offsetof(Elf64_Ehdr, e_shstrndx), Elf64_Half(0));
    });
    const TModule& M = Load(Path, TPackageLoadMode::DesignTime);
    EXPECT_EQ(M.Name(), "Mirage");
    // The name is the same for original and copy; the path shows that the copy was the one loaded.
    EXPECT_EQ(M.Path(), Path);
}

// A package whose Initialize ends the process: the host that asked for it is told which.
using PackageEndingTheProcess = PackageLoader;

TEST_F(PackageEndingTheProcess, IsNamedWhenItExits) {
    const std::string Path = TestPackage("exitinit");
    // The block runs in a child process, so neither the exit nor the report setting reaches the
    // other tests. The exit code of the package must come through unchanged.
    EXPECT_EXIT(
        {
            ReportPackageEndingTheProcess("mirage_tests");
            LoadPackage(Path, RunTime);
        },
        testing::ExitedWithCode(3),
        "^mirage_tests: the package " + Path + " ended the process during its initialisation\n$");
}

TEST_F(PackageEndingTheProcess, IsNamedWhenItAborts) {
    const std::string Path = TestPackage("abortinit");
    // Abort runs no exit handlers, so the report cannot depend on them here, and the process must
    // still die of the signal afterwards. This case loads in design mode, the one before at run
    // time.
    EXPECT_EXIT(
        {
            ReportPackageEndingTheProcess("mirage_tests");
            LoadPackage(Path, Design);
        },
        testing::KilledBySignal(SIGABRT),
        "^mirage_tests: the package " + Path + " ended the process during its initialisation\n$");
}

TEST_F(PackageEndingTheProcess, IsNotNamedUnlessTheHostAsks) {
    // Eq compares the whole error output of the child, where a plain string would be taken as a
    // pattern to be found anywhere in it.
    EXPECT_EXIT(LoadPackage(TestPackage("exitinit"), RunTime), testing::ExitedWithCode(3),
                testing::Eq(std::string()));
}

TEST_F(PackageEndingTheProcess, ExitAfterALoadNamesNoPackage) {
    // A package that loaded (or was refused) is no longer being initialised.
    EXPECT_EXIT(
        {
            ReportPackageEndingTheProcess("mirage_tests");
            Load(MiragePackage, Design);
            try {
                // Initialize starts and fails here, so the note of which package is being
                // initialised has to be cleared when a load throws as well as when it succeeds.
                // The exit code 4 is the test's own, distinct from the 3 of the package that
                // exits.
                LoadPackage(TestPackage("failinit"), RunTime);
            } catch (const EPackageError&) {
            }
            std::exit(4);
        },
        testing::ExitedWithCode(4), testing::Eq(std::string()));
}

} // namespace
