// The audio engine library. Its components are linked in whole from their
// static libraries (common records and blocks, the quality pipeline); the
// engine object and its exported entry points join them here.
