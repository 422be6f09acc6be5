#include <mirage/graphics/GlyphCache.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include FT_WINFONTS_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <sys/stat.h>

namespace Rtl::Detail {

struct TFaceEntry {
    std::string File;
    FT_Face Face = nullptr;
    bool Ansi = false; // a raster face whose character codes are those of Windows-1252
};

// One size of a classic raster face, with the cell metrics its header gives.
struct TStrike {
    TFaceEntry* Face = nullptr;
    int CellHeight = 0; // ascent plus descent
    int Ascent = 0;
    int InternalLeading = 0;
    int AveCharWidth = 0;
    int MaxCharWidth = 0;
};

// The installed fonts, best first, that fontconfig would put in place of a font, each with the
// characters it covers; asked for when the font first lacks a character.
struct TFallbackChain {
    struct TLink {
        std::string File;
        int Index = 0;
        FcCharSet* Chars = nullptr; // a reference of our own
        bool Opened = false;
        TFaceEntry* Face = nullptr; // opened on first use; null if it does not open
        bool SyntheticBold = false;
        bool SyntheticItalic = false;
    };

    TFallbackChain(std::string Family, bool Bold, bool Italic, TFaceEntry* Primary)
        : Family(std::move(Family)), Bold(Bold), Italic(Italic), Primary(Primary) {}
    ~TFallbackChain() {
        for (TLink& L : Links)
            if (L.Chars)
                FcCharSetDestroy(L.Chars);
    }
    TFallbackChain(const TFallbackChain&) = delete;
    TFallbackChain& operator=(const TFallbackChain&) = delete;

