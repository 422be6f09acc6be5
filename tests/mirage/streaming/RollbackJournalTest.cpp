// Undoing a failed form read: what the journal cannot put back is left as it is and recorded
// with its reason, and the read still raises the file's own error.

#include <mirage/core/Forms.h>
#include <mirage/streaming/RollbackJournal.h>
#include <mirage/streaming/Streaming.h>

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace Rtl;

namespace {

// What a refusing setter raises.
enum class TRefusal { None, ConvertError, OutOfMemory, NotAnException };

// None returns, and the calling setter then goes on with its change. Text travels only with the
// EConvertError; the other two errors carry none of it, so a reason for them has to come from
// whoever catches them.
void Refuse(TRefusal R, const char* Text) {
    switch (R) {
    case TRefusal::None:
        return;
    case TRefusal::ConvertError:
        throw EConvertError(Text);
    case TRefusal::OutOfMemory:
        throw std::bad_alloc();
    case TRefusal::NotAnException:
        // An int has no what() and passes by a handler for std::exception; only catch (...) or a
        // handler for int stops it.
        throw 7;
    }
}

class TUndoInner : public TPersistent {
    RTL_DECLARE_CLASS(TUndoInner)
public:
    // Level only rises while Refusal says so.
    void SetLevel(std::int64_t V) {
        // The refusal is raised before the assignment, so a refused change leaves Level as it was:
        // going from 4 to 0 throws and keeps 4. With TRefusal::None the lower value is taken.
        if (V < Level)
            Refuse(Refusal, "Level only rises");
        Level = int(V);
    }
    int Level = 0;
    TRefusal Refusal = TRefusal::None;
};

// A component whose setters can be told to refuse. The two refusal fields below are not among its
// declared properties, so a form cannot set them; the tests do so directly.
class TUndoProbe : public TComponent {
    RTL_DECLARE_CLASS(TUndoProbe)
public:
    explicit TUndoProbe(TComponent* AOwner) : TComponent(AOwner) {}

    void SetName(const std::string& Value) override {
        // The first naming passes because the name is still empty. With a refusal set, a later
        // call throws before the inherited setter runs, so the old name stays.
        if (!Name().empty())
            Refuse(NameRefusal, "the name is carved in stone");
        TComponent::SetName(Value);
    }
    void Loaded() override {
        TComponent::Loaded();
        // A form with Key = 13 thus fails late, when its properties have already been applied and
        // there is something to undo.
        if (Key == 13)
            throw EConvertError("an unlucky key");
    }

