#include "Pictures.h"

#include <mirage/packages/ResFormat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>

namespace Rescomp {

namespace {

// The colour table: the sixteen colours of the classic desktop, a 6 x 6 x 6 colour cube, and 24
// greys.
struct TRgb {
    std::uint8_t R, G, B;
};

std::array<TRgb, 256> ColorTable() {
    std::array<TRgb, 256> T{};
    const TRgb Sixteen[16] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                              {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                              {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                              {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (int I = 0; I < 16; ++I)
        T[I] = Sixteen[I];
    for (int R = 0; R < 6; ++R)
        for (int G = 0; G < 6; ++G)
            for (int B = 0; B < 6; ++B)
                T[16 + 36 * R + 6 * G + B] = {std::uint8_t(51 * R), std::uint8_t(51 * G),
                                              std::uint8_t(51 * B)};
    for (int I = 0; I < 24; ++I)
        T[232 + I] = {std::uint8_t(8 + 10 * I), std::uint8_t(8 + 10 * I), std::uint8_t(8 + 10 * I)};
    return T;
}

// Colour indices.
constexpr std::uint8_t Black = 0, Green = 2, Navy = 4, Silver = 7, Gray = 8, Red = 9, Yellow = 11,
                       White = 15;
constexpr std::uint8_t Cube(int R, int G, int B) {
    return std::uint8_t(16 + 36 * R + 6 * G + B);
}
constexpr std::uint8_t Grey(int I) {
    return std::uint8_t(232 + I);
}

class TPicture {
public:
    TPicture(int W, int H, std::uint8_t Back) : FW(W), FH(H), FPixels(std::size_t(W) * H, Back) {}
    int Width() const { return FW; }
    int Height() const { return FH; }
    std::uint8_t Get(int X, int Y) const { return FPixels[std::size_t(Y) * FW + X]; }
    void Set(int X, int Y, std::uint8_t C) {
        if (X >= 0 && Y >= 0 && X < FW && Y < FH)
            FPixels[std::size_t(Y) * FW + X] = C;
    }
    void Fill(int L, int T, int R, int B, std::uint8_t C) {
        for (int Y = T; Y < B; ++Y)
            for (int X = L; X < R; ++X)
                Set(X, Y, C);
    }
    // A line of Thick x Thick dots.
    void Line(int X0, int Y0, int X1, int Y1, std::uint8_t C, int Thick = 1) {
        int Dx = std::abs(X1 - X0), Dy = -std::abs(Y1 - Y0);
        int Sx = X0 < X1 ? 1 : -1, Sy = Y0 < Y1 ? 1 : -1, Err = Dx + Dy;
        for (;;) {
            Fill(X0, Y0, X0 + Thick, Y0 + Thick, C);
            if (X0 == X1 && Y0 == Y1)
                break;
            int E2 = 2 * Err;
            if (E2 >= Dy) {
                Err += Dy;
                X0 += Sx;
            }
            if (E2 <= Dx) {
                Err += Dx;
                Y0 += Sy;
            }
        }
    }
    // A raised edge: light above and left, dark below and right.
    void Raised(int L, int T, int R, int B, std::uint8_t Light, std::uint8_t Dark) {
        Fill(L, T, R, T + 1, Light);
        Fill(L, T, L + 1, B, Light);
        Fill(L, B - 1, R, B, Dark);
        Fill(R - 1, T, R, B, Dark);
    }
    // A disc of radius R around (Cx, Cy), filled with Inside and ringed with Ring.
    void Disc(int Cx, int Cy, int R, std::uint8_t Inside, std::uint8_t Ring) {
        auto In = [&](int X, int Y) {
            return (X - Cx) * (X - Cx) + (Y - Cy) * (Y - Cy) <= R * R + R;
        };
        for (int Y = Cy - R; Y <= Cy + R; ++Y)
            for (int X = Cx - R; X <= Cx + R; ++X)
                if (In(X, Y))
                    Set(X, Y,
                        In(X - 1, Y) && In(X + 1, Y) && In(X, Y - 1) && In(X, Y + 1) ? Inside
                                                                                     : Ring);
    }
    // A filled rectangle with a one-pixel frame.
    void Box(int L, int T, int R, int B, std::uint8_t Inside, std::uint8_t Frame) {
        Fill(L, T, R, B, Frame);
        Fill(L + 1, T + 1, R - 1, B - 1, Inside);
    }
    // Replaces colours in a rectangle, as an overlay tints what lies beneath it.
    template <class Map> void Tint(int L, int T, int R, int B, Map M) {
        for (int Y = std::max(0, T); Y < std::min(FH, B); ++Y)
            for (int X = std::max(0, L); X < std::min(FW, R); ++X)
                Set(X, Y, M(Get(X, Y)));
    }
    // Text in a 3 x 5 pixel font of the few letters the pictures need.
    void Text(int X, int Y, const std::string& S, std::uint8_t C) {
        for (char Ch : S) {
            const char* Rows = Glyph(Ch);
            for (int R = 0; R < 5; ++R)
                for (int K = 0; K < 3; ++K)
                    if (Rows[R * 3 + K] == '#')
                        Set(X + K, Y + R, C);
            X += 4;
        }
    }

private:
    static const char* Glyph(char Ch) {
        switch (Ch) {
        case 'O':
            return ".#."
                   "#.#"
                   "#.#"
                   "#.#"
                   ".#.";
        case 'K':
            return "#.#"
                   "##."
                   "#.."
                   "##."
                   "#.#";
        default:
            return "..."
                   "..."
                   "..."
                   "..."
                   "...";
        }
    }
    int FW, FH;
    std::vector<std::uint8_t> FPixels;
};

// A large black "A" across the picture, its apex at Top, its feet a fifth above the bottom.
void DrawLetterA(TPicture& P, int Top) {
    const int W = P.Width(), H = P.Height();
    const int Cx = W / 2, Foot = H - H / 5, Half = W / 4;
    P.Line(Cx - 1, Top, Cx - Half, Foot, Black, 2);
    P.Line(Cx, Top, Cx + Half - 1, Foot, Black, 2);
    const int Bar = Top + (Foot - Top) * 3 / 5;
    P.Fill(Cx - Half / 2, Bar, Cx + Half / 2 + 1, Bar + 2, Black);
}

// The label: a checkered picture, a tinted band across it (the overlay) and a large "A" on top.
TPicture DrawLabel(int W, int H) {
    TPicture P(W, H, Silver);
    const int L = W / 10, T = H / 8, R = W - W / 10, B = H - H / 8;
    for (int Y = T; Y < B; ++Y)
        for (int X = L; X < R; ++X)
            P.Set(X, Y, (((X - L) / 4 + (Y - T) / 4) % 2) ? White : Grey(15));
    const int BandT = H * 5 / 16, BandB = H * 11 / 16;
    P.Tint(L, BandT, R, BandB,
           [](std::uint8_t C) { return C == White ? Cube(3, 4, 5) : Cube(2, 3, 4); });
    DrawLetterA(P, H / 5);
    return P;
}

// The self-drawn button: a raised button whose caption sits in a tinted bar.
TPicture DrawButton(int W, int H) {
    TPicture P(W, H, Silver);
    const int L = 1, T = 3, R = W - 1, B = H - 3;
    P.Fill(L, T, R, B, Silver);
    P.Raised(L, T, R, B, White, Black);
    P.Raised(L + 1, T + 1, R - 1, B - 1, Grey(20), Gray);
    const int BarT = (T + B) / 2 - 4, BarB = (T + B) / 2 + 4;
    P.Fill(L + 2, BarT, R - 2, BarB, Cube(5, 5, 2));
    P.Text((W - 7) / 2, BarT + 2, "OK", Navy);
    return P;
}

// The speed button: a flat face tinted by its overlay colour, a thin frame and a small glyph.
TPicture DrawSpeedButton(int W, int H) {
    TPicture P(W, H, Silver);
    const int L = 2, T = 2, R = W - 2, B = H - 2;
    P.Fill(L, T, R, B, Cube(3, 4, 5));
    P.Raised(L, T, R, B, White, Gray);
    const int Gx = L + (R - L) / 2 - 3, Gy = T + (B - T) / 2 - 4;
    for (int I = 0; I < 5; ++I) // a green arrow pointing right
        P.Fill(Gx + I, Gy + I, Gx + I + 1, Gy + 9 - I, Green);
    P.Fill(Gx - 4, Gy + 3, Gx, Gy + 6, Green);
    return P;
}

// The runtime's own controls. Each keeps the bottom-left pixel in the background colour, which
// the palette takes as transparent.

// The label: a large "A".
TPicture DrawCaption(int W, int H) {
    TPicture P(W, H, Silver);
    DrawLetterA(P, H / 6);
    return P;
}

// The panel: a raised rectangle with a double bevel.
TPicture DrawPanel(int W, int H) {
    TPicture P(W, H, Silver);
    const int L = 2, T = H / 5, R = W - 2, B = H - H / 5;
    P.Raised(L, T, R, B, White, Black);
    P.Raised(L + 1, T + 1, R - 1, B - 1, Grey(20), Gray);
    return P;
}

// The shape: a square with a circle over its top right corner.
TPicture DrawShape(int W, int H) {
    TPicture P(W, H, Silver);
    P.Box(2, H * 3 / 8, W * 5 / 8, H - 3, Cube(5, 4, 0), Black);
    const int R = W / 4;
    P.Disc(W - 3 - R, 3 + R, R, Cube(0, 3, 5), Black);
    return P;
}

// The image: a framed landscape, a sun over green hills under a blue sky.
TPicture DrawImage(int W, int H) {
    TPicture P(W, H, Silver);
    const int L = 2, T = 3, R = W - 2, B = H - 4;
    P.Box(L, T, R, B, Cube(3, 4, 5), Black);
    P.Disc(R - 6, T + 5, 2, Yellow, Yellow);
    for (int X = L + 1; X < R - 1; ++X) {
        // Two hills: the heights of two tents, the higher one wins.
        const int A = (B - T) / 2 - std::abs(X - (L + (R - L) / 3)) * 2 / 3;
        const int C = (B - T) / 3 - std::abs(X - (R - (R - L) / 4)) / 2;
        const int Height = std::max({A, C, 2});
        P.Fill(X, B - 1 - Height, X + 1, B - 1, A >= C ? Cube(0, 3, 0) : Cube(1, 4, 1));
    }
    return P;
}

// The speed button: a raised button with a small yellow folder for its glyph.
TPicture DrawGlyphButton(int W, int H) {
    TPicture P(W, H, Silver);
    const int L = 1, T = 1, R = W - 1, B = H - 1;
    P.Raised(L, T, R, B, White, Black);
    P.Raised(L + 1, T + 1, R - 1, B - 1, Grey(20), Gray);
    const int Gl = W / 2 - 6, Gt = H / 2 - 4;
    P.Box(Gl, Gt, Gl + 5, Gt + 3, Yellow, Black);       // the tab
    P.Box(Gl, Gt + 2, Gl + 12, Gt + 10, Yellow, Black); // the folder
    P.Fill(Gl + 1, Gt + 2, Gl + 4, Gt + 3, Yellow);     // the tab opens into it
    return P;
}

TPicture DrawPlain(int W, int H) {
    TPicture P(W, H, Silver);
    P.Raised(0, 0, W, H, White, Gray);
    return P;
}

} // namespace

const std::vector<std::string>& PictureKinds() {
    static const std::vector<std::string> Kinds = {"label",   "button",      "speedbutton",
                                                   "caption", "panel",       "shape",
                                                   "image",   "glyphbutton", "plain"};
    return Kinds;
}

TBytes DrawPicture(const std::string& Kind, int Width, int Height) {
    if (Width < 8 || Height < 8 || Width > 256 || Height > 256)
        throw std::runtime_error("a palette bitmap of 8 to 256 pixels a side is needed");
    TPicture P = Kind == "label"         ? DrawLabel(Width, Height)
                 : Kind == "button"      ? DrawButton(Width, Height)
                 : Kind == "speedbutton" ? DrawSpeedButton(Width, Height)
                 : Kind == "caption"     ? DrawCaption(Width, Height)
                 : Kind == "panel"       ? DrawPanel(Width, Height)
                 : Kind == "shape"       ? DrawShape(Width, Height)
                 : Kind == "image"       ? DrawImage(Width, Height)
                 : Kind == "glyphbutton" ? DrawGlyphButton(Width, Height)
                 : Kind == "plain"       ? DrawPlain(Width, Height)
                                         : throw std::runtime_error("no picture named " + Kind);
    const std::uint32_t Stride = (std::uint32_t(Width) + 3) & ~3u;
    TBytes B;
    PutU32(B, Rtl::ResFormat::BitmapInfoHeaderSize);
    PutU32(B, std::uint32_t(Width));
    PutU32(B, std::uint32_t(Height)); // positive: bottom-up rows
    PutU16(B, 1);                     // planes
    PutU16(B, 8);                     // bits per pixel
    PutU32(B, Rtl::ResFormat::BI_RGB);
    PutU32(B, Stride * std::uint32_t(Height));
    PutU32(B, 0); // pixels per metre
    PutU32(B, 0);
    PutU32(B, 256); // colours used: the full table
    PutU32(B, 0);   // colours important: all
    for (const TRgb& C : ColorTable()) {
        PutU8(B, C.B);
        PutU8(B, C.G);
        PutU8(B, C.R);
        PutU8(B, 0);
    }
    for (int Y = Height - 1; Y >= 0; --Y) {
        for (int X = 0; X < Width; ++X)
            PutU8(B, P.Get(X, Y));
        for (std::uint32_t X = std::uint32_t(Width); X < Stride; ++X)
            PutU8(B, 0);
    }
    return B;
}

} // namespace Rescomp
