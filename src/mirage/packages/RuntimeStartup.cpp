// The runtime's own start-up unit: when the system attaches libmirrtl.so, the runtime enters
// itself in its list of modules as the package mirrtl, with its embedded resources
// (src/mirage/packages/mirrtl.rcs).

#include <mirage/packages/SysInit.h>
