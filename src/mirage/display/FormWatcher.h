#pragma once
// TFormWatcher: keeps a backend showing the form that a file holds now. A timer on the
// application's queue (core/Timer.h) looks at the file every PollInterval milliseconds (its
// device, inode, size, and modification and change times, so an editor's save by renaming a
// new file into place is seen as well as a write in place); when they change, the file is read
// again. A form that reads takes the place of the one shown, in the same backend; a file that
// does not read leaves the form shown as it was, with a red band across its top that tells the
// error (file:line:col: what), until a read succeeds. Only a regular file is read: a pipe or a
// device put in the file's place is refused at once, as a file that does not read.
//
// A form read again keeps the size of the one shown (a window the user resized stays as it is)
// unless the file's own client size changed since the last read, or the new form cannot be
// resized: then the file's size holds.
//
// The band is drawn on the form's surface after every paint that meets it, so a backend shows
// it as it shows the form, and a headless test finds it among the surface's pixels.

#include <mirage/core/Forms.h>
#include <mirage/graphics/Font.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Rtl {

class TBackend;
class TTimer;

class TFormWatcher {
public:
    // Reads a form file; raises what the reader raises.
    using TLoader = std::function<std::unique_ptr<TCustomForm>(const std::string& Path)>;

    // Reads the form at Path through Loader; raises when that first read fails (there is no
    // form to keep on screen yet).
    TFormWatcher(std::string Path, TLoader Loader, std::uint32_t PollInterval = 250);
    ~TFormWatcher();
    TFormWatcher(const TFormWatcher&) = delete;
    TFormWatcher& operator=(const TFormWatcher&) = delete;

    // The form read last that read; Backend shows it once Watch has begun.
    TCustomForm& Form() const { return *FForm; }
    // Starts looking at the file; Backend must show Form() and outlive the watching.
    void Watch(TBackend& Backend);

    // Looks at the file now, and reads it again when it changed (the timer calls this).
    void Check();
    // Reads the file again whether or not it changed.
    void Reload();

    // The error shown in the band, empty while the file reads.
    const std::string& Error() const { return FError; }
    // Where the band lies on the form (empty while there is no error).
    TRect BandRect() const;

    // After a new form has taken the place of the old one (which is gone by then).
    std::function<void(TCustomForm&)> OnReloaded;
    // After a read failed, with the error the band shows.
    std::function<void(const std::string&)> OnFailed;

private:
    using TFileStamp = std::array<std::int64_t, 8>;
    // The loader's form, read with only regular files taken (base/FileIO.h).
    std::unique_ptr<TCustomForm> Load();
    static TFileStamp Stamp(const std::string& Path);
    void HookBand(TCustomForm& Form);
    void SetError(std::string Message);
    // The error wrapped into the lines the band shows on a form ClientWidth pixels wide.
    std::vector<std::string> BandLines(int ClientWidth) const;
    void DrawBand(TCustomForm& Form, const TRect& Clip);

    std::string FPath;
    TLoader FLoader;
    std::uint32_t FPollInterval;
    TFileStamp FStamp{};
    std::string FError;
    // The client size the file gave its form at the last read that succeeded.
    int FFileWidth = 0;
    int FFileHeight = 0;
    TFont FBandFont;
    TBackend* FBackend = nullptr;
    std::unique_ptr<TCustomForm> FForm;
    std::unique_ptr<TTimer> FTimer;
};

} // namespace Rtl
