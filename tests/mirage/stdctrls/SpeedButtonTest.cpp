// TSpeedButton: its face and frame through the paint cycle, glyph and caption placement, the
// disabled look, mouse handling and the group protocol among speed buttons.

#include <mirage/core/Forms.h>
#include <mirage/stdctrls/Panel.h>
#include <mirage/stdctrls/SpeedButton.h>
#include <mirage/streaming/Streaming.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Rtl;

namespace {

constexpr TColor Face = 0xC0C0C0;   // clBtnFace in the classic scheme
constexpr TColor Light = 0xFFFFFF;  // clBtnHighlight
constexpr TColor Shadow = 0x808080; // clBtnShadow
constexpr TColor Back = clNavy;     // the form's background

// A glyph strip: Count images of 8 x 8, each an olive frame (the transparent colour, taken from
// the bottom-left pixel) around a 6 x 6 square of its own colour.
void SetStrip(TSpeedButton& Button, const std::vector<TColor>& Colors) {
    // The number of colours decides the strip's width, so {clRed, clBlue} gives a 16 x 8 bitmap.
    const int Count = int(Colors.size());
    TBitmap B(8 * Count, 8);
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 8 * Count; ++X) {
            // Columns and rows 1 to 6 of each cell are the square. At X = 11, for example, 11 % 8
            // = 3 is inside and 11 / 8 = 1 picks the second colour.
            bool Inner = X % 8 >= 1 && X % 8 <= 6 && Y >= 1 && Y <= 6;
            B.ScanLine(Y)[X] = ColorToPixel(Inner ? Colors[std::size_t(X / 8)] : clOlive);
        }
    // SetGlyph also derives NumGlyphs from the strip's proportions, so a test that wants another
    // count has to call SetNumGlyphs afterwards.
    Button.SetGlyph(B);
}

struct TBox {
    // The box starts inverted, beyond any coordinate on a 40-pixel button, so the first recorded
    // pixel replaces all four edges through min and max.
    int Left = 1 << 20, Top = 1 << 20, Right = -1, Bottom = -1; // inclusive
    // Testing one edge is enough: a recorded pixel has X >= 0 and so lifts Right above its
    // starting -1.
    bool Empty() const { return Right < 0; }
    friend bool operator==(const TBox&, const TBox&) = default;
};

// Google Test prints a box through this operator when a comparison fails, instead of dumping its
// bytes.
std::ostream& operator<<(std::ostream& O, const TBox& B) {
    return O << "[" << B.Left << "," << B.Top << " .. " << B.Right << "," << B.Bottom << "]";
}

// A 40 x 40 button at (10, 5) on a navy form.
struct SpeedButtonFixture : ::testing::Test {
    // The form is passed as owner to every button that New makes. The fixture itself never deletes
    // B, while the table tests delete it between rows to start from a fresh button.
    TForm F{nullptr};
    TSpeedButton* B = nullptr;
    void SetUp() override {
        // The client area is larger than the button's far corner at (50, 45), so the whole button
        // lies on the surface that Px reads.
        F.SetClientWidth(60);
        F.SetClientHeight(50);
        F.SetColor(Back);
        B = New(&F, 10, 5);
    }
    // Returns the button without storing it in B, because the group test needs several at once.
    // The owner is the form even when Parent is a panel, and the 40 x 40 size is the one that Find
    // scans.
    TSpeedButton* New(TWinControl* Parent, int Left, int Top) {
        auto* S = new TSpeedButton(&F);
        S->SetBounds(Left, Top, 40, 40);
        S->SetParent(Parent);
        return S;
    }
    // A pixel of the button, in its own coordinates.
    TColor Px(int X, int Y) { return PixelToColor(F.Surface().Pixels().At(10 + X, 5 + Y)); }
    // Where pixels that Match lie on the button.
    template <class Pred> TBox Find(Pred Match) {
        // The result is a bounding box, not a set of pixels: matches at (3, 4) and (10, 20) give
        // [3,4 .. 10,20]. Without a match the box keeps its starting values and is Empty.
        TBox R;
        for (int Y = 0; Y < 40; ++Y)
            for (int X = 0; X < 40; ++X)
                if (Match(Px(X, Y))) {
                    R.Left = std::min(R.Left, X);
                    R.Top = std::min(R.Top, Y);
                    R.Right = std::max(R.Right, X);
                    R.Bottom = std::max(R.Bottom, Y);
                }
        return R;
    }
    TBox FindColor(TColor C) {
        return Find([C](TColor P) { return P == C; });
    }
    // Sends only the button-down message, so the button is still held when the test paints or
    // inspects it. The default point lies well inside the button.
    void Press(int X = 5, int Y = 5) {
        B->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeMouseLParam(X, Y));
    }
};

} // namespace