    std::string Family; // as the font was matched
    bool Bold;
    bool Italic;
    TFaceEntry* Primary; // the font's own face, never its own stand-in
    bool Sorted = false;
    std::vector<TLink> Links;
    std::unordered_map<char32_t, int> Found; // per character: its link, or -1 for none
};

namespace {

// Names the library's desktop fonts go by, and the installed families that stand in for them
// where no face of the name itself is installed. Looked at before fontconfig's own substitutes,
// which vary from system to system.
struct TAlias {
    std::string_view Name;
    std::string_view Family;
};
constexpr TAlias Aliases[] = {
    {"MS Sans Serif", "DejaVu Sans"},
    {"Tahoma", "DejaVu Sans"},
    {"MS Shell Dlg", "DejaVu Sans"},
    {"MS Shell Dlg 2", "DejaVu Sans"},
    {"Microsoft Sans Serif", "DejaVu Sans"},
    {"Segoe UI", "DejaVu Sans"},
    {"System", "DejaVu Sans"},
    {"Small Fonts", "DejaVu Sans"},
    {"MS Serif", "DejaVu Serif"},
    {"Fixedsys", "DejaVu Sans Mono"},
    {"Terminal", "DejaVu Sans Mono"},
};

constexpr std::string_view DefaultFamily = "DejaVu Sans";
constexpr int DefaultHeight = -11; // a TFont's own default

// Where Debian's fonts-wine puts its faces for the classic names: raster faces at the platform's
// sizes for MS Sans Serif, Courier, Small Fonts and System, and outlines for Tahoma and the symbol
// fonts. The folder is outside fontconfig's own, and the system's configuration refuses bitmap
// faces, so the engine's configuration adds the folder and lets the raster faces of these names in.
constexpr const char* ClassicFontFolder = "/usr/share/wine/fonts";
constexpr const char* ClassicFontConfig = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/wine/fonts</dir>
  <selectfont>
    <acceptfont>
      <pattern><patelt name="family"><string>MS Sans Serif</string></patelt></pattern>
      <pattern><patelt name="family"><string>Courier</string></patelt></pattern>
      <pattern><patelt name="family"><string>Small Fonts</string></patelt></pattern>
      <pattern><patelt name="family"><string>System</string></patelt></pattern>
    </acceptfont>
  </selectfont>
</fontconfig>
)";

// The platform's raster faces are those made for its screens of 96 pixels per inch, in the
// Western character set; the sizes of the others differ.
constexpr int RasterResolution = 96;
constexpr int AnsiCharset = 0;

// Windows-1252's code for a character (0: none). The raster faces index their glyphs by it.
unsigned char AnsiCode(char32_t C) {
    if ((C >= 0x20 && C < 0x80) || (C >= 0xA0 && C <= 0xFF))
        return static_cast<unsigned char>(C);
    static constexpr char16_t High[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    for (unsigned I = 0; I < 32; ++I)
        if (High[I] != 0 && High[I] == C)
            return static_cast<unsigned char>(0x80 + I);
    return 0;
}

bool IsFolder(const char* Path) {
    struct stat S {};
    return stat(Path, &S) == 0 && S_ISDIR(S.st_mode);
}

// Fontconfig's configuration of the system, plus the classic faces where they are installed.
FcConfig* LoadConfig() {
    if (!IsFolder(ClassicFontFolder))
        return FcInitLoadConfigAndFonts();
    FcConfig* Config = FcInitLoadConfig();
    if (!Config)
        return nullptr;
    if (!FcConfigParseAndLoadFromMemory(Config, reinterpret_cast<const FcChar8*>(ClassicFontConfig),
                                        FcFalse) ||
        !FcConfigBuildFonts(Config)) {
        FcConfigDestroy(Config);
        return FcInitLoadConfigAndFonts();
    }
    return Config;
}

// Used when fontconfig finds nothing at all.
constexpr const char* LastResortFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
};

bool SameNameIgnoringCase(std::string_view A, std::string_view B) {
    if (A.size() != B.size())
        return false;
    for (std::size_t I = 0; I < A.size(); ++I) {
        auto Lower = [](char C) { return (C >= 'A' && C <= 'Z') ? char(C - 'A' + 'a') : C; };
        if (Lower(A[I]) != Lower(B[I]))
            return false;
    }
    return true;
}

// The family that stands in for a classic name (empty for other names).
std::string_view AliasFor(const std::string& Name) {
    for (const TAlias& A : Aliases)
        if (SameNameIgnoringCase(A.Name, Name))
            return A.Family;
    return {};
}

// Instance look-up by font settings, without building a key string.
struct TInstanceKey {
    std::string Name;
    int Height = 0;
    std::uint8_t Flags = 0;
};
struct TInstanceKeyView {
    std::string_view Name;
    int Height = 0;
    std::uint8_t Flags = 0;
};
struct TInstanceHash {
    using is_transparent = void;
    std::size_t operator()(const TInstanceKeyView& K) const {
        std::size_t H = std::hash<std::string_view>{}(K.Name);
        return H ^ (std::size_t(unsigned(K.Height)) * 0x9E3779B97F4A7C15ull) ^ (K.Flags << 7);
    }
    std::size_t operator()(const TInstanceKey& K) const {
        return (*this)(TInstanceKeyView{K.Name, K.Height, K.Flags});
    }
};
struct TInstanceEqual {
    using is_transparent = void;
    static TInstanceKeyView View(const TInstanceKey& K) { return {K.Name, K.Height, K.Flags}; }
    static TInstanceKeyView View(const TInstanceKeyView& K) { return K; }
    template <class A, class B> bool operator()(const A& X, const B& Y) const {
        TInstanceKeyView L = View(X), R = View(Y);
        return L.Height == R.Height && L.Flags == R.Flags && L.Name == R.Name;
    }
};

enum : std::uint8_t { kfBold = 1, kfItalic = 2, kfFixed = 4, kfMono = 8 };

std::uint8_t FlagsOf(const TFont& Font) {
    std::uint8_t Flags = 0;
    if (Font.HasStyle(TFontStyle::fsBold))
        Flags |= kfBold;
    if (Font.HasStyle(TFontStyle::fsItalic))
        Flags |= kfItalic;
    if (Font.Pitch() == TFontPitch::fpFixed)
        Flags |= kfFixed;
    if (Font.Quality() == TFontQuality::fqNonAntialiased)
        Flags |= kfMono;
    return Flags;
}

struct TResolved {
    TFaceEntry* Face = nullptr;
    std::string File; // what the name resolved to, even when it could not be opened
    bool SyntheticBold = false;
    bool SyntheticItalic = false;
    std::unique_ptr<TFallbackChain> Chain; // with Face
    // The name's raster sizes (empty for most names). A height that one of them has is drawn
    // from it; the others, and italics, from Face.
    std::vector<TStrike> Strikes;

    // The size that draws Height (as TFont.Height: negative the character height, positive the
    // cell), or null.
    const TStrike* StrikeFor(int Height) const {
        for (const TStrike& S : Strikes)
            if (Height < 0 ? Height == S.InternalLeading - S.CellHeight : S.CellHeight == Height)
                return &S;
        return nullptr;
    }
};

// C0 and C1 controls are never looked for elsewhere: the font's own (usually empty) glyph stays.
bool IsControl(char32_t C) {
    return C < 0x20 || (C >= 0x7F && C <= 0x9F);
}

TFallbackCounts Counts;

class TEngine {
public:
    TEngine() {
        if (FT_Init_FreeType(&FLibrary) != 0)
            FLibrary = nullptr;
        FConfig = LoadConfig();
    }
    ~TEngine() {
        FInstances.clear();
        FResolved.clear();
        for (auto& [Key, Entry] : FFaces)
            if (Entry->Face)
                FT_Done_Face(Entry->Face);
        FFaces.clear();
        if (FLibrary)
            FT_Done_FreeType(FLibrary);
        if (FConfig)
            FcConfigDestroy(FConfig);
    }

