/*
 * Declares a pen whose four settings are read inline and changed through setters that report a
 * real change; Assign takes them all from another pen in one step. OnChange is set by the pen's
 * user and may stay empty.
 */
#pragma once
// TPen: the colour, width, style and mix mode a canvas draws lines and outlines with.

#include <mirage/base/Persistent.h>
#include <mirage/graphics/Types.h>

#include <cstdint>
#include <functional>

namespace Rtl {

enum class TPenStyle : std::uint8_t {
    psSolid,
    psDash,
    psDot,
    psDashDot,
    psDashDotDot,
    psClear,
    psInsideFrame
};

// The order matters: the Mode property passes the ordinal, pmCopy being 4, and PenModeEnum lists
// the names in the same order.
enum class TPenMode : std::uint8_t {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};

class TPen : public TPersistent {
    RTL_DECLARE_CLASS(TPen)
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle Value);
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode Value);
    void Assign(const TPersistent& Source) override;
    std::function<void()> OnChange;

private:
    TColor FColor = 0; // clBlack
    int FWidth = 1;
    TPenStyle FStyle = TPenStyle::psSolid;
    TPenMode FMode = TPenMode::pmCopy;
};

} // namespace Rtl