TEST(SpeedButton, DefaultsAndPublishedProperties) {
    TSpeedButton B(nullptr);
    EXPECT_EQ(B.Width(), 23);
    EXPECT_EQ(B.Height(), 22);
    // Compared for equality, so an additional style flag fails the test just as a missing one
    // does.
    EXPECT_EQ(B.ControlStyle(), csCaptureMouse | csDoubleClicks | csOpaque);
    EXPECT_TRUE(B.ParentFont());
    EXPECT_EQ(B.Caption(), "") << "no csSetCaption: the name never becomes the caption";
    EXPECT_EQ(B.State(), TButtonState::bsUp);
    EXPECT_EQ(B.Layout(), TButtonLayout::blGlyphLeft);
    EXPECT_EQ(B.Margin(), -1);
    EXPECT_EQ(B.Spacing(), 4);
    EXPECT_EQ(B.NumGlyphs(), 1);
    EXPECT_TRUE(B.Transparent());
    EXPECT_FALSE(B.Flat());
    EXPECT_FALSE(B.Down());
    EXPECT_EQ(B.GroupIndex(), 0);

    std::vector<std::string> Names;
    for (const TPropInfo& P : TSpeedButton::StaticClassInfo().Properties)
        Names.push_back(P.Name);
    // The order counts as well as the names. GroupIndex comes before Down, and a button still in
    // group 0 ignores SetDown(true).
    const std::vector<std::string> Want = {
        "Align",          "AllowAllUp", "Anchors",     "Constraints", "GroupIndex",
        "Down",           "Caption",    "Enabled",     "Flat",        "Font",
        "Glyph.Data",     "Layout",     "Margin",      "NumGlyphs",   "ParentFont",
        "ParentShowHint", "ShowHint",   "Spacing",     "Transparent", "Visible",
        "OnClick",        "OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp"};
    EXPECT_EQ(Names, Want);
    const TPropInfo* Glyph = TSpeedButton::StaticClassInfo().FindProperty("Glyph.Data");
    // Fatal, because the next check dereferences the pointer.
    ASSERT_NE(Glyph, nullptr);
    EXPECT_FALSE(Glyph->IsStored(B)) << "an empty glyph is not written";
    EXPECT_EQ(TSpeedButton::StaticClassInfo().FindProperty("Transparent")->Default, 1);
}

TEST(SpeedButton, SettersClampAndIgnoreWhatTheyDoNotTake) {
    TSpeedButton B(nullptr);
    // The rows run on one button, each starting from the count the previous one left. The -7
    // follows a count of 4, so its result of 1 shows that a low value is clamped and not just
    // refused; 5 is cut to the maximum of 4.
    struct {
        int Set, Want;
    } NumGlyphs[] = {{0, 1}, {3, 3}, {5, 4}, {-7, 1}, {4, 4}};
    for (auto Row : NumGlyphs) {
        B.SetNumGlyphs(Row.Set);
        EXPECT_EQ(B.NumGlyphs(), Row.Want) << "NumGlyphs := " << Row.Set;
    }
    // A margin stops at -1, the value that stands for no fixed margin. Spacing has no such floor
    // and keeps -5 as given.
    B.SetMargin(-2);
    EXPECT_EQ(B.Margin(), -1);
    B.SetMargin(3);
    EXPECT_EQ(B.Margin(), 3);
    B.SetSpacing(-5);
    EXPECT_EQ(B.Spacing(), -5);

    // A strip of square images sets the count; a strip of more than four does not hold images.
    struct {
        int Width, Want;
    } Strips[] = {{16, 2}, {32, 4}, {8, 1}, {40, 1}, {12, 3} /* not a strip: unchanged */};
    for (auto Row : Strips) {
        // Starting from 3 makes each outcome visible. A width of 16 gives 16 / 8 = 2 images, 40
        // would give 5 and falls back to 1, and 12 is no multiple of the height, so the 3
        // survives.
        B.SetNumGlyphs(3);
        TBitmap G(Row.Width, 8);
        B.SetGlyph(G);
        EXPECT_EQ(B.NumGlyphs(), Row.Want) << "glyph " << Row.Width << "x8";
    }
}

