#pragma once
// What a form read changed, kept so that a failed read can undo it. A root the read created is
// destroyed again, and everything it owns with it. A root that was there before, and each
// inherited component the file names, get back what they had: their parents (first, so that
// destroying a component the read created does not take them along), then the components the
// read created are destroyed, newest first, then their property values, names and loading
// state, and the handlers bound on them. Internal to the streaming code.
//
// Undoing never raises: a step that fails is left as it is, and the journal records what it
// was and why (Failures), so that nothing is lost without a word.

#include <mirage/core/Component.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Rtl {

class TRollbackJournal {
public:
    enum class TRoot : std::uint8_t {
        Created,  // made by this read
        Existing, // read into
    };

    struct TFailure {
        std::string What;   // "restoring Caption of Form1"
        std::string Reason; // the error's text, "out of memory", ...
    };

    TRollbackJournal(TComponent& Root, TRoot Kind);
    TRollbackJournal(const TRollbackJournal&) = delete;
    TRollbackJournal& operator=(const TRollbackJournal&) = delete;

    // Before the read changes it: a component that was there before (the root read into, an
    // inherited one). Its state, name, parent and published property values.
    void Save(TComponent& C);
    // The root's class name as it is now, given back on failure.
    void SaveClassName();
    // A component the read made (in the root it owns).
    void Created(TComponent& C);
    // A handler about to be bound on Target, a component that was there before or a sub-object
    // of one (Owner, whose flag Alive is), which had the handler named OldName ("" for none).
    void Binding(TObject& Target, const TPropInfo& Prop, const TComponent& Owner,
                 std::shared_ptr<bool> Alive, std::string OldName);

    // Undoes what was recorded. Raises nothing; see Failures.
    void Undo();

    // What Undo could not undo, in the order it met it.
    const std::vector<TFailure>& Failures() const { return FFailures; }
    // Failures that could not even be recorded (out of memory while recording).
    std::size_t Unrecorded() const { return FUnrecorded; }

private:
    struct TSavedProp {
        TObject* Target = nullptr;
        const TPropInfo* Prop = nullptr;
        std::string Path; // for messages: "Font.Height" where the target is a sub-object
        std::int64_t Ord = 0;
        double Float = 0;
        std::string Str;
        TComponent* Comp = nullptr;
        std::vector<std::uint8_t> Bytes;
    };
    struct TSavedComponent {
        TComponent* Component = nullptr;
        std::shared_ptr<bool> Alive;
        TComponentState State = 0;
        std::string Name;
        TComponent* Parent = nullptr;
        std::vector<TSavedProp> Props;
    };
    struct TBinding {
        TObject* Target = nullptr;
        const TPropInfo* Prop = nullptr;
        std::shared_ptr<bool> Alive;
        std::string OldName;
        const TComponent* Owner = nullptr;
    };

    static void SaveProperties(TObject& O, const std::string& Prefix, std::vector<TSavedProp>& Out,
                               int Depth);
    static bool RestoreProperty(const TSavedProp& S);
    void UndoExisting();
    // Runs Step; what it raises is recorded with What() as the step's description.
    template <class Step, class Describe> void Attempt(Step&& Fn, Describe&& What);
    template <class Describe> void Record(Describe&& What, const char* Reason) noexcept;

    TComponent& FRoot;
    std::shared_ptr<bool> FRootAlive;
    TRoot FKind;
    bool FClassNameSaved = false;
    std::string FClassName;
    std::vector<TSavedComponent> FSaved;
    std::vector<std::pair<TComponent*, std::shared_ptr<bool>>> FCreated;
    std::vector<TBinding> FBindings;
    std::vector<TFailure> FFailures;
    std::size_t FUnrecorded = 0;
};

} // namespace Rtl