    TFontInstance& Instance(const TFont& Font) {
        std::uint8_t Flags = FlagsOf(Font);
        TInstanceKeyView Key{Font.Name(), Font.Height(), Flags};
        if (FLast && TInstanceEqual{}(FLast->first, Key))
            return *FLast->second;
        auto It = FInstances.find(Key);
        if (It == FInstances.end()) {
            const TResolved& R = Resolve(Font.Name(), Flags);
            const TStrike* Strike = R.StrikeFor(Font.Height() ? Font.Height() : DefaultHeight);
            auto Inst =
                Strike
                    ? std::make_unique<TFontInstance>(*Strike, R.Chain.get(), bool(Flags & kfBold))
                    : std::make_unique<TFontInstance>(R.Face, R.Chain.get(), Font.Height(),
                                                      Flags & kfMono, R.SyntheticBold,
                                                      R.SyntheticItalic);
            It =
                FInstances.emplace(TInstanceKey{Font.Name(), Font.Height(), Flags}, std::move(Inst))
                    .first;
        }
        FLast = &*It;
        return *It->second;
    }

    // Flags: kfBold, kfItalic and kfFixed count, the rest is ignored.
    const TResolved& Resolve(const std::string& Name, std::uint8_t Flags) {
        Flags &= kfBold | kfItalic | kfFixed;
        std::string Key = Name;
        Key += '\0';
        Key += char('0' + Flags);
        auto It = FResolved.find(Key);
        if (It != FResolved.end())
            return It->second;
        return FResolved.emplace(std::move(Key), ResolveUncached(Name, Flags)).first->second;
    }

    // The first font of Chain's that has a glyph for CodePoint (null if none).
    const TFallbackChain::TLink* Fallback(TFallbackChain& Chain, char32_t CodePoint) {
        if (auto It = Chain.Found.find(CodePoint); It != Chain.Found.end())
            return It->second >= 0 ? &Chain.Links[std::size_t(It->second)] : nullptr;
        if (!Chain.Sorted)
            Sort(Chain);
        ++Counts.Searches;
        int Found = -1;
        for (std::size_t I = 0; I < Chain.Links.size() && Found < 0; ++I) {
            TFallbackChain::TLink& L = Chain.Links[I];
            if (!FcCharSetHasChar(L.Chars, FcChar32(CodePoint)))
                continue;
            if (!L.Opened) {
                L.Opened = true;
                L.Face = OpenFace(L.File, L.Index);
                if (L.Face) {
                    L.SyntheticBold = Chain.Bold && !IsBoldFace(L.Face->Face);
                    L.SyntheticItalic = Chain.Italic && !IsItalicFace(L.Face->Face);
                }
            }
            // The coverage fontconfig keeps is checked against the font's own character map.
            if (L.Face && L.Face != Chain.Primary &&
                FT_Get_Char_Index(L.Face->Face, FT_ULong(CodePoint)) != 0)
                Found = int(I);
        }
        Chain.Found.emplace(CodePoint, Found);
        return Found >= 0 ? &Chain.Links[std::size_t(Found)] : nullptr;
    }

private:
    struct TMatch {
        std::string File;
        int Index = 0;
        bool SameFamily = false; // the font found is of the family asked for
        bool Monospaced = false;
    };