TEST(SpeedButton, GlyphDataIsASizeWordAndABmpFileAndRoundTrips) {
    TSpeedButton B(nullptr);
    EXPECT_TRUE(B.GlyphData().empty());
    SetStrip(B, {clRed, clBlue});
    std::vector<std::uint8_t> Data = B.GlyphData();
    // Four bytes of size, then at least the 14-byte file header and 40-byte info header of a BMP,
    // and some pixels. The check is fatal because the lines below index into the data.
    ASSERT_GT(Data.size(), 4u + 54u);
    // The size word is little-endian. The top byte is widened to unsigned before the shift, since
    // a promoted int could have its sign bit reached by a shift of 24.
    std::uint32_t Size =
        Data[0] | (Data[1] << 8) | (Data[2] << 16) | (std::uint32_t(Data[3]) << 24);
    // The size word counts the BMP file only, not its own four bytes.
    EXPECT_EQ(Size, Data.size() - 4);
    EXPECT_EQ(Data[4], 'B');
    EXPECT_EQ(Data[5], 'M');

    TSpeedButton C(nullptr);
    C.SetNumGlyphs(1);
    C.SetGlyphData(Data);
    // The same 16 x 8 picture given to SetGlyph would set the count to 2. SetGlyphData leaves it
    // alone, which the form file test relies on.
    EXPECT_EQ(C.NumGlyphs(), 1) << "the stream brings its own NumGlyphs";
    ASSERT_EQ(C.Glyph().Width(), 16);
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 16; ++X)
            ASSERT_EQ(C.Glyph().ScanLine(Y)[X], B.Glyph().ScanLine(Y)[X]) << X << "," << Y;
    EXPECT_TRUE(TSpeedButton::StaticClassInfo().FindProperty("Glyph.Data")->IsStored(C));

    // With ten bytes gone, the size word promises more than follows it. The {1, 0} case is too
    // short even for the size word.
    std::vector<std::uint8_t> Cut(Data.begin(), Data.end() - 10);
    EXPECT_THROW(C.SetGlyphData(Cut), EInvalidGraphic);
    EXPECT_THROW(C.SetGlyphData({1, 0}), EInvalidGraphic);
    // Empty data is valid input and clears the glyph. It is also what GlyphData returns for a
    // button without one, so that state round-trips too.
    C.SetGlyphData({});
    EXPECT_TRUE(C.Glyph().Empty());
}

// The frame and the face for each look; (0, 0) and (39, 39) are the outer corners, (20, 20)
// the middle.
TEST_F(SpeedButtonFixture, FaceAndFrameOfEachLook) {
    // The action applied to a fresh button before painting. Design stands for the designing flag,
    // under which a flat button shows its raised edge without a pointer over it.
    enum class TDo { Nothing, Press, Hover, Design };
    struct TRow {
        const char* Name;
        bool Flat, Transparent;
        TDo Do;
        TColor TopLeft, BottomRight, Middle;
        // False exactly in the rows where the button is both flat and transparent. A button that
        // is not flat stays opaque even with Transparent set, as the first two rows show.
        bool Opaque;
    } Rows[] = {
        {"raised", false, true, TDo::Nothing, 0xDFDFDF, clBlack, Face, true},
        {"sunken while pressed", false, true, TDo::Press, Shadow, Light, Face, true},
        {"flat: no edge, the parent shows", true, true, TDo::Nothing, Back, Back, Back, false},
        {"flat and hot: thin raised edge", true, true, TDo::Hover, Light, Shadow, Back, false},
        {"flat and pressed: thin sunken edge", true, true, TDo::Press, Shadow, Light, Back, false},
        {"flat at design time", true, true, TDo::Design, Light, Shadow, Back, false},
        {"flat, not transparent: the face", true, false, TDo::Nothing, Face, Face, Face, true},
    };
    for (const TRow& R : Rows) {
        SCOPED_TRACE(R.Name);
        // A new button per row keeps a press, a hover or the designing flag from carrying over
        // into the next row.
        delete B;
        B = New(&F, 10, 5);
        B->SetFlat(R.Flat);
        B->SetTransparent(R.Transparent);
        // The action comes after SetFlat because only a flat button takes note of the pointer
        // entering it.
        if (R.Do == TDo::Press)
            Press();
        else if (R.Do == TDo::Hover)
            B->Perform(CM_MOUSEENTER, 0, 0);
        else if (R.Do == TDo::Design)
            B->SetDesigning(true);
        // Paints the whole form, so the navy of a see-through button comes from this pass and not
        // from an earlier row.
        F.PaintAll();
        EXPECT_EQ(Px(0, 0), R.TopLeft);
        EXPECT_EQ(Px(39, 39), R.BottomRight);
        EXPECT_EQ(Px(20, 20), R.Middle);
        EXPECT_EQ(B->IsOpaque(), R.Opaque);
    }
}

TEST_F(SpeedButtonFixture, HotTrackingFollowsEnterAndLeave) {
    B->SetFlat(true);
    B->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_TRUE(B->MouseInControl());
    EXPECT_EQ(Px(0, 0), Light) << "Repaint: painted before it returns";
    B->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(B->MouseInControl());
    // Leaving need not have painted yet, unlike entering. Update carries out the pending paint
    // before the pixel is read.
    F.Update();
    EXPECT_EQ(Px(0, 0), Back);

    B->SetFlat(false);
    B->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_FALSE(B->MouseInControl()) << "only a flat button tracks the pointer";
}

