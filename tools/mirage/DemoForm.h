#pragma once
// The demo form that mirage demo paints and mirage show --demo opens: a picture under
// transparent labels, one for each copy mode.

#include <mirage/core/Forms.h>

#include <memory>

namespace MirageTool {

std::unique_ptr<Rtl::TForm> BuildDemoForm();

} // namespace MirageTool
