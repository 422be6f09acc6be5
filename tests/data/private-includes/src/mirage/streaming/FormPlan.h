// A stand-in for a header private to src/mirage/streaming/.
