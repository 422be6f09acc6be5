#include <mirage/graphics/ScanConvert.h>

#include <algorithm>
#include <cmath>

namespace Rtl {

using i64 = std::int64_t;
using i128 = __int128;

// ---------------------------------------------------------------------------------------------
// One-pixel lines

TLineWalk::TLineWalk(TPoint64 P0, TPoint64 P1) : FStart(P0) {
    const i64 DX = P1.X - P0.X, DY = P1.Y - P0.Y;
    const i64 AX = DX < 0 ? -DX : DX, AY = DY < 0 ? -DY : DY;
    // Octants counted from +X towards +Y (down): 1 and 2 down-right, 3 and 4 down-left, 5 and 6
    // up-left, 7 and 8 up-right. Octants 3, 5, 6 and 8 take the later pixel at a tie.
    int Octant = 0;
    if (DY > 0)
        Octant = DX > 0 ? (DX > DY ? 1 : 2) : (-DX > DY ? 4 : 3);
    else
        Octant = DX < 0 ? (-DX > -DY ? 5 : 6) : (DX > -DY ? 8 : 7);
    FXMajor = Octant == 1 || Octant == 4 || Octant == 5 || Octant == 8;
    FBias = (Octant == 3 || Octant == 5 || Octant == 6 || Octant == 8) ? 1 : 0;
    FSteps = FXMajor ? AX : AY;
    FMinor = FXMajor ? AY : AX;
    FMajorSign = (FXMajor ? DX : DY) < 0 ? -1 : 1;
    FMinorSign = (FXMajor ? DY : DX) < 0 ? -1 : 1;
}

TPoint64 TLineWalk::At(i64 I) const {
    i64 Minor = 0;
    if (FSteps > 0) {
        // Nearest pixel to the exact position I * Minor / Steps; at an exact half the bias
        // decides (0: the nearer to the start, 1: the farther).
        const i128 Num = i128(2) * I * FMinor + FSteps - 1 + FBias;
        Minor = i64(Num / (i128(2) * FSteps));
    }
    const i64 Ma = FMajorSign * I, Mi = FMinorSign * Minor;
    return FXMajor ? TPoint64{FStart.X + Ma, FStart.Y + Mi}
                   : TPoint64{FStart.X + Mi, FStart.Y + Ma};
}

// ---------------------------------------------------------------------------------------------
// Coverage

TCoverage::TCoverage(const TRect& Window) : FWindow(Window) {
    if (FWindow.IsEmpty())
        FWindow = {};
    FBits.assign(std::size_t(FWindow.Width()) * std::size_t(FWindow.Height()), 0);
}

void TCoverage::AddSpan(i64 Y, i64 X0, i64 X1) {
    if (Y < FWindow.Top || Y >= FWindow.Bottom)
        return;
    X0 = std::max<i64>(X0, FWindow.Left);
    X1 = std::min<i64>(X1, FWindow.Right);
    if (X0 >= X1)
        return;
    std::uint8_t* Row = &FBits[std::size_t(Y - FWindow.Top) * std::size_t(FWindow.Width())];
    std::fill(Row + (X0 - FWindow.Left), Row + (X1 - FWindow.Left), std::uint8_t(1));
}

void TCoverage::AddRect(i64 L, i64 T, i64 R, i64 B) {
    T = std::max<i64>(T, FWindow.Top);
    B = std::min<i64>(B, FWindow.Bottom);
    for (i64 Y = T; Y < B; ++Y)
        AddSpan(Y, L, R);
}

namespace {

// The smallest integer >= N / D, for D > 0.
i64 CeilDiv(i128 N, i128 D) {
    i128 Q = N / D;
    if (N % D != 0 && N > 0)
        ++Q;
    return i64(Q);
}

} // namespace

void TCoverage::AddPolygon(const TPoint64* P, int Count) {
    if (Count < 3 || Empty())
        return;
    i64 Top = P[0].Y, Bottom = P[0].Y;
    for (int K = 1; K < Count; ++K) {
        Top = std::min(Top, P[K].Y);
        Bottom = std::max(Bottom, P[K].Y);
    }
    Top = std::max<i64>(Top, FWindow.Top);
    Bottom = std::min<i64>(Bottom, FWindow.Bottom);
    struct TCross {
        i64 X;
        int Dir;
    };
    std::vector<TCross> Cross;
    for (i64 Y = Top; Y < Bottom; ++Y) {
        Cross.clear();
        for (int K = 0; K < Count; ++K) {
            const TPoint64& A = P[K];
            const TPoint64& B = P[(K + 1) % Count];
            if (A.Y == B.Y)
                continue;
            const bool Down = A.Y < B.Y;
            const TPoint64& U = Down ? A : B; // upper end
            const TPoint64& V = Down ? B : A;
            if (Y < U.Y || Y >= V.Y)
                continue;
            // First pixel corner at or right of the edge on this row.
            const i64 X = CeilDiv(i128(U.X) * (V.Y - U.Y) + i128(Y - U.Y) * (V.X - U.X), V.Y - U.Y);
            Cross.push_back({X, Down ? 1 : -1});
        }
        std::sort(Cross.begin(), Cross.end(),
                  [](const TCross& A, const TCross& B) { return A.X < B.X; });
        int Winding = 0;
        for (std::size_t K = 0; K + 1 < Cross.size(); ++K) {
            Winding += Cross[K].Dir;
            if (Winding != 0)
                AddSpan(Y, Cross[K].X, Cross[K + 1].X);
        }
    }
}

void TCoverage::AddShifted(const TCoverage& Shape, i64 DX, i64 DY) {
    const TRect& S = Shape.FWindow;
    for (int Y = S.Top; Y < S.Bottom; ++Y) {
        const std::uint8_t* Row = &Shape.FBits[std::size_t(Y - S.Top) * std::size_t(S.Width())];
        for (int X = 0; X < S.Width();) {
            if (!Row[X]) {
                ++X;
                continue;
            }
            int End = X + 1;
            while (End < S.Width() && Row[End])
                ++End;
            AddSpan(Y + DY, S.Left + X + DX, S.Left + End + DX);
            X = End;
        }
    }
}

void TCoverage::Remove(const TCoverage& Other) {
    for (int Y = FWindow.Top; Y < FWindow.Bottom; ++Y)
        for (int X = FWindow.Left; X < FWindow.Right; ++X)
            if (Other.Covered(X, Y))
                FBits[std::size_t(Y - FWindow.Top) * std::size_t(FWindow.Width()) +
                      std::size_t(X - FWindow.Left)] = 0;
}

bool TCoverage::Covered(int X, int Y) const {
    if (!FWindow.Contains({X, Y}))
        return false;
    return FBits[std::size_t(Y - FWindow.Top) * std::size_t(FWindow.Width()) +
                 std::size_t(X - FWindow.Left)] != 0;
}

void AddThinLine(TCoverage& Into, TPoint64 P, TPoint64 Q) {
    const TLineWalk Walk(P, Q);
    for (i64 I = 0; I < Walk.Steps(); ++I) {
        const TPoint64 Px = Walk.At(I);
        Into.AddSpan(Px.Y, Px.X, Px.X + 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Round corners
//
// Both the region and the outline trace the corner ellipse with the same integer error walk
// (the midpoint rule of an ellipse inscribed in a box of EW x EH pixels), so the outline lies on
// the region's boundary.

namespace {

struct TEllipseWalk {
    i128 ASq, BSq, DX, DY, Err;
    TEllipseWalk(i64 EW, i64 EH) {
        const i128 A = EW - 1, B = EH - 1;
        ASq = 8 * A * A;
        BSq = 8 * B * B;
        DX = 4 * B * B * (1 - A);
        DY = 4 * A * A * (1 + (B % 2));
        Err = DX + DY + A * A * (B % 2);
    }
    // One step: whether it moves across (X) and whether it moves down (Y).
    void Step(bool& MoveX, bool& MoveY) {
        const i128 E2 = 2 * Err;
        MoveX = E2 >= DX;
        MoveY = E2 <= DY;
        if (MoveX) {
            DX += BSq;
            Err += DX;
        }
        if (MoveY) {
            DY += ASq;
            Err += DY;
        }
    }
};

} // namespace

std::vector<i64> RoundCornerInsets(i64 EW, i64 EH) {
    const i64 Half = EH / 2;
    std::vector<i64> Insets(std::size_t(EH - Half), 0);
    TEllipseWalk Walk(EW, EH);
    i64 X = 0, K = 0;
    while (X <= EW / 2) {
        bool MoveX = false, MoveY = false;
        Walk.Step(MoveX, MoveY);
        if (MoveX)
            ++X;
        if (MoveY) {
            if (++K >= i64(Insets.size()))
                break;
            Insets[std::size_t(K)] = X;
        }
    }
    return Insets;
}

std::vector<TPoint64> RoundRectOutline(i64 L, i64 T, i64 R, i64 B, i64 EW, i64 EH) {
    // The upper-right quarter of the corner ellipse, from its right end up to its top.
    std::vector<TPoint64> Points;
    TEllipseWalk Walk(EW, EH);
    TPoint64 P{EW - 1, EH / 2};
    while (P.X >= EW / 2) {
        Points.push_back({R - EW + P.X, T + EH - 1 - P.Y});
        bool MoveX = false, MoveY = false;
        Walk.Step(MoveX, MoveY);
        if (MoveX)
            --P.X;
        if (MoveY)
            ++P.Y;
    }
    // Mirrored left to right (walked backwards, so the run goes on from the top), then top to
    // bottom. Where a quarter ends on the middle column or row, its mirror repeats that point;
    // the side of no length between them draws nothing.
    std::size_t Count = Points.size();
    Points.resize(2 * Count);
    for (std::size_t I = 0; I < Count; ++I)
        Points[2 * Count - 1 - I] = {L + R - 1 - Points[I].X, Points[I].Y};
    Count *= 2;
    Points.resize(2 * Count);
    for (std::size_t I = 0; I < Count; ++I)
        Points[2 * Count - 1 - I] = {Points[I].X, T + B - 1 - Points[I].Y};
    return Points;
}

// ---------------------------------------------------------------------------------------------
// Round shapes beyond tracing

TRoundShape::TRoundShape(const TBox64& B, i64 EW, i64 EH) : Box(B) {
    EW = std::min(std::max<i64>(EW, 0), B.R - B.L);
    EH = std::min(std::max<i64>(EH, 0), B.B - B.T);
    if (EW > 0 && EH > 0) {
        RX = double(EW) / 2;
        RY = double(EH) / 2;
    }
}

std::pair<i64, i64> TRoundShape::Span(i64 Y) const {
    if (Y < Box.T || Y >= Box.B)
        return {0, 0};
    if (RY == 0)
        return {Box.L, Box.R};
    const double YC = double(Y) + 0.5;
    double D = 0;
    if (YC < double(Box.T) + RY)
        D = (double(Box.T) + RY - YC) / RY;
    else if (YC > double(Box.B) - RY)
        D = (YC - (double(Box.B) - RY)) / RY;
    if (D > 1)
        return {0, 0};
    const double Inset = RX * (1 - std::sqrt(1 - D * D));
    // First pixel whose centre is at or right of the left boundary; the right side mirrors.
    i64 L = Box.L + i64(std::ceil(Inset - 0.5));
    i64 R = Box.L + Box.R - L;
    return {L, R};
}

// ---------------------------------------------------------------------------------------------
// Wide pens

namespace {

i64 RoundHalfUp(double V) {
    return i64(std::floor(V + 0.5));
}

// The band of one side, from P to Q, of a pen W wide. Horizontal and vertical sides are exact
// rectangles; a slanted one is the quadrilateral of its ends moved half the width to each side,
// rounded to pixel corners.
void AddWideSegment(TCoverage& Into, TPoint64 P, TPoint64 Q, int W) {
    const i64 DX = Q.X - P.X, DY = Q.Y - P.Y;
    if (DX == 0 && DY == 0)
        return;
    if (DY == 0) {
        const i64 Top = P.Y - W / 2;
        Into.AddRect(std::min(P.X, Q.X), Top, std::max(P.X, Q.X), Top + W);
        return;
    }
    if (DX == 0) {
        const i64 Left = P.X - W / 2;
        Into.AddRect(Left, std::min(P.Y, Q.Y), Left + W, std::max(P.Y, Q.Y));
        return;
    }
    const double Len = std::hypot(double(DX), double(DY));
    const double WX = W * std::fabs(double(DY)) / Len, WY = W * std::fabs(double(DX)) / Len;
    TPoint64 Narrow{RoundHalfUp(WX / 2), RoundHalfUp(WY / 2)};
    TPoint64 Wide{RoundHalfUp((WX + 1) / 2), RoundHalfUp((WY + 1) / 2)};
    if (DX < 0) {
        Wide.Y = -Wide.Y;
        Narrow.Y = -Narrow.Y;
    }
    if (DY < 0) {
        std::swap(Narrow, Wide);
        Narrow.X = -Narrow.X;
        Wide.X = -Wide.X;
    }
    const TPoint64 Corners[4] = {{P.X - Narrow.X, P.Y + Narrow.Y},
                                 {P.X + Wide.X, P.Y - Wide.Y},
                                 {Q.X + Wide.X, Q.Y - Wide.Y},
                                 {Q.X - Narrow.X, Q.Y + Narrow.Y}};
    Into.AddPolygon(Corners, 4);
}

} // namespace

void AddWidePolyline(TCoverage& Into, const TPoint64* Points, int Count, bool Closed, int W) {
    if (Count < 1 || Into.Empty())
        return;
    // Sides of no length at either end add nothing.
    while (Count > 2 && Points[0] == Points[1]) {
        ++Points;
        --Count;
    }
    while (Count > 2 && Points[Count - 1] == Points[Count - 2])
        --Count;
    // The pen's dot: an ellipse of W x W pixels whose centre pixel is (0, 0).
    const i64 Lo = -(W / 2);
    TCoverage Dot(Rect(int(Lo), int(Lo), int(Lo + W), int(Lo + W)));
    RoundRectRegion(Lo, Lo, Lo + W, Lo + W, W, W, Lo, Lo + W,
                    [&Dot](i64 Y, i64 X0, i64 X1) { Dot.AddSpan(Y, X0, X1); });
    const TRect& Win = Into.Window();
    for (int K = 0; K < Count; ++K) {
        const TPoint64& P = Points[K];
        if (P.X + Lo + W > Win.Left && P.X + Lo < Win.Right && P.Y + Lo + W > Win.Top &&
            P.Y + Lo < Win.Bottom)
            Into.AddShifted(Dot, P.X, P.Y);
        if (K + 1 < Count || (Closed && Count > 2)) {
            const TPoint64& Q = Points[(K + 1) % Count];
            // Only sides whose band can reach the window.
            if (std::max(P.X, Q.X) + W > Win.Left && std::min(P.X, Q.X) - W < Win.Right &&
                std::max(P.Y, Q.Y) + W > Win.Top && std::min(P.Y, Q.Y) - W < Win.Bottom)
                AddWideSegment(Into, P, Q, W);
        }
    }
}

} // namespace Rtl
