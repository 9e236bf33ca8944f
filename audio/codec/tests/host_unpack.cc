// A host program's own function that happens to share a name with one of
// the speech codec's bit readers (a bit-field reader of another codec
// library, as a media framework linked at start-up brings along): another
// signature and meaning. Exported from the test executable, it stands
// first in the process's symbol lookup, before the codec library.
extern "C" int unpack(const unsigned char* bits, unsigned* at, unsigned width) {
  (void)bits;
  *at += width;
  return 0;
}
