#pragma once
// The clipboard as controls see it: text in UTF-8. A backend puts its own in place for as long
// as it lives (the SDL one the system's, the headless one a clipboard in memory); without one a
// clipboard in memory serves.

#include <string>
#include <string_view>

namespace Rtl {

class TClipboard {
public:
    virtual ~TClipboard() = default;
    virtual std::string AsText() = 0;
    virtual void SetAsText(std::string_view Text) = 0;
};

class TMemoryClipboard : public TClipboard {
public:
    std::string AsText() override { return FText; }
    void SetAsText(std::string_view Text) override { FText = Text; }

private:
    std::string FText;
};

// The clipboard in use now.
TClipboard& Clipboard();

// Puts a clipboard in use while it lives; the one before comes back after.
class TClipboardInUse {
public:
    explicit TClipboardInUse(TClipboard* Board);
    ~TClipboardInUse();
    TClipboardInUse(const TClipboardInUse&) = delete;
    TClipboardInUse& operator=(const TClipboardInUse&) = delete;

private:
    TClipboard* FBefore;
};

} // namespace Rtl
