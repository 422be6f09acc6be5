// A stand-in for a header the runtime's folders share.
