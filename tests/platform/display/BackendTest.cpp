// A backend that changes the form it shows: presenting, painting and input follow the new form,
// and the old one gets its own paint hook back.

#include <mirage/display/HeadlessBackend.h>

#include <mirage/core/Forms.h>

#include <gtest/gtest.h>

using namespace Rtl;

namespace {

TEST(BackendSetForm, PresentsAndRoutesToTheNewFormOnly) {
    TForm A(nullptr);
    TForm B(nullptr);
    int APainted = 0;
    A.OnPainted = [&](const TRect&) { ++APainted; };
    int BClicks = 0;
    B.OnClick = [&](TObject*) { ++BClicks; };
    B.PaintAll(); // nothing left for the paint cycle on B

    THeadlessBackend Backend(A);
    Backend.Paint();
    ASSERT_EQ(APainted, 1);
    const int Presents = Backend.PresentCount();

    Backend.SetForm(B);
    EXPECT_EQ(Backend.Form(), &B);
    Backend.Paint();
    EXPECT_GT(Backend.PresentCount(), Presents) << "all of the new form is shown";

    A.Invalidate();
    A.Update();
    EXPECT_EQ(APainted, 2) << "the old form's own hook is back";
    const int AfterA = Backend.PresentCount();
    B.Invalidate();
    B.Update();
    EXPECT_EQ(Backend.PresentCount(), AfterA + 1);

    Backend.Click(5, 5);
    EXPECT_EQ(BClicks, 1);
    EXPECT_EQ(Backend.Router().Form(), &B);
}

} // namespace