TEST_F(SpeedButtonFixture, ExclusiveFaceIsDitheredWithTheHighlight) {
    // The group must be set first, since SetDown(true) has no effect on a button in group 0.
    B->SetGroupIndex(1);
    B->SetDown(true);
    F.PaintAll();
    EXPECT_EQ(B->State(), TButtonState::bsExclusive);
    EXPECT_EQ(Px(0, 0), Shadow) << "sunken";
    // Two horizontal neighbours must differ, one in the face colour and one in the highlight.
    // Either order passes, so the test does not depend on where the pattern starts.
    TColor A = Px(20, 20), C = Px(21, 20);
    EXPECT_NE(A, C);
    EXPECT_TRUE((A == Face && C == Light) || (A == Light && C == Face))
        << std::hex << A << " " << C;
}

// Where the glyph's coloured square lands: the button is 40 x 40 with a two-pixel frame, so the
// glyph is placed in (2, 2)-(38, 38); the square lies one pixel inside the 8 x 8 glyph.
TEST_F(SpeedButtonFixture, GlyphPlacementByLayoutAndMargin) {
    // Black differs from the face and from the glyph's red, so the caption can be found below as
    // whatever is neither.
    const TColor Ink = clBlack;
    struct TRow {
        const char* Name;
        TButtonLayout Layout;
        int Margin;
        const char* Caption;
        bool Pressed;
        // The expected square, edges inclusive. Centred, the glyph starts at 2 + (36 - 8) / 2 = 16
        // and its square covers 17 to 22. With a left margin of 3 the square starts at 2 + 3 + 1 =
        // 6; with a right margin of 3 the glyph starts at 38 - 3 - 8 = 27 and the square at 28.
        TBox Square;
        // Where the caption's ink lies relative to the glyph's square.
        enum { None, Right, Left, Below, Above } Text;
    } Rows[] = {
        {"centred without a caption",
         TButtonLayout::blGlyphLeft,
         -1,
         "",
         false,
         {17, 17, 22, 22},
         TRow::None},
        {"pressed: one pixel right and down",
         TButtonLayout::blGlyphLeft,
         -1,
         "",
         true,
         {18, 18, 23, 23},
         TRow::None},
        {"left, margin 3",
         TButtonLayout::blGlyphLeft,
         3,
         "Ab",
         false,
         {6, 17, 11, 22},
         TRow::Right},
        {"right, margin 3",
         TButtonLayout::blGlyphRight,
         3,
         "Ab",
         false,
         {28, 17, 33, 22},
         TRow::Left},
        {"top, margin 2", TButtonLayout::blGlyphTop, 2, "Ab", false, {17, 5, 22, 10}, TRow::Below},
        {"bottom, margin 2",
         TButtonLayout::blGlyphBottom,
         2,
         "Ab",
         false,
         {17, 29, 22, 34},
         TRow::Above},
    };
    for (const TRow& R : Rows) {
        SCOPED_TRACE(R.Name);
        delete B;
        B = New(&F, 10, 5);
        B->Font().SetColor(Ink);
        SetStrip(*B, {clRed});
        B->SetLayout(R.Layout);
        B->SetMargin(R.Margin);
        B->SetCaption(R.Caption);
        if (R.Pressed)
            Press();
        F.PaintAll();
        // Nothing else on the button is red, so the box around all red pixels is the glyph's
        // square.
        TBox Square = FindColor(clRed);
        EXPECT_EQ(Square, R.Square);
        EXPECT_TRUE(FindColor(clOlive).Empty()) << "the bottom-left colour is transparent";
        EXPECT_EQ(Px(R.Square.Left - 1, R.Square.Top - 1), Face) << "through the glyph's frame";
        // The caption: whatever is neither face, frame nor glyph, inside the frame.
        TBox Caption;
        // The scan leaves out the two-pixel frame, whose edge colours would otherwise count as
        // caption ink.
        for (int Y = 2; Y < 38; ++Y)
            for (int X = 2; X < 38; ++X) {
                TColor P = Px(X, Y);
                if (P != Face && P != clRed) {
                    Caption.Left = std::min(Caption.Left, X);
                    Caption.Top = std::min(Caption.Top, Y);
                    Caption.Right = std::max(Caption.Right, X);
                    Caption.Bottom = std::max(Caption.Bottom, Y);
                }
            }
        // The gap is the default spacing of 4 plus the glyph's own olive border. With the square
        // ending at 11, the border takes column 12 and the spacing 13 to 16, so caption ink beyond
        // 15 passes without depending on the font's exact shapes.
        switch (R.Text) {
        case TRow::None:
            EXPECT_TRUE(Caption.Empty()) << Caption;
            break;
        case TRow::Right:
            EXPECT_GT(Caption.Left, R.Square.Right + 4) << Caption;
            break;
        case TRow::Left:
            EXPECT_LT(Caption.Right, R.Square.Left - 4) << Caption;
            break;
        case TRow::Below:
            EXPECT_GT(Caption.Top, R.Square.Bottom + 4) << Caption;
            break;
        case TRow::Above:
            EXPECT_LT(Caption.Bottom, R.Square.Top - 4) << Caption;
            break;
        }
    }
}

