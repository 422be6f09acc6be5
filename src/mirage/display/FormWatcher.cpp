#include <mirage/display/FormWatcher.h>

#include <mirage/base/FileIO.h>
#include <mirage/core/Timer.h>
#include <mirage/display/Backend.h>
#include <mirage/graphics/Canvas.h>
#include <mirage/graphics/Colors.h>
#include <mirage/graphics/Text.h>

#include <sys/stat.h>

#include <new>

namespace Rtl {

namespace {

constexpr int BandMargin = 4;
constexpr std::size_t MaxBandLines = 6;
constexpr TColor BandColor = 0x0000C0; // a red that white text reads well on

// The longest head of Text (whole code points) no wider than Width; at least one code point,
// so that a line always moves on.
std::size_t FittingHead(const TFont& Font, std::string_view Text, int Width) {
    std::size_t Fit = 0;
    std::size_t Pos = 0;
    while (Pos < Text.size()) {
        std::size_t Next = Pos;
        Utf8Next(Text, Next);
        if (Fit > 0 && MeasureText(Font, Text.substr(0, Next)).cx > Width)
            break;
        Fit = Pos = Next;
    }
    return Fit;
}

} // namespace

TFormWatcher::TFormWatcher(std::string Path, TLoader Loader, std::uint32_t PollInterval)
    : FPath(std::move(Path)), FLoader(std::move(Loader)), FPollInterval(PollInterval) {
    FBandFont.SetColor(clWhite);
    FBandFont.SetStyle(FontStyleBit(TFontStyle::fsBold));
    // Stamped before it is read: a save during the read is seen at the next look.
    FStamp = Stamp(FPath);
    FForm = Load();
    if (!FForm)
        throw EReadError(FPath + ": no form was read");
    FFileWidth = FForm->ClientWidth();
    FFileHeight = FForm->ClientHeight();
}

TFormWatcher::~TFormWatcher() {
    FTimer.reset();
    FForm.reset();
}

void TFormWatcher::Watch(TBackend& Backend) {
    FBackend = &Backend;
    HookBand(*FForm);
    FTimer = std::make_unique<TTimer>(nullptr);
    FTimer->SetInterval(FPollInterval);
    FTimer->OnTimer = [this](TObject*) { Check(); };
}

std::unique_ptr<TCustomForm> TFormWatcher::Load() {
    // The path is read again and again: what is put in the file's place that is not a file (a
    // pipe, which would hold the reader until a writer came; a device) is refused at once.
    TRegularFilesOnly Refuse;
    return FLoader(FPath);
}

TFormWatcher::TFileStamp TFormWatcher::Stamp(const std::string& Path) {
    struct stat S {};
    if (::stat(Path.c_str(), &S) != 0)
        return {}; // missing (or unreadable): all zero, which no file that exists stamps
    return {1,
            std::int64_t(S.st_dev),
            std::int64_t(S.st_ino),
            std::int64_t(S.st_size),
            std::int64_t(S.st_mtim.tv_sec),
            std::int64_t(S.st_mtim.tv_nsec),
            std::int64_t(S.st_ctim.tv_sec),
            std::int64_t(S.st_ctim.tv_nsec)};
}

void TFormWatcher::Check() {
    TFileStamp Now = Stamp(FPath);
    if (Now == FStamp)
        return;
    FStamp = Now;
    Reload();
}

void TFormWatcher::Reload() {
    std::unique_ptr<TCustomForm> New;
    std::string Failure;
    try {
        New = Load();
        if (!New)
            Failure = FPath + ": no form was read";
    } catch (const Exception& X) {
        Failure = X.what();
    } catch (const std::bad_alloc&) {
        Failure = FPath + ": not enough memory to read the form";
    } catch (const std::exception&) {
        Failure = FPath + ": the form could not be read";
    }
    if (!New) {
        SetError(Failure);
        if (OnFailed)
            OnFailed(FError);
        return;
    }
    FError.clear();
    // The window keeps the size the user gave it while the file's own size stays as it was; a
    // file that sizes its form anew (or a form that cannot be resized) sets the window's size.
    const int FileWidth = New->ClientWidth(), FileHeight = New->ClientHeight();
    if (FileWidth == FFileWidth && FileHeight == FFileHeight && New->Sizeable())
        New->SetBounds(New->Left(), New->Top(), FForm->ClientWidth(), FForm->ClientHeight());
    FFileWidth = FileWidth;
    FFileHeight = FileHeight;
    HookBand(*New);
    if (FBackend)
        FBackend->SetForm(*New);
    std::swap(FForm, New);
    New.reset(); // the old form goes
    if (OnReloaded)
        OnReloaded(*FForm);
}

void TFormWatcher::HookBand(TCustomForm& Form) {
    auto Previous = std::move(Form.OnPainted);
    Form.OnPainted = [this, &Form, Previous](const TRect& R) {
        DrawBand(Form, R);
        if (Previous)
            Previous(R);
    };
}

void TFormWatcher::SetError(std::string Message) {
    if (Message.empty())
        Message = FPath + ": the form could not be read";
    if (Message == FError)
        return;
    TRect Old = BandRect();
    FError = std::move(Message);
    FForm->InvalidateRect(UnionRect(Old, BandRect()));
}

std::vector<std::string> TFormWatcher::BandLines(int ClientWidth) const {
    const int Width = std::max(1, ClientWidth - 2 * BandMargin);
    std::vector<std::string> Lines;
    std::string_view Rest = FError;
    while (!Rest.empty()) {
        std::size_t Fit = FittingHead(FBandFont, Rest, Width);
        if (Fit < Rest.size()) {
            // Back to the last blank inside the line, when there is one.
            std::size_t Blank = Rest.substr(0, Fit + 1).rfind(' ');
            if (Blank != std::string_view::npos && Blank > 0)
                Fit = Blank;
        }
        Lines.emplace_back(Rest.substr(0, Fit));
        Rest.remove_prefix(Fit);
        while (!Rest.empty() && Rest.front() == ' ')
            Rest.remove_prefix(1);
        if (Lines.size() == MaxBandLines && !Rest.empty()) {
            Lines.back() += "...";
            break;
        }
    }
    return Lines;
}

TRect TFormWatcher::BandRect() const {
    if (FError.empty() || !FForm)
        return {};
    const int Width = FForm->ClientWidth();
    const int Lines = int(BandLines(Width).size());
    const int LineHeight = MeasureText(FBandFont, "Ag").cy;
    return {0, 0, Width, std::min(FForm->ClientHeight(), Lines * LineHeight + 2 * BandMargin)};
}

void TFormWatcher::DrawBand(TCustomForm& Form, const TRect& Clip) {
    if (FError.empty() || &Form != FForm.get())
        return;
    const TRect Band = BandRect();
    const TRect R = IntersectRect(Band, Clip);
    if (R.IsEmpty())
        return;
    TCanvas Canvas;
    Canvas.Attach(Form.Surface().Pixels(), {0, 0}, R);
    Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    Canvas.Brush().SetColor(BandColor);
    Canvas.FillRect(Band);
    Canvas.Brush().SetStyle(TBrushStyle::bsClear);
    Canvas.Font().Assign(FBandFont);
    const int LineHeight = Canvas.TextHeight("Ag");
    int Y = BandMargin;
    for (const std::string& Line : BandLines(Band.Width())) {
        Canvas.TextOut(BandMargin, Y, Line);
        Y += LineHeight;
    }
    Canvas.Detach();
}

} // namespace Rtl