    TUndoInner Inner;
    std::string Note;
    // Gate cannot move while Key is turned.
    int Gate = 0;
    // Any value but 0 blocks the setter of Gate, and 13 makes Loaded throw.
    int Key = 0;
    std::string Poke; // the name of the handler bound to OnPoke
    TRefusal NameRefusal = TRefusal::None;
    TRefusal PokeRefusal = TRefusal::None;
};

const TClassInfo& TUndoInner::StaticClassInfo() {
    // A local static is built once, at the first call, so the references and property pointers
    // taken from it stay good for the tests.
    static const TClassInfo Info =
        TClassBuilder<TUndoInner>("TUndoInner", &TPersistent::StaticClassInfo())
            .Int(
                "Level", [](const TUndoInner& I) { return I.Level; },
                [](TUndoInner& I, std::int64_t V) { I.SetLevel(V); }, 0)
            .Build();
    return Info;
}

const TClassInfo& TUndoProbe::StaticClassInfo() {
    static const TClassInfo Info = [] {
        TClassBuilder<TUndoProbe> B("TUndoProbe", &TComponent::StaticClassInfo());
        B.Factory()
            .Object("Inner", TUndoInner::StaticClassInfo(), [](TUndoProbe& P) { return &P.Inner; })
            .Str(
                "Note", [](const TUndoProbe& P) { return P.Note; },
                [](TUndoProbe& P, const std::string& V) { P.Note = V; }, std::string())
            .Int(
                "Gate", [](const TUndoProbe& P) { return P.Gate; },
                [](TUndoProbe& P, std::int64_t V) {
                    // The check looks at Key as it is at that moment, so whether Gate can be set
                    // depends on the order in which the two are written.
                    if (P.Key != 0)
                        throw EConvertError("the key is turned");
                    P.Gate = int(V);
                },
                0)
            .Int(
                "Key", [](const TUndoProbe& P) { return P.Key; },
                [](TUndoProbe& P, std::int64_t V) { P.Key = int(V); }, 0);
        TPropInfo Poke;
        Poke.Name = "OnPoke";
        Poke.Kind = TPropKind::Event;
        Poke.GetEventName = [](const TObject& O) { return static_cast<const TUndoProbe&>(O).Poke; };
        // The handler itself is ignored and its name alone is kept, which is enough to see what is
        // bound.
        Poke.SetEvent = [](TObject& O, const std::string& Name, THandler) {
            auto& P = static_cast<TUndoProbe&>(O);
            // Only unbinding, which comes as an empty name, can be refused. Binding another name
            // goes through whatever PokeRefusal says, so a read can bind the event that the undo
            // then fails to clear.
            if (Name.empty())
                Refuse(P.PokeRefusal, "OnPoke stays bound");
            P.Poke = Name;
        };
        B.Property(Poke);
        return B.Build();
    }();
    return Info;
}

// Registers the class before main and unregisters it at exit. The class information is completed
// inside this constructor, so it is destroyed after this object and is still there for the
// destructor.
struct TRegisterUndoProbe {
    TRegisterUndoProbe() { RegisterClass(TUndoProbe::StaticClassInfo()); }
    ~TRegisterUndoProbe() { UnregisterClass(TUndoProbe::StaticClassInfo()); }
} RegisterUndoProbe;

void Nothing(TObject*, const TEventArgs&) {}

TEST(RollbackJournal, RecordsEachStepItCouldNotUndoWithItsReason) {
    const struct {
        TRefusal Refusal;
        const char* Reason;
    } Cases[] = {
        {TRefusal::ConvertError, nullptr}, // the setter's own words
        {TRefusal::OutOfMemory, "out of memory"},
        {TRefusal::NotAnException, "an error that is not a std::exception"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(int(C.Refusal));
        TForm Root(nullptr);
        Root.SetName("Form1");
        auto* Probe = new TUndoProbe(&Root);
        Probe->SetName("Probe1");
        Probe->Note = "before";

        TRollbackJournal Journal(Root, TRollbackJournal::TRoot::Existing);
        // The saves come before the changes below, because they take the values that Undo goes
        // back to: Level 0, the note "before" and the name "Probe1".
        Journal.Save(Root);
        Journal.Save(*Probe);
        // The new component belongs to Root, which then has two. Undo is to destroy this one and
        // leave Probe1.
        Journal.Created(*new TUndoProbe(&Root));
        const TPropInfo& Poke = *TUndoProbe::StaticClassInfo().FindProperty("OnPoke");
        // The empty string is the handler name from before, so undoing the binding means clearing
        // it, the one change that PokeRefusal can stop.
        Journal.Binding(*Probe, Poke, *Probe, Probe->AliveFlag(), "");
        // What the read did, then the setters that will not go back.
        Probe->Inner.Level = 4;
        Probe->Note = "after";
        Probe->SetName("Renamed");
        Probe->Poke = "Handler";
        // Set last, since the call of SetName("Renamed") above would otherwise be refused itself.
        Probe->Inner.Refusal = Probe->NameRefusal = Probe->PokeRefusal = C.Refusal;

        Journal.Undo();
        // A null Reason stands for the message of the setter concerned, which differs from step to
        // step. The other two errors give the same reason for all three.
        const std::string Reason = C.Reason ? C.Reason : "Level only rises";
        const std::string NameReason = C.Reason ? C.Reason : "the name is carved in stone";
        const std::string PokeReason = C.Reason ? C.Reason : "OnPoke stays bound";
        ASSERT_EQ(Journal.Failures().size(), 3u);
        EXPECT_EQ(Journal.Failures()[0].What, "restoring Inner.Level of Probe1");
        EXPECT_EQ(Journal.Failures()[0].Reason, Reason);
        EXPECT_EQ(Journal.Failures()[1].What, "renaming Renamed back to 'Probe1'");
        EXPECT_EQ(Journal.Failures()[1].Reason, NameReason);
        // This entry speaks of "Renamed", the name the probe still has after the refused renaming,
        // while the first one used the name that was saved.
        EXPECT_EQ(Journal.Failures()[2].What, "restoring OnPoke of Renamed");
        EXPECT_EQ(Journal.Failures()[2].Reason, PokeReason);
        EXPECT_EQ(Journal.Unrecorded(), 0u);
        // The rest is undone all the same.
        EXPECT_EQ(Probe->Note, "before");
        EXPECT_EQ(Root.ComponentCount(), 1) << "the created component is destroyed";
        EXPECT_EQ(Probe->Inner.Level, 4);
    }
}

TEST(RollbackJournal, AStepThatALaterPassUndoesIsNoFailure) {
    // Gate is saved before Key: it cannot go back in the first pass, while Key is still turned,
    // and goes back in the second.
    TForm Root(nullptr);
    auto* Probe = new TUndoProbe(&Root);
    Probe->SetName("Probe1");
    TRollbackJournal Journal(Root, TRollbackJournal::TRoot::Existing);
    // Gate is declared ahead of Key in StaticClassInfo, and the case rests on that order. With Key
    // put back first, one pass would do.
    Journal.Save(*Probe);
    Probe->Gate = 5;
    Probe->Key = 1;
    Journal.Undo();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(Journal.Failures().empty()) << Journal.Failures().front().What;
    EXPECT_EQ(Probe->Gate, 0);
    EXPECT_EQ(Probe->Key, 0);
}

TEST(RollbackJournal, AFailedReadRaisesTheFilesErrorWhatEverTheUndoMeets) {
    TForm Form(nullptr);
    Form.SetName("Form1");
    // The options below have no ResolveHandler, so the names in the text have to be found among
    // the handlers registered with the form.
    Form.RegisterHandler("PokeHandler", Nothing);
    auto* Probe = new TUndoProbe(&Form);
    Probe->SetName("Probe1");
    // Neither refusal hinders the read: Level rises from 0 to 3 and OnPoke is bound to a name.
    // Only the way back, to 0 and to no handler, is refused.
    Probe->Inner.Refusal = TRefusal::ConvertError;
    Probe->PokeRefusal = TRefusal::ConvertError;
    // One that goes back as it should, to the handler it had.
    Form.RegisterHandler("Before", Nothing);
    auto* Willing = new TUndoProbe(&Form);
    Willing->SetName("Willing");
    Willing->Poke = "Before";
    const std::string CaptionBefore = Form.Caption();
    // The inherited entries change the two components that exist already, while Probe2 is new. Its
    // Key of 13 makes Loaded throw once the lines above it have done their work.
    const std::string Text = "object Form1: TForm\n"
                             "  Caption = 'changed'\n"
                             "  inherited Probe1: TUndoProbe\n"
                             "    Inner.Level = 3\n"
                             "    Note = 'read'\n"
                             "    OnPoke = PokeHandler\n"
                             "  end\n"
                             "  inherited Willing: TUndoProbe\n"
                             "    OnPoke = PokeHandler\n"
                             "  end\n"
                             "  object Probe2: TUndoProbe\n"
                             "    Key = 13\n"
                             "  end\n"
                             "end\n";
    TFormReadOptions Options;
    Options.FileName = "undo.dfm";
    try {
        ReadFormIntoFromString(Form, Text, Options);
        ADD_FAILURE() << "no error";
    } catch (const EReadError& E) {
        // The undo meets two refusals of its own, yet neither shows in the message. The place
        // given is 1:1, where the root object begins, although Probe2 stands on the eleventh line.
        EXPECT_EQ(std::string(E.what()), "undo.dfm:1:1: loading Probe2: an unlucky key");
    }
    EXPECT_EQ(Form.Caption(), CaptionBefore);
    // Probe1 and Willing remain; Probe2, which the read created, is gone.
    EXPECT_EQ(Form.ComponentCount(), 2);
    EXPECT_EQ(Willing->Poke, "Before");
    EXPECT_EQ(Probe->Note, "");
    EXPECT_EQ(Probe->Inner.Level, 3) << "refused to go back";
    EXPECT_EQ(Probe->Poke, "PokeHandler") << "refused to go back";
    // The probe must not be left marked as loading or reading after a read that broke off.
    EXPECT_FALSE(Probe->HasState(csLoading | csReading));
}

} // namespace