// Calls the layout function directly, without a form or painting, so exact numbers can be checked
// independently of any font. Results are in the same coordinates as Client, whose corner at (2, 2)
// is already added in.
TEST(SpeedButton, LayoutArithmetic) {
    const TRect Client{2, 2, 38, 28}; // 36 x 26
    struct TRow {
        const char* Name;
        TButtonLayout Layout;
        int Margin, Spacing;
        TSize Glyph, Text;
        // In the centred row the glyph goes to X = 2 + 6 = 8 and Y = 2 + (26 - 8 + 1) / 2 = 11.
        // The caption follows at X = 8 + 8 + 4 = 20 and Y = 2 + (26 - 10 + 1) / 2 = 10.
        TPoint GlyphPos;
        // The expected caption rectangle, whereas Text is the caption's size. For the right layout
        // the glyph starts at 38 - 1 - 8 = 29, and the caption ends 3 pixels before it at 26 and
        // starts at 14.
        TRect Text_;
    } Rows[] = {
        // Margin -1: the whole (glyph, spacing, caption) centred: (36 - 24 + 1) / 2 = 6.
        {"centred", TButtonLayout::blGlyphLeft, -1, 4, {8, 8}, {12, 10}, {8, 11}, {20, 10, 32, 20}},
        // Margin and spacing -1: a third of the free room each: (36 - 20) / 3 = 5.
        {"spread evenly",
         TButtonLayout::blGlyphLeft,
         -1,
         -1,
         {8, 8},
         {12, 10},
         {7, 11},
         {20, 10, 32, 20}},
        // Spacing -1 with a margin: the caption midway in what is left: (36 - 10 - 12) / 2 = 7.
        {"caption midway",
         TButtonLayout::blGlyphLeft,
         2,
         -1,
         {8, 8},
         {12, 10},
         {4, 11},
         {19, 10, 31, 20}},
        {"right", TButtonLayout::blGlyphRight, 1, 3, {8, 8}, {12, 10}, {29, 11}, {14, 10, 26, 20}},
        // Vertical: (26 - 8 - 2 - 10 + 1) / 2 = 3.
        {"top", TButtonLayout::blGlyphTop, -1, 2, {8, 8}, {12, 10}, {16, 5}, {14, 15, 26, 25}},
        {"bottom", TButtonLayout::blGlyphBottom, 0, 2, {8, 8}, {12, 10}, {16, 20}, {14, 8, 26, 18}},
        // No caption: no spacing, the glyph alone centred.
        {"glyph alone",
         TButtonLayout::blGlyphTop,
         -1,
         9,
         {8, 8},
         {0, 0},
         {16, 11},
         {20, 19, 20, 19}},
    };
    for (const TRow& R : Rows) {
        SCOPED_TRACE(R.Name);
        // An empty caption still gets a rectangle, of zero size. In the last row it sits at Y = 11
        // + 8 = 19, directly under the glyph, because the spacing of 9 is dropped.
        TButtonLayoutResult L =
            CalcButtonLayout(Client, {0, 0}, R.Glyph, R.Text, R.Layout, R.Margin, R.Spacing);
        EXPECT_EQ(L.GlyphPos, R.GlyphPos) << L.GlyphPos.X << "," << L.GlyphPos.Y;
        EXPECT_EQ(L.TextBounds, R.Text_) << L.TextBounds.Left << "," << L.TextBounds.Top;
    }
    // The same input as the centred row with an offset of one pixel each way, so (8, 11) becomes
    // (9, 12). A pressed button's glyph moves by the same amount.
    TButtonLayoutResult Shifted =
        CalcButtonLayout(Client, {1, 1}, {8, 8}, {12, 10}, TButtonLayout::blGlyphLeft, -1, 4);
    EXPECT_EQ(Shifted.GlyphPos, (TPoint{9, 12}));
}

// Images by state: up, disabled, down, exclusive; missing ones fall back.
TEST_F(SpeedButtonFixture, GlyphImageForEachState) {
    enum class TDo { Nothing, Disable, Press, Latch };
    struct TRow {
        // With three images a latched button uses the third, the one for down. With two there is
        // neither a down nor an exclusive image, so pressing and latching both show the first.
        int Images;
        TDo Do;
        TColor Want;
    } Rows[] = {
        {4, TDo::Nothing, clRed},   {4, TDo::Disable, clLime}, {4, TDo::Press, clBlue},
        {4, TDo::Latch, clFuchsia}, {3, TDo::Latch, clBlue},   {2, TDo::Press, clRed},
        {2, TDo::Latch, clRed},     {2, TDo::Disable, clLime},
    };
    // Each row takes a prefix of this list, so a colour stands for the same image position in
    // every row: lime is the disabled image whenever it is there.
    const std::vector<TColor> All = {clRed, clLime, clBlue, clFuchsia};
    for (const TRow& R : Rows) {
        SCOPED_TRACE(testing::Message() << R.Images << " images, action " << int(R.Do));
        delete B;
        B = New(&F, 10, 5);
        SetStrip(*B, std::vector<TColor>(All.begin(), All.begin() + R.Images));
        // The count comes from the strip's width alone. If it were wrong, the expected colours
        // below would mean nothing, so the row stops here.
        ASSERT_EQ(B->NumGlyphs(), R.Images);
        if (R.Do == TDo::Disable)
            B->SetEnabled(false);
        else if (R.Do == TDo::Press)
            Press();
        else if (R.Do == TDo::Latch) {
            B->SetGroupIndex(1);
            B->SetDown(true);
        }
        F.PaintAll();
        // (20, 20) lies in the centred square, 17 to 22, and also in the pressed one, 18 to 23, so
        // one probe serves all the actions.
        EXPECT_EQ(Px(20, 20), R.Want);
    }
}