    static bool IsBoldFace(FT_Face F) {
        if (F->style_flags & FT_STYLE_FLAG_BOLD)
            return true;
        auto* Os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(F, FT_SFNT_OS2));
        return Os2 && Os2->version != 0xFFFF && Os2->usWeightClass >= 600;
    }
    static bool IsItalicFace(FT_Face F) {
        if (F->style_flags & FT_STYLE_FLAG_ITALIC)
            return true;
        auto* Os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(F, FT_SFNT_OS2));
        if (Os2 && Os2->version != 0xFFFF && (Os2->fsSelection & ((1u << 0) | (1u << 9))))
            return true; // italic or oblique
        auto* Post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(F, FT_SFNT_POST));
        return Post && Post->italicAngle != 0;
    }

    // What fontconfig is asked for a family in a style, with its configuration applied.
    FcPattern* Query(const std::string& Family, bool Bold, bool Italic) {
        FcPattern* Pattern = FcPatternCreate();
        if (!Pattern)
            return nullptr;
        FcPatternAddString(Pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.c_str()));
        FcPatternAddInteger(Pattern, FC_WEIGHT, Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(Pattern, FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddInteger(Pattern, FC_WIDTH, FC_WIDTH_NORMAL);
        FcPatternAddBool(Pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(FConfig, Pattern, FcMatchPattern);
        FcDefaultSubstitute(Pattern);
        return Pattern;
    }

    // Every installed font in fontconfig's order for the chain's font; those that add no
    // character to the ones before them are left out (they could never be the first to cover
    // one).
    void Sort(TFallbackChain& Chain) {
        Chain.Sorted = true;
        ++Counts.Sorts;
        if (!FConfig)
            return;
        FcPattern* Pattern = Query(Chain.Family, Chain.Bold, Chain.Italic);
        if (!Pattern)
            return;
        FcResult Result = FcResultNoMatch;
        FcFontSet* Set = FcFontSort(FConfig, Pattern, FcTrue, nullptr, &Result);
        FcPatternDestroy(Pattern);
        if (!Set)
            return;
        for (int I = 0; I < Set->nfont; ++I) {
            FcPattern* Font = Set->fonts[I];
            FcChar8* File = nullptr;
            FcCharSet* Chars = nullptr;
            if (FcPatternGetString(Font, FC_FILE, 0, &File) != FcResultMatch || !File ||
                FcPatternGetCharSet(Font, FC_CHARSET, 0, &Chars) != FcResultMatch || !Chars)
                continue;
            TFallbackChain::TLink L;
            L.File = reinterpret_cast<const char*>(File);
            if (FcPatternGetInteger(Font, FC_INDEX, 0, &L.Index) != FcResultMatch)
                L.Index = 0;
            L.Chars = FcCharSetCopy(Chars);
            if (L.Chars)
                Chain.Links.push_back(std::move(L));
        }
        FcFontSetDestroy(Set);
    }

    bool Match(const std::string& Family, bool Bold, bool Italic, TMatch& Out) {
        if (!FConfig)
            return false;
        FcPattern* Pattern = Query(Family, Bold, Italic);
        if (!Pattern)
            return false;
        FcResult Result = FcResultNoMatch;
        FcPattern* Found = FcFontMatch(FConfig, Pattern, &Result);
        FcPatternDestroy(Pattern);
        if (!Found)
            return false;
        FcChar8* File = nullptr;
        bool Ok = FcPatternGetString(Found, FC_FILE, 0, &File) == FcResultMatch && File;
        if (Ok) {
            Out.File = reinterpret_cast<const char*>(File);
            if (FcPatternGetInteger(Found, FC_INDEX, 0, &Out.Index) != FcResultMatch)
                Out.Index = 0;
            FcChar8* Name = nullptr;
            Out.SameFamily = false;
            for (int I = 0; FcPatternGetString(Found, FC_FAMILY, I, &Name) == FcResultMatch; ++I)
                if (SameNameIgnoringCase(reinterpret_cast<const char*>(Name), Family))
                    Out.SameFamily = true;
            int Spacing = FC_PROPORTIONAL;
            Out.Monospaced = FcPatternGetInteger(Found, FC_SPACING, 0, &Spacing) == FcResultMatch &&
                             Spacing >= FC_MONO;
        }
        FcPatternDestroy(Found);
        return Ok;
    }

    TFaceEntry* OpenFace(const std::string& File, int Index) {
        std::string Key = File + '#' + std::to_string(Index);
        auto It = FFaces.find(Key);
        if (It != FFaces.end())
            return It->second->Face ? It->second.get() : nullptr;
        auto Entry = std::make_unique<TFaceEntry>();
        Entry->File = File;
        if (!FLibrary || FT_New_Face(FLibrary, File.c_str(), Index, &Entry->Face) != 0 ||
            !FT_IS_SCALABLE(Entry->Face)) {
            if (Entry->Face)
                FT_Done_Face(Entry->Face);
            Entry->Face = nullptr;
        }
        TFaceEntry* Result = Entry->Face ? Entry.get() : nullptr;
        FFaces.emplace(std::move(Key), std::move(Entry));
        return Result;
    }

    TResolved ResolveUncached(const std::string& Name, std::uint8_t Flags) {
        bool Bold = Flags & kfBold, Italic = Flags & kfItalic;
        TResolved R;
        TMatch M;
        // A classic name is taken as it is where a face of it is installed, else its stand-in.
        std::string Family = Name.empty() ? std::string(DefaultFamily) : Name;
        bool Found = Match(Family, Bold, Italic, M);
        if (std::string_view Alias = AliasFor(Name); !Alias.empty() && !(Found && M.SameFamily)) {
            Family = Alias;
            Found = Match(Family, Bold, Italic, M);
        }
        // A name that is not installed falls back by pitch: fixed asks for a monospaced face
        // where fontconfig's stand-in is proportional.
        if ((Flags & kfFixed) && !(Found && (M.SameFamily || M.Monospaced))) {
            TMatch Mono;
            if (Match("monospace", Bold, Italic, Mono)) {
                M = Mono;
                Found = true;
                Family = "monospace";
            }
        }
        if (!Found)
            Family = DefaultFamily;
        if (Found || Match(Family, Bold, Italic, M)) {
            R.File = M.File;
            R.Face = OpenFace(M.File, M.Index);
        }
        if (!R.Face) {
            for (const char* File : LastResortFiles) {
                if (TFaceEntry* F = OpenFace(File, 0)) {
                    R.File = File;
                    R.Face = F;
                    break;
                }
            }
        }
        // Where the family has no bold or italic face, the regular one is emboldened or slanted.
        // The face itself says what it is (fontconfig reports the weight asked for when it
        // recommends synthesis).
        if (R.Face) {
            R.SyntheticBold = Bold && !IsBoldFace(R.Face->Face);
            R.SyntheticItalic = Italic && !IsItalicFace(R.Face->Face);
            R.Chain = std::make_unique<TFallbackChain>(Family, Bold, Italic, R.Face);
        }
        // The raster sizes come in one upright weight; bold is made from it as the platform
        // makes it, italics are drawn from the outlines.
        if (!Italic && !(Flags & kfFixed))
            R.Strikes = FindStrikes(Name);
        return R;
    }

    // The raster faces fontconfig knows by the name itself, one size each, in the platform's
    // resolution and character set; the first file in name order wins a size.
    std::vector<TStrike> FindStrikes(const std::string& Name) {
        std::vector<TStrike> Strikes;
        if (!FConfig || !FLibrary || Name.empty())
            return Strikes;
        FcPattern* Pattern = FcPatternCreate();
        FcObjectSet* Objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
        FcFontSet* Set = nullptr;
        if (Pattern && Objects) {
            FcPatternAddString(Pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Name.c_str()));
            FcPatternAddBool(Pattern, FC_SCALABLE, FcFalse);
            Set = FcFontList(FConfig, Pattern, Objects);
        }
        if (Objects)
            FcObjectSetDestroy(Objects);
        if (Pattern)
            FcPatternDestroy(Pattern);
        if (!Set)
            return Strikes;
        std::vector<std::pair<std::string, int>> Files;
        for (int I = 0; I < Set->nfont; ++I) {
            FcChar8* File = nullptr;
            int Index = 0;
            if (FcPatternGetString(Set->fonts[I], FC_FILE, 0, &File) != FcResultMatch || !File)
                continue;
            if (FcPatternGetInteger(Set->fonts[I], FC_INDEX, 0, &Index) != FcResultMatch)
                Index = 0;
            Files.emplace_back(reinterpret_cast<const char*>(File), Index);
        }
        FcFontSetDestroy(Set);
        std::sort(Files.begin(), Files.end());
        for (const auto& [File, Index] : Files) {
            TFaceEntry* Entry = OpenRasterFace(File, Index);
            if (!Entry)
                continue;
            FT_WinFNT_HeaderRec H;
            if (FT_Get_WinFNT_Header(Entry->Face, &H) != 0)
                continue;
            TStrike S;
            S.Face = Entry;
            S.CellHeight = H.pixel_height;
            S.Ascent = H.ascent;
            S.InternalLeading = H.internal_leading;
            S.AveCharWidth = H.avg_width;
            S.MaxCharWidth = H.max_width;
            bool Taken = std::any_of(Strikes.begin(), Strikes.end(), [&](const TStrike& O) {
                return O.CellHeight == S.CellHeight;
            });
            if (!Taken && S.CellHeight > 0 && S.Ascent <= S.CellHeight)
                Strikes.push_back(S);
        }
        return Strikes;
    }

    // A Windows raster face of the platform's resolution and character set, at its one size.
    TFaceEntry* OpenRasterFace(const std::string& File, int Index) {
        std::string Key = File + '#' + std::to_string(Index) + "#raster";
        auto It = FFaces.find(Key);
        if (It != FFaces.end())
            return It->second->Face ? It->second.get() : nullptr;
        auto Entry = std::make_unique<TFaceEntry>();
        Entry->File = File;
        Entry->Ansi = true;
        FT_WinFNT_HeaderRec H;
        bool Ok = FT_New_Face(FLibrary, File.c_str(), Index, &Entry->Face) == 0 &&
                  FT_Get_WinFNT_Header(Entry->Face, &H) == 0 && H.charset == AnsiCharset &&
                  H.vertical_resolution == RasterResolution && !H.italic &&
                  Entry->Face->num_fixed_sizes == 1 && Entry->Face->num_charmaps > 0 &&
                  FT_Set_Charmap(Entry->Face, Entry->Face->charmaps[0]) == 0;
        if (!Ok && Entry->Face) {
            FT_Done_Face(Entry->Face);
            Entry->Face = nullptr;
        }
        TFaceEntry* Result = Entry->Face ? Entry.get() : nullptr;
        FFaces.emplace(std::move(Key), std::move(Entry));
        return Result;
    }

    FT_Library FLibrary = nullptr;
    FcConfig* FConfig = nullptr;
    std::unordered_map<std::string, std::unique_ptr<TFaceEntry>> FFaces;
    std::unordered_map<std::string, TResolved> FResolved;
    using TInstances = std::unordered_map<TInstanceKey, std::unique_ptr<TFontInstance>,
                                          TInstanceHash, TInstanceEqual>;
    TInstances FInstances;
    TInstances::value_type* FLast = nullptr; // the instance asked for last
};

