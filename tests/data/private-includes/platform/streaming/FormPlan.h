// A stand-in for a header private to platform/streaming/.