TEST_F(SpeedButtonFixture, DisabledLookEngravesGlyphAndCaption) {
    // A single image leaves no separate disabled picture, so the disabled look has to be made from
    // the normal one. Red and blue must both vanish in the process.
    SetStrip(*B, {clRed});
    B->SetLayout(TButtonLayout::blGlyphTop);
    B->SetCaption("HH");
    B->Font().SetColor(clBlue);
    B->SetEnabled(false);
    F.PaintAll();
    EXPECT_EQ(B->State(), TButtonState::bsDisabled);
    EXPECT_TRUE(FindColor(clRed).Empty());
    EXPECT_TRUE(FindColor(clBlue).Empty());
    // Ink in the shadow colour, its highlight one pixel further right and down.
    bool SawEngraving = false;
    // The loops stop one short of the last inner pixel, 37, because each step also reads the
    // neighbour to the right and below.
    for (int Y = 2; Y < 37; ++Y)
        for (int X = 2; X < 37; ++X)
            if (Px(X, Y) == Shadow && Px(X + 1, Y + 1) == Light)
                SawEngraving = true;
    EXPECT_TRUE(SawEngraving);
    int Highlight = 0, ShadowInk = 0;
    for (int Y = 2; Y < 38; ++Y)
        for (int X = 2; X < 38; ++X) {
            Highlight += Px(X, Y) == Light;
            ShadowInk += Px(X, Y) == Shadow;
        }
    EXPECT_GT(Highlight, 12) << "glyph and caption highlights";
    // The glyph's square is 6 x 6 = 36 pixels, so a count above 40 needs shadow ink from the
    // caption too.
    EXPECT_GT(ShadowInk, 36 + 4) << "the glyph's square and the caption's strokes";

    B->SetEnabled(true);
    EXPECT_EQ(B->State(), TButtonState::bsUp) << "CM_ENABLEDCHANGED repaints at once";
    // No PaintAll comes before this check: enabling the button has to have painted it already.
    EXPECT_FALSE(FindColor(clRed).Empty());
}

// Scripts of mouse messages: press, moves, release, with the state after each step.
TEST_F(SpeedButtonFixture, MouseScripts) {
    struct TStep {
        std::uint32_t Msg;
        // In the button's own coordinates. The two axes treat the far edge differently: X = 40 is
        // already outside, while Y = 40 still counts as inside and only Y = 41 is outside. The
        // scripts hold both edges in place.
        int X, Y;
        TButtonState State;
    };
    struct TScript {
        const char* Name;
        int GroupIndex;
        bool AllowAllUp, StartDown;
        std::vector<TStep> Steps;
        bool EndDown;
        int Clicks;
    };
    const auto Up = TButtonState::bsUp, Dn = TButtonState::bsDown, Ex = TButtonState::bsExclusive;
    const TScript Scripts[] = {
        {"push: press, out, back in, release",
         0,
         false,
         false,
         {{WM_LBUTTONDOWN, 5, 5, Dn},
          {WM_MOUSEMOVE, 45, 5, Up},
          {WM_MOUSEMOVE, 39, 40, Dn},
          {WM_LBUTTONUP, 39, 40, Up}},
         false,
         1},
        {"push: released outside",
         0,
         false,
         false,
         {{WM_LBUTTONDOWN, 5, 5, Dn}, {WM_MOUSEMOVE, 40, 5, Up}, {WM_LBUTTONUP, 40, 5, Up}},
         false,
         0},
        {"grouped: a click latches it",
         1,
         false,
         false,
         {{WM_LBUTTONDOWN, 5, 5, Dn}, {WM_LBUTTONUP, 5, 5, Ex}},
         true,
         1},
        {"grouped and down: stays down without AllowAllUp, clicks all the same",
         1,
         false,
         true,
         {{WM_LBUTTONDOWN, 5, 5, Ex}, {WM_MOUSEMOVE, 50, 5, Ex}, {WM_LBUTTONUP, 5, 5, Ex}},
         true,
         1},
        {"grouped and down with AllowAllUp: a click raises it",
         1,
         true,
         true,
         {{WM_LBUTTONDOWN, 5, 5, Ex}, {WM_LBUTTONUP, 5, 5, Up}},
         false,
         1},
        {"grouped: released outside restores",
         1,
         false,
         false,
         {{WM_LBUTTONDOWN, 5, 5, Dn}, {WM_LBUTTONUP, 5, 41, Up}},
         false,
         0},
        {"right button does nothing",
         0,
         false,
         false,
         {{WM_RBUTTONDOWN, 5, 5, Up}, {WM_RBUTTONUP, 5, 5, Up}},
         false,
         0},
    };
    for (const TScript& S : Scripts) {
        SCOPED_TRACE(S.Name);
        delete B;
        B = New(&F, 10, 5);
        // The group comes before SetDown, which a button in group 0 ignores. StartDown is
        // therefore true only in scripts with a group.
        B->SetGroupIndex(S.GroupIndex);
        B->SetAllowAllUp(S.AllowAllUp);
        B->SetDown(S.StartDown);
        int Clicks = 0;
        B->OnClick = [&](TObject*) { ++Clicks; };
        for (const TStep& Step : S.Steps) {
            B->Perform(Step.Msg, Step.Msg == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON,
                       MakeMouseLParam(Step.X, Step.Y));
            // Checked after every message, since the end alone would hide the path. A button
            // already latched stays bsExclusive while held, even with the pointer outside.
            EXPECT_EQ(B->State(), Step.State) << "after message " << std::hex << Step.Msg;
        }
        EXPECT_FALSE(B->Dragging());
        EXPECT_EQ(B->Down(), S.EndDown);
        // What counts is where the button is released, not whether its state changes: a latched
        // button that stays down still reports one click, and a release outside reports none.
        EXPECT_EQ(Clicks, S.Clicks);
    }
}

