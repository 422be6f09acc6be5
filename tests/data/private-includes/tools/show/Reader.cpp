// Refused, each spelling: the installed name, a relative path, the old name, a spaced directive,
// and a header the runtime's folders share. Allowed: a public header.
// clang-format off
#include <mirage/streaming/FormPlan.h>
#include "../../src/mirage/streaming/FormPlan.h"
#include "streaming/FormPlan.h"
#  include <mirage/streaming/FormPlan.h>
#include <mirage/base/TokenText.h>
#include <mirage/streaming/Streaming.h>
