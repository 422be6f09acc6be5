// A stand-in for a public header.