TEST_F(SpeedButtonFixture, DoubleClickFiresOnlyOnADownButton) {
    int Double = 0;
    B->OnDblClick = [&](TObject*) { ++Double; };
    B->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeMouseLParam(5, 5));
    EXPECT_EQ(Double, 0);
    // Ends the first mouse sequence, so the second double click does not start in the middle of
    // it.
    B->Perform(WM_LBUTTONUP, 0, MakeMouseLParam(5, 5));
    B->SetGroupIndex(3);
    B->SetDown(true);
    B->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeMouseLParam(5, 5));
    EXPECT_EQ(Double, 1);
}

TEST_F(SpeedButtonFixture, AcceleratorClicksAnEnabledVisibleButton) {
    B->SetCaption("&Go");
    int Clicks = 0;
    B->OnClick = [&](TObject*) { ++Clicks; };
    // Sent to the form, which offers it to its controls and returns 1 once one takes it. The match
    // ignores case, so 'g' finds the G marked in "&Go", while the unmarked 'o' finds nothing.
    EXPECT_EQ(F.Perform(CM_DIALOGCHAR, 'g', 0), 1);
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(F.Perform(CM_DIALOGCHAR, 'o', 0), 0);
    B->SetEnabled(false);
    EXPECT_EQ(F.Perform(CM_DIALOGCHAR, 'G', 0), 0);
    // Enabled again before being hidden, so that the next refusal can only come from visibility.
    B->SetEnabled(true);
    B->SetVisible(false);
    EXPECT_EQ(F.Perform(CM_DIALOGCHAR, 'G', 0), 0);
    EXPECT_EQ(Clicks, 1);
}

TEST_F(SpeedButtonFixture, GroupKeepsOneDownAndSharesAllowAllUp) {
    // All at the same place as B. The overlap does not matter, because this test looks at states
    // and paint counts, not at pixels.
    TSpeedButton* C = New(&F, 10, 5);
    TSpeedButton* D = New(&F, 10, 5);
    TPanel* Other = new TPanel(&F);
    Other->SetParent(&F);
    // The form owns Far as well, but its parent is the panel. This shows that a group is bounded
    // by the parent and not by the owner.
    TSpeedButton* Far = New(Other, 0, 0);
    for (TSpeedButton* S : {B, C, D, Far})
        S->SetGroupIndex(1);
    Far->SetDown(true);

    B->SetDown(true);
    EXPECT_TRUE(B->Down());
    EXPECT_EQ(B->State(), TButtonState::bsExclusive);
    C->SetDown(true);
    EXPECT_FALSE(B->Down());
    EXPECT_EQ(B->State(), TButtonState::bsUp);
    EXPECT_TRUE(C->Down());
    EXPECT_FALSE(D->Down());
    EXPECT_TRUE(Far->Down()) << "another parent is another group";

    C->SetDown(false);
    EXPECT_TRUE(C->Down()) << "without AllowAllUp the down member stays down";
    // Set on D alone. The setting spreads to the other members under the same parent, and so C can
    // be raised a few lines below.
    D->SetAllowAllUp(true);
    EXPECT_TRUE(B->AllowAllUp());
    EXPECT_TRUE(C->AllowAllUp());
    EXPECT_FALSE(Far->AllowAllUp());
    // Clears the paints caused by the setup, so that the count covers only C being raised.
    C->ResetPaintCounts();
    C->SetDown(false);
    EXPECT_FALSE(C->Down());
    EXPECT_EQ(C->PaintCounts().Repaints, 1) << "raised: painted at once";

    D->SetGroupIndex(0);
    D->SetDown(true);
    EXPECT_FALSE(D->Down()) << "only a grouped button goes down";

    // A message whose sender is not a live speed button changes nothing.
    B->SetDown(true);
    // The 1 is B's own group, so a mismatched group cannot be why the message is ignored. No
    // object lives at 12345, so the handler must decide without reading through it.
    TMessage M{CM_BUTTONPRESSED, 1, 12345, 0};
    B->Dispatch(M);
    // A live component this time, but a panel and not a speed button. The cast to TComponent comes
    // first so that the integer holds the address of that base.
    M.LParam = reinterpret_cast<std::intptr_t>(static_cast<TComponent*>(Other));
    B->Dispatch(M);
    EXPECT_TRUE(B->Down());
}

