#pragma once
// Loading forms for the host's commands: a form file of either encoding becomes a TCustomForm,
// its event names bound to handlers that do nothing (the host runs no application code), so
// that they are kept when the form is written again.

#include <mirage/core/Forms.h>

#include <memory>
#include <string>

namespace MirageTool {

std::unique_ptr<Rtl::TCustomForm> LoadForm(const std::string& Path);

} // namespace MirageTool
