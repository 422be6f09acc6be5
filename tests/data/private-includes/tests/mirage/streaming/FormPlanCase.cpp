// Allowed: the tests of the private header's own folder.
#include <mirage/streaming/FormPlan.h>