// Made on first use and released when the runtime's statics go, which is after those of the
// programs and packages that use it. Text asked for later still works on a new engine.
TEngine* GEngine = nullptr;
struct TEngineRelease {
    ~TEngineRelease() {
        delete GEngine;
        GEngine = nullptr;
    }
} GEngineRelease;

TEngine& Engine() {
    if (!GEngine)
        GEngine = new TEngine;
    return *GEngine;
}

constexpr int LargestHeight = 2048;

int RoundToInt(double V) {
    return int(std::lround(V));
}

} // namespace

const std::string& TFontInstance::File() const {
    static const std::string None;
    return FFace ? FFace->File : None;
}

TFontInstance::TFontInstance(TFaceEntry* Face, TFallbackChain* Chain, int Height, bool Mono,
                             bool SyntheticBold, bool SyntheticItalic)
    : FFace(Face), FChain(Chain), FMono(Mono), FSyntheticBold(SyntheticBold),
      FSyntheticItalic(SyntheticItalic) {
    FLatin1.fill(-1);
    ComputeMetrics(Height);
}

TFontInstance::TFontInstance(const TStrike& Strike, TFallbackChain* Chain, bool Bold)
    : FFace(Strike.Face), FChain(Chain), FMono(false), FSyntheticBold(false),
      FSyntheticItalic(false), FRasterBold(Bold) {
    FLatin1.fill(-1);
    TTextMetric& M = FMetric;
    M.Height = Strike.CellHeight;
    M.Ascent = Strike.Ascent;
    M.Descent = Strike.CellHeight - Strike.Ascent;
    M.InternalLeading = Strike.InternalLeading;
    // A bold made from the upright face is a pixel wider in every glyph.
    M.AveCharWidth = Strike.AveCharWidth + (Bold ? 1 : 0);
    M.MaxCharWidth = std::max(M.AveCharWidth, Strike.MaxCharWidth + (Bold ? 1 : 0));
    FEm = std::max(1, Strike.CellHeight - Strike.InternalLeading);
    if (FT_New_Size(FFace->Face, &FSize) == 0) {
        FT_Activate_Size(FSize);
        if (FT_Select_Size(FFace->Face, 0) != 0) {
            FT_Done_Size(FSize);
            FSize = nullptr;
        }
    }
    if (FSize)
        FOwn = TSized{FFace, FSize, false, false};
    // Lines one pixel thick, the underline on the row below the baseline where the cell has one.
    FUnderline.Thickness = 1;
    FUnderline.Top = std::min(1, std::max(0, M.Descent - 1));
    FStrikeOut.Thickness = 1;
    FStrikeOut.Top = -((M.Ascent - M.InternalLeading) / 2 + 1);
}

