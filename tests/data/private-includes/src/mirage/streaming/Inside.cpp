// Allowed: the folder of the private header, in both spellings.
#include "FormPlan.h"
#include <mirage/streaming/FormPlan.h>
