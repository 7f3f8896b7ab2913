// The object of the shared precompiled header of the test binaries; it holds no code.