TFontInstance::~TFontInstance() {
    for (TSized& S : FFallbacks)
        FT_Done_Size(S.Size);
    if (FSize)
        FT_Done_Size(FSize);
}

void TFontInstance::ComputeMetrics(int Height) {
    if (Height == 0)
        Height = DefaultHeight;
    Height = std::clamp(Height, -LargestHeight, LargestHeight);

    double UnitsPerEm = 2048, WinAscent = 0, WinDescent = 0;
    double AvgWidth = 0, MaxAdvance = 0;
    double UnderlinePos = 0, UnderlineSize = 0, StrikePos = 0, StrikeSize = 0;
    if (FFace) {
        FT_Face F = FFace->Face;
        if (F->units_per_EM > 0)
            UnitsPerEm = F->units_per_EM;
        auto* Os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(F, FT_SFNT_OS2));
        if (Os2 && Os2->version == 0xFFFF)
            Os2 = nullptr;
        if (Os2) {
            AvgWidth = Os2->xAvgCharWidth;
            StrikePos = Os2->yStrikeoutPosition;
            StrikeSize = Os2->yStrikeoutSize;
        }
        if (Os2 && Os2->usWinAscent + Os2->usWinDescent > 0) {
            WinAscent = Os2->usWinAscent;
            WinDescent = Os2->usWinDescent;
        } else if (F->ascender - F->descender > 0) {
            WinAscent = F->ascender;
            WinDescent = -F->descender;
        }
        MaxAdvance = F->max_advance_width;
        UnderlinePos = F->underline_position;
        UnderlineSize = F->underline_thickness;
    }
    if (WinAscent + WinDescent <= 0) {
        WinAscent = UnitsPerEm * 0.8;
        WinDescent = UnitsPerEm * 0.2;
    }

    double Scale; // pixels per font unit
    TTextMetric& M = FMetric;
    if (Height < 0) {
        Scale = -Height / UnitsPerEm;
        M.Ascent = RoundToInt(WinAscent * Scale);
        M.Descent = RoundToInt(WinDescent * Scale);
        M.Height = M.Ascent + M.Descent;
    } else {
        Scale = Height / (WinAscent + WinDescent);
        M.Height = Height;
        M.Ascent = std::min(Height, RoundToInt(WinAscent * Scale));
        M.Descent = Height - M.Ascent;
    }
    FEm = std::max(UnitsPerEm * Scale, 1.0 / 64);
    M.InternalLeading = std::max(0, M.Height - RoundToInt(FEm));

    if (FFace && FT_New_Size(FFace->Face, &FSize) == 0) {
        FT_Activate_Size(FSize);
        auto CharSize = FT_F26Dot6(std::max(1L, std::lround(FEm * 64)));
        if (FT_Set_Char_Size(FFace->Face, 0, CharSize, 72, 72) != 0) {
            FT_Done_Size(FSize);
            FSize = nullptr;
        }
    }
    if (FSize)
        FOwn = TSized{FFace, FSize, FSyntheticBold, FSyntheticItalic};

    int Embolden = FSyntheticBold ? 1 : 0;
    M.AveCharWidth = AvgWidth > 0 ? RoundToInt(AvgWidth * Scale) + Embolden : Glyph('x').Advance;
    M.MaxCharWidth = std::max(M.AveCharWidth, RoundToInt(MaxAdvance * Scale) + Embolden);

    // Lines stay inside the cell where it has room for them.
    FUnderline.Thickness = std::max(1, RoundToInt(UnderlineSize * Scale));
    if (UnderlineSize <= 0)
        FUnderline.Thickness = std::max(1, RoundToInt(FEm / 14));
    FUnderline.Top = RoundToInt(-UnderlinePos * Scale - FUnderline.Thickness / 2.0);
    FUnderline.Top = std::max(0, std::min(FUnderline.Top, M.Descent - FUnderline.Thickness));

    if (StrikeSize > 0) {
        FStrikeOut.Thickness = std::max(1, RoundToInt(StrikeSize * Scale));
        FStrikeOut.Top = -RoundToInt(StrikePos * Scale);
    } else {
        FStrikeOut.Thickness = FUnderline.Thickness;
        FStrikeOut.Top = -RoundToInt(FEm * 0.26) - FStrikeOut.Thickness / 2;
    }
}

