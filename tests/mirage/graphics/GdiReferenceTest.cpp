// The canvas and DrawEdge against pixel grids measured on another implementation of the
// platform's drawing calls (tests/data/gdi, described in its README.md). Every case is run on our
// canvas, rendered to the same letters and compared letter for letter.

#include "TestSupport.h"
#include <mirage/base/FileIO.h>
#include <mirage/graphics/Canvas.h>
#include <mirage/graphics/Colors.h>
#include <mirage/graphics/DeviceContext.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Rtl;

namespace {

using MirageTest::Picture;

// Untouched pixels keep an X byte that no drawing call writes.
constexpr std::uint32_t Untouched = 0x7F123456;

// LoadCases checks the number of rows against Height but not their lengths against Width. A row of
// the wrong length shows up later as a difference between pictures.
struct TReferenceCase {
    std::string Key;
    int Width = 0, Height = 0;
    std::vector<std::string> Rows;
};

// Empty parts in the middle are kept, but a separator at the very end adds none: "a||b" gives
// three parts and "a/b/" gives two. An empty text gives no parts at all, which callers must allow
// for before they index the result.
std::vector<std::string> Split(const std::string& Text, char Sep) {
    std::vector<std::string> Parts;
    std::string Part;
    std::istringstream In(Text);
    while (std::getline(In, Part, Sep))
        Parts.push_back(Part);
    return Parts;
}

// An empty text gives an empty list. A part that does not start with a number makes std::stoi
// throw, which fails the running test instead of passing a wrong coordinate on.
std::vector<int> Numbers(const std::string& Text) {
    std::vector<int> Values;
    for (const std::string& P : Split(Text, ','))
        Values.push_back(std::stoi(P));
    return Values;
}

// KEY|WxH|ROW/ROW/...
std::vector<TReferenceCase> LoadCases(const std::string& Name) {
    // The read is bounded at 16 MiB.
    const std::string Text =
        ReadTextFileBounded(MirageTest::SourcePath("tests/data/gdi/" + Name), 16u << 20);
    std::vector<TReferenceCase> Cases;
    for (const std::string& Line : Split(Text, '\n')) {
        if (Line.empty())
            continue;
        const std::vector<std::string> Fields = Split(Line, '|');
        // A bad line is reported as a failure and skipped, so the remaining cases still run.
        if (Fields.size() != 3) {
            ADD_FAILURE() << Name << ": malformed line: " << Line;
            continue;
        }
        TReferenceCase C;
        C.Key = Fields[0];
        // For "12x8" X is 2, so the width is read from "12" and the height from "8".
        const std::size_t X = Fields[1].find('x');
        C.Width = std::stoi(Fields[1].substr(0, X));
        C.Height = std::stoi(Fields[1].substr(X + 1));
        C.Rows = Split(Fields[2], '/');
        // The surface is later sized from Width and Height, so a line whose rows disagree with its
        // own height is rejected here rather than blamed on the drawing code.
        if (int(C.Rows.size()) != C.Height) {
            ADD_FAILURE() << Name << ": row count of " << C.Key;
            continue;
        }
        Cases.push_back(std::move(C));
    }
    return Cases;
}

// The value after "Name=" among the key's words ("" when there is none).
std::string Field(const std::vector<std::string>& Words, const std::string& Name) {
    for (const std::string& W : Words)
        if (W.rfind(Name + "=", 0) == 0)
            return W.substr(Name.size() + 1);
    return {};
}

// Surface points into Bits, so the object has to outlive any canvas attached to it. It should not
// be copied, since the copy's Surface would still point at the first object's buffer.
struct TPixels {
    std::vector<std::uint32_t> Bits;
    TSurface Surface;
    TPixels(int W, int H) : Bits(std::size_t(W) * std::size_t(H), Untouched) {
        Surface = {Bits.data(), W, H, W};
    }
};

std::string SideBySide(const std::vector<std::string>& Want, const std::vector<std::string>& Got) {
    std::string Out = "want | got\n";
    // Runs to the longer of the two pictures and shows an absent row as empty text, so a
    // difference in row count is visible too. Rows that differ end in "<".
    for (std::size_t Y = 0; Y < Want.size() || Y < Got.size(); ++Y) {
        const std::string W = Y < Want.size() ? Want[Y] : "";
        const std::string G = Y < Got.size() ? Got[Y] : "";
        Out += W + " | " + G + (W == G ? "\n" : "   <\n");
    }
    return Out;
}

constexpr TColor PenColor = RGB(0x20, 0x40, 0x60);
constexpr TColor BrushColor = RGB(0x90, 0xA0, 0xB0);
constexpr TColor BackColor = RGB(0x33, 0x66, 0x99);

// The width is the number after the style name: "solid3" is read from position 5 and
// "insideframe4" from position 11. A "-" leaves the pen's style as it was, for calls where the pen
// does not matter. A key with no pen field arrives as an empty name and is reported as unknown,
// unlike an empty brush name, which means solid.
void SelectPen(TPen& Pen, const std::string& Name) {
    Pen.SetColor(PenColor);
    Pen.SetWidth(1);
    if (Name == "null") {
        Pen.SetStyle(TPenStyle::psClear);
    } else if (Name == "dot1") {
        Pen.SetStyle(TPenStyle::psDot);
    } else if (Name == "dash1") {
        Pen.SetStyle(TPenStyle::psDash);
    } else if (Name.rfind("insideframe", 0) == 0) {
        Pen.SetStyle(TPenStyle::psInsideFrame);
        Pen.SetWidth(std::stoi(Name.substr(11)));
    } else if (Name.rfind("solid", 0) == 0) {
        Pen.SetStyle(TPenStyle::psSolid);
        Pen.SetWidth(std::stoi(Name.substr(5)));
    } else if (Name != "-") {
        ADD_FAILURE() << "unknown pen " << Name;
    }
}

void SelectBrush(TCanvas& Canvas, const std::string& Name) {
    Canvas.Brush().SetColor(BrushColor);
    if (Name == "solid" || Name.empty()) {
        Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    } else if (Name == "hollow") {
        Canvas.Brush().SetStyle(TBrushStyle::bsClear);
    } else if (Name == "diagcross/transp") {
        Canvas.Brush().SetStyle(TBrushStyle::bsDiagCross);
    } else if (Name == "cross/opaque") {
        Canvas.Brush().SetStyle(TBrushStyle::bsCross);
        // The background mode and colour are set on the device context and not on the brush. With
        // OPAQUE the gaps between the hatch lines are painted in BackColor and show as 'k'.
        HDC DC = Canvas.Handle();
        SetBkMode(DC, OPAQUE);
        SetBkColor(DC, std::uint32_t(BackColor));
    } else {
        ADD_FAILURE() << "unknown brush " << Name;
    }
}

// Runs one case of shapes.txt on a fresh canvas.
std::vector<std::string> DrawShape(const TReferenceCase& Case) {
    // Pixels and canvas are new for each case, so no pen, brush or background mode carries over
    // from the case before. Px is declared first and so is destroyed after the canvas that draws
    // into it.
    TPixels Px(Case.Width, Case.Height);
    TCanvas Canvas;
    Canvas.Attach(Px.Surface);
    const std::vector<std::string> Words = Split(Case.Key, ' ');
    const std::string& Call = Words.at(0);
    SelectPen(Canvas.Pen(), Field(Words, "pen"));
    SelectBrush(Canvas, Field(Words, "brush"));
    // Polyline and LineTo take their points from other words and may leave "r" out. A rectangle
    // call without it fails at R.at, which throws, rather than reading past the end of the list.
    const std::vector<int> R =
        Field(Words, "r").empty() ? std::vector<int>{} : Numbers(Field(Words, "r"));
    if (Call == "FillRect") {
        Canvas.FillRect(Rect(R.at(0), R.at(1), R.at(2), R.at(3)));
    } else if (Call == "FrameRect") {
        Canvas.FrameRect(Rect(R.at(0), R.at(1), R.at(2), R.at(3)));
    } else if (Call == "Rectangle") {
        Canvas.Rectangle(R.at(0), R.at(1), R.at(2), R.at(3));
    } else if (Call == "Ellipse") {
        Canvas.Ellipse(R.at(0), R.at(1), R.at(2), R.at(3));
    } else if (Call == "RoundRect") {
        const std::vector<int> E = Numbers(Field(Words, "e"));
        Canvas.RoundRect(R.at(0), R.at(1), R.at(2), R.at(3), E.at(0), E.at(1));
    } else if (Call == "Polyline") {
        std::vector<TPoint> Points;
        // Points are split at semicolons and then at commas, so "1,2;8,5" gives (1, 2) and (8, 5).
        for (const std::string& P : Split(Field(Words, "pts"), ';')) {
            const std::vector<int> XY = Numbers(P);
            Points.push_back({XY.at(0), XY.at(1)});
        }
        Canvas.Polyline(Points.data(), int(Points.size()));
    } else if (Call == "LineTo") {
        // "LineTo X0,Y0->X1,Y1"
        const std::string& Ends = Words.at(1);
        // In "1,2->8,5" the arrow is at 3. The start is the text before it, and the end begins two
        // characters later, at 5.
        const std::size_t Arrow = Ends.find("->");
        const std::vector<int> From = Numbers(Ends.substr(0, Arrow));
        const std::vector<int> To = Numbers(Ends.substr(Arrow + 2));
        Canvas.MoveTo(From.at(0), From.at(1));
        Canvas.LineTo(To.at(0), To.at(1));
    } else {
        ADD_FAILURE() << "unknown call " << Call;
    }
    return Picture(Px.Surface, {{Untouched, '.'},
                                {ColorToPixel(PenColor), 'p'},
                                {ColorToPixel(BrushColor), 'b'},
                                {ColorToPixel(BackColor), 'k'}});
}

TEST(GdiReference, Shapes) {
    const std::vector<TReferenceCase> Cases = LoadCases("shapes.txt");
    // Without this check an empty data file would pass, as the loop would have nothing to compare.
    ASSERT_FALSE(Cases.empty());
    for (const TReferenceCase& Case : Cases) {
        const std::vector<std::string> Got = DrawShape(Case);
        EXPECT_EQ(Got, Case.Rows) << Case.Key << "\n" << SideBySide(Case.Rows, Got);
    }
}

// The system colours a DrawEdge may take, each with its own letter.
struct TEdgeScheme {
    std::map<std::uint32_t, char> Legend;
    // Every system colour gets its own value, not just the seven with capital letters, so a wrong
    // choice by DrawEdge shows as a different letter. Index 5, COLOR_WINDOW, becomes RGB(0x16,
    // 0x7B, 0xC5) and 'W', while the unnamed index 2 becomes 'b'. The letters are those of the
    // data file: K is the dark shadow here, and M the window frame.
    TEdgeScheme() {
        const std::map<int, char> Named = {
            {COLOR_BTNHIGHLIGHT, 'H'}, {COLOR_3DLIGHT, 'L'},    {COLOR_BTNFACE, 'F'},
            {COLOR_BTNSHADOW, 'S'},    {COLOR_3DDKSHADOW, 'K'}, {COLOR_WINDOW, 'W'},
            {COLOR_WINDOWFRAME, 'M'},
        };
        for (int I = 0; I <= COLOR_ENDCOLORS; ++I) {
            const TColor C = RGB(0x11 + I, 0x80 - I, 0xC0 + I);
            SetSysColor(I, C);
            auto It = Named.find(I);
            Legend[ColorToPixel(C)] = It != Named.end() ? It->second : char('a' + I - 1);
        }
        Legend[Untouched] = '.';
    }
    ~TEdgeScheme() { ResetSysColors(); }
};

TEST(GdiReference, DrawEdge) {
    const std::vector<TReferenceCase> Cases = LoadCases("drawedge.txt");
    ASSERT_FALSE(Cases.empty());
    TEdgeScheme Scheme;
    for (const TReferenceCase& Case : Cases) {
        // edge=E flags=0xF size=WxH ret=R rect=L,T,R,B
        const std::vector<std::string> Words = Split(Case.Key, ' ');
        const unsigned Edge = unsigned(std::stoul(Field(Words, "edge")));
        // Flags are read in base 16, where std::stoul accepts the 0x prefix, while the edge is
        // decimal.
        const unsigned Flags = unsigned(std::stoul(Field(Words, "flags"), nullptr, 16));
        const bool Ret = Field(Words, "ret") != "0";
        const std::vector<int> After = Numbers(Field(Words, "rect"));
        TPixels Px(Case.Width, Case.Height);
        TCanvas Canvas;
        Canvas.Attach(Px.Surface);
        // The rectangle is inset by two pixels, so anything drawn outside it lands on untouched
        // pixels and is seen. On a 10x8 surface it is (2, 2, 8, 6). The size comes from the line's
        // second field; the "size" word in the key is not read.
        TRect R = Rect(2, 2, Case.Width - 2, Case.Height - 2);
        const bool GotRet = DrawEdge(Canvas.Handle(), R, Edge, Flags);
        const std::vector<std::string> Got = Picture(Px.Surface, Scheme.Legend);
        EXPECT_EQ(Got, Case.Rows) << Case.Key << "\n" << SideBySide(Case.Rows, Got);
        EXPECT_EQ(GotRet, Ret) << Case.Key;
        EXPECT_EQ(R, Rect(After.at(0), After.at(1), After.at(2), After.at(3))) << Case.Key;
    }
}

} // namespace