TEST_F(SpeedButtonFixture, ChangeMessagesAskForPainting) {
    for (std::uint32_t Msg : {CM_TEXTCHANGED, CM_FONTCHANGED, CM_SYSCOLORCHANGE}) {
        // Reset for every message, so each one must account for exactly one invalidation by
        // itself.
        B->ResetPaintCounts();
        B->Perform(Msg, 0, 0);
        EXPECT_EQ(B->PaintCounts().Invalidates, 1) << std::hex << Msg;
    }
    B->ResetPaintCounts();
    B->Perform(CM_ENABLEDCHANGED, 0, 0);
    // An enabled change is counted as an immediate repaint, not as an invalidation like the three
    // messages above.
    EXPECT_EQ(B->PaintCounts().Repaints, 1);
}

// Through a form file: the glyph as Glyph.Data, a NumGlyphs that differs from what the picture
// suggests, and a group whose down member comes back down.
TEST(SpeedButton, FormFileRoundTrip) {
    TForm F(nullptr);
    F.SetName("Form1");
    auto* A = new TSpeedButton(&F);
    A->SetName("A");
    A->SetParent(&F);
    auto* Other = new TSpeedButton(&F);
    Other->SetName("Other");
    Other->SetParent(&F);
    SetStrip(*A, {clRed, clBlue});
    A->SetNumGlyphs(1); // the default: not written, and a two-image strip must not change it
    A->SetCaption("&Go");
    A->SetLayout(TButtonLayout::blGlyphTop);
    A->SetFlat(true);
    A->SetTransparent(false);
    for (TSpeedButton* S : {A, Other})
        S->SetGroupIndex(1);
    Other->SetDown(true);
    // A goes down last and so raises Other, leaving A as the one down member when the form is
    // written.
    A->SetDown(true);

    const std::string Text = WriteFormText(F);
    EXPECT_NE(Text.find("Glyph.Data = {"), std::string::npos) << Text;
    // NumGlyphs and Margin hold their defaults and are left out, while Transparent appears because
    // False differs from its default.
    EXPECT_EQ(Text.find("NumGlyphs"), std::string::npos) << Text;
    EXPECT_EQ(Text.find("Margin"), std::string::npos) << Text;
    EXPECT_NE(Text.find("Layout = blGlyphTop"), std::string::npos) << Text;
    EXPECT_NE(Text.find("Transparent = False"), std::string::npos) << Text;

    // Holds the root of the loaded tree; RA and ROther only point into it.
    std::unique_ptr<TComponent> Root(ReadFormFromString(Text));
    auto* RA = dynamic_cast<TSpeedButton*>(Root->FindComponent("A"));
    auto* ROther = dynamic_cast<TSpeedButton*>(Root->FindComponent("Other"));
    // Covers both a missing name and a component of another class, as either makes the cast yield
    // null.
    ASSERT_TRUE(RA && ROther);
    EXPECT_EQ(RA->NumGlyphs(), 1);
    ASSERT_EQ(RA->Glyph().Width(), 16);
    // Column 11 falls in the second image, 11 / 8 = 1, and inside its square, 11 % 8 = 3, so it
    // must be blue.
    EXPECT_EQ(RA->Glyph().ScanLine(3)[11], ColorToPixel(clBlue));
    EXPECT_EQ(RA->Caption(), "&Go");
    EXPECT_EQ(RA->Layout(), TButtonLayout::blGlyphTop);
    EXPECT_TRUE(RA->Flat());
    EXPECT_FALSE(RA->Transparent());
    EXPECT_TRUE(RA->IsOpaque());
    EXPECT_TRUE(RA->Down());
    EXPECT_EQ(RA->State(), TButtonState::bsExclusive);
    EXPECT_FALSE(ROther->Down()) << "one down member per group after loading";
    EXPECT_EQ(ROther->GroupIndex(), 1);
}
