// Refused: the tests of another folder.
#include "../../../src/mirage/streaming/FormPlan.h"
