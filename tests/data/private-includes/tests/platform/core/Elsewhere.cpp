// Refused: the tests of another folder.
#include "../../../platform/streaming/FormPlan.h"