const TFontInstance::TSized* TFontInstance::SizedFallback(TFaceEntry* Face) {
    for (const TSized& S : FFallbacks)
        if (S.Face == Face)
            return &S;
    return nullptr;
}

TFontInstance::TPick TFontInstance::Pick(char32_t CodePoint) {
    if (!FOwn.Face)
        return {};
    FT_UInt Index = 0;
    if (!FOwn.Face->Ansi)
        Index = FT_Get_Char_Index(FOwn.Face->Face, FT_ULong(CodePoint));
    else if (unsigned char Code = AnsiCode(CodePoint))
        Index = FT_Get_Char_Index(FOwn.Face->Face, Code);
    if (Index != 0 || !FChain || IsControl(CodePoint))
        return {&FOwn, Index};
    const TFallbackChain::TLink* Link = Engine().Fallback(*FChain, CodePoint);
    if (!Link)
        return {&FOwn, 0};
    const TSized* Sized = SizedFallback(Link->Face);
    if (!Sized) {
        // The stand-in at this instance's em, so its letters match the font's in size.
        FT_Size Size = nullptr;
        if (FT_New_Size(Link->Face->Face, &Size) != 0)
            return {&FOwn, 0};
        FT_Activate_Size(Size);
        auto CharSize = FT_F26Dot6(std::max(1L, std::lround(FEm * 64)));
        if (FT_Set_Char_Size(Link->Face->Face, 0, CharSize, 72, 72) != 0) {
            FT_Done_Size(Size);
            return {&FOwn, 0};
        }
        FFallbacks.push_back(TSized{Link->Face, Size, Link->SyntheticBold, Link->SyntheticItalic});
        Sized = &FFallbacks.back();
    }
    return {Sized, FT_Get_Char_Index(Sized->Face->Face, FT_ULong(CodePoint))};
}

TFontInstance::TGlyphSource TFontInstance::Source(char32_t CodePoint) {
    TPick P = Pick(CodePoint);
    if (!P.Sized)
        return {};
    return {P.Sized->Face->File, P.Index};
}

namespace {

// The platform's bold of a raster glyph: each row ORed with itself a pixel to the right.
void Embolden(std::vector<std::uint8_t>& Pool, TGlyph& G) {
    if (G.Width <= 0 || G.Rows <= 0)
        return;
    const int Wider = G.Width + 1;
    std::vector<std::uint8_t> Rows(std::size_t(Wider) * std::size_t(G.Rows), 0);
    const std::uint8_t* In = Pool.data() + G.Offset;
    for (int R = 0; R < G.Rows; ++R) {
        const std::uint8_t* From = In + std::size_t(R) * std::size_t(G.Width);
        std::uint8_t* To = Rows.data() + std::size_t(R) * std::size_t(Wider);
        for (int X = 0; X < Wider; ++X)
            To[X] = std::max(X < G.Width ? From[X] : 0, X > 0 ? From[X - 1] : 0);
    }
    Pool.resize(G.Offset);
    Pool.insert(Pool.end(), Rows.begin(), Rows.end());
    G.Width = Wider;
}

} // namespace

