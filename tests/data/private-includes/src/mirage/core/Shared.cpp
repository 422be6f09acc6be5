// Allowed: a header the runtime's folders share, from one of them; a public header.
#include <mirage/base/TokenText.h>
#include <mirage/streaming/Streaming.h>