std::uint32_t TFontInstance::Rasterise(char32_t CodePoint) {
    TGlyph G;
    G.Offset = std::uint32_t(FPool.size());
    TPick P = Pick(CodePoint);
    if (!P.Sized) {
        G.Advance = std::max(1, RoundToInt(FEm / 2));
    } else {
        FT_Face F = P.Sized->Face->Face;
        FT_Activate_Size(P.Sized->Size);
        FT_Set_Transform(F, nullptr, nullptr);
        FT_Int32 LoadFlags = FMono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
        // An outline face's own bitmaps (Tahoma has them at small sizes) are two-level: they
        // draw only where no antialiasing is asked for.
        if (!FMono && FT_IS_SCALABLE(F))
            LoadFlags |= FT_LOAD_NO_BITMAP;
        if (FT_Load_Glyph(F, P.Index, LoadFlags) == 0) {
            FT_GlyphSlot Slot = F->glyph;
            if (Slot->format == FT_GLYPH_FORMAT_OUTLINE) {
                if (P.Sized->SyntheticItalic)
                    FT_GlyphSlot_Oblique(Slot);
                if (P.Sized->SyntheticBold)
                    FT_GlyphSlot_Embolden(Slot);
            }
            G.Advance = int((Slot->advance.x + 32) >> 6);
            bool Rendered =
                Slot->format == FT_GLYPH_FORMAT_BITMAP ||
                FT_Render_Glyph(Slot, FMono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0;
            const FT_Bitmap& B = Slot->bitmap;
            constexpr unsigned LargestBitmap = 1u << 24;
            if (Rendered && B.buffer && B.width > 0 && B.rows > 0 &&
                std::uint64_t(B.width) * B.rows <= LargestBitmap) {
                G.Left = Slot->bitmap_left;
                G.Top = Slot->bitmap_top;
                G.Width = int(B.width);
                G.Rows = int(B.rows);
                FPool.resize(FPool.size() + std::size_t(G.Width) * std::size_t(G.Rows));
                std::uint8_t* Out = FPool.data() + G.Offset;
                unsigned Pitch = unsigned(std::abs(B.pitch));
                for (int R = 0; R < G.Rows; ++R) {
                    int SourceRow = B.pitch >= 0 ? R : G.Rows - 1 - R;
                    const std::uint8_t* In = B.buffer + std::size_t(SourceRow) * Pitch;
                    std::uint8_t* Row = Out + std::size_t(R) * std::size_t(G.Width);
                    switch (B.pixel_mode) {
                    case FT_PIXEL_MODE_GRAY:
                        if (B.num_grays == 256) {
                            std::memcpy(Row, In, std::size_t(G.Width));
                        } else {
                            for (int X = 0; X < G.Width; ++X)
                                Row[X] = std::uint8_t(In[X] * 255u / (B.num_grays - 1u));
                        }
                        break;
                    case FT_PIXEL_MODE_MONO:
                        for (int X = 0; X < G.Width; ++X)
                            Row[X] = (In[X >> 3] & (0x80u >> (X & 7))) ? 255 : 0;
                        break;
                    case FT_PIXEL_MODE_BGRA:
                        for (int X = 0; X < G.Width; ++X)
                            Row[X] = In[X * 4 + 3];
                        break;
                    default:
                        std::memset(Row, 0, std::size_t(G.Width));
                        break;
                    }
                }
            }
        }
    }
    if (FRasterBold && P.Sized == &FOwn) {
        Embolden(FPool, G);
        ++G.Advance;
    }
    auto Slot = std::uint32_t(FGlyphs.size());
    FGlyphs.push_back(G);
    if (CodePoint < FLatin1.size())
        FLatin1[CodePoint] = std::int32_t(Slot);
    else
        FOther.emplace(CodePoint, Slot);
    return Slot;
}

TFontInstance& FontInstance(const TFont& Font) {
    return Engine().Instance(Font);
}

const std::string& ResolveFile(const TFont& Font) {
    const TResolved& R = Engine().Resolve(Font.Name(), FlagsOf(Font));
    if (const TStrike* S = R.StrikeFor(Font.Height() ? Font.Height() : DefaultHeight))
        return S->Face->File;
    return R.Face ? R.Face->File : R.File;
}

TFallbackCounts FallbackCounts() {
    return Counts;
}

} // namespace Rtl::Detail
