#include "tools/mkswf/swf_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace mkswf {
namespace {

// A one-frame movie written out by hand from the file format: header
// ("FWS", version, file length, frame RECT, 8.8 rate, frame count), then
// SetBackgroundColor, DefineShape (one 20-twip box, one solid fill), a
// PlaceObject2 at depth 1, ShowFrame and End.
TEST(SwfWriterTest, WritesTheFileFormatsBytes) {
  SwfWriter w(6, 100, 80, 12);
  w.SetBackgroundColor({0x11, 0x22, 0x33});
  const Box box{0, 0, 20, 20};
  w.DefineShape(1, std::span(&box, 1), {0xff, 0x80, 0x00});
  w.PlaceObject2(1, 1);
  w.ShowFrame();
  const std::vector<uint8_t> expected = {
      'F', 'W', 'S', 0x06, 0x3c, 0x00, 0x00, 0x00,
      // RECT: 12-bit fields 0, 2000, 0, 1600 twips
      0x60, 0x00, 0x3e, 0x80, 0x00, 0x32, 0x00,
      0x00, 0x0c,  // 12.0 frames a second
      0x01, 0x00,  // one frame
      // SetBackgroundColor (9), 3 bytes
      0x43, 0x02, 0x11, 0x22, 0x33,
      // DefineShape (2), 23 bytes: id 1, bounds RECT 6-bit 0, 20, 0, 20
      0x97, 0x00, 0x01, 0x00, 0x30, 0x0a, 0x00, 0xa0,
      // one solid fill ff8000, no line styles, 1 fill bit and 0 line bits
      0x01, 0x00, 0xff, 0x80, 0x00, 0x00,
      // move to 0,0 with fill 0 set; edges +20 x, +20 y, -20 x, -20 y; end
      0x10, 0x0c, 0x27, 0x41, 0x4d, 0x15, 0x34, 0x2c, 0xd1, 0xb0, 0x00,
      // PlaceObject2 (26), 5 bytes: has a character, depth 1, id 1
      0x85, 0x06, 0x02, 0x01, 0x00, 0x01, 0x00,
      // ShowFrame (1), End (0)
      0x40, 0x00, 0x00, 0x00};
  EXPECT_EQ(w.Finish(), expected);
}

// A body of 63 bytes or more takes the long tag header: 0x3f in the short
// length and a 32-bit length after it.
TEST(SwfWriterTest, LongTagsCarryTheirLengthApart) {
  const struct {
    size_t size;
    std::vector<uint8_t> header;
  } cases[] = {
      {62, {0x3e, 0x03}},
      {63, {0x3f, 0x03, 0x3f, 0x00, 0x00, 0x00}},
      {300, {0x3f, 0x03, 0x2c, 0x01, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    SwfWriter w(6, 1, 1, 1);
    const std::vector<uint8_t> body(c.size, 0x07);
    w.Tag(12, body);
    const std::vector<uint8_t> file = w.Finish();
    // Header: 8 bytes, a RECT of 6-bit fields (4 bytes), rate and count.
    const size_t tags = 8 + 4 + 4;
    ASSERT_GE(file.size(), tags + c.header.size() + c.size + 2) << c.size;
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + tags, file.begin() + tags + c.header.size()), c.header) << c.size;
    EXPECT_EQ(file.size(), tags + c.header.size() + c.size + 2) << c.size;
  }
}

TEST(SwfWriterTest, CountingMovieHasItsFramesAndRate) {
  const std::vector<uint8_t> movie = CountingMovie(48, 12, 320, 240);
  ASSERT_GT(movie.size(), 21u);
  // File length as written.
  EXPECT_EQ(movie[4] | movie[5] << 8 | movie[6] << 16 | uint32_t(movie[7]) << 24, movie.size());
  // RECT 0..6400, 0..4800 twips: 14-bit fields, 61 bits, 8 bytes.
  EXPECT_EQ(movie[8] >> 3, 14);
  EXPECT_EQ(movie[16], 0x00);
  EXPECT_EQ(movie[17], 0x0c);
  EXPECT_EQ(movie[18] | movie[19] << 8, 48);
}

// The newer script machine's movie opens with FileAttributes (69) saying
// ActionScript 3, then DoABC (82): flags (lazy), an empty name, and
// ScriptCode of version 46.16, seven empty constant pools, one method
// (no parameters, any return type, no name or flags), no metadata or
// classes, one script (init method 0, no traits) and that method's body
// (max stack 1, 1 local, scope depth 0 to 1, 3 bytes of code: getlocal_0
// 0xd0, pushscope 0x30, returnvoid 0x47; no exceptions or traits); the
// frames follow as in the older machine's movie.
TEST(SwfWriterTest, TheNewerMachinesCountingMovieOpensWithItsAttributesAndCode) {
  const std::vector<uint8_t> movie = CountingMovie(3, 12, 320, 240, true);
  const std::vector<uint8_t> older = CountingMovie(3, 12, 320, 240);
  ASSERT_GT(movie.size(), 80u);
  EXPECT_EQ(movie[3], 9);
  EXPECT_EQ(movie[4] | movie[5] << 8 | movie[6] << 16 | uint32_t(movie[7]) << 24, movie.size());
  // Frames, after the 8-byte RECT and the rate.
  EXPECT_EQ(movie[18] | movie[19] << 8, 3);
  const std::vector<uint8_t> head = {
      // FileAttributes, 4 bytes: ActionScript 3
      0x44, 0x11, 0x08, 0x00, 0x00, 0x00,
      // DoABC, 38 bytes: lazy, ""
      0xa6, 0x14, 0x01, 0x00, 0x00, 0x00, 0x00,
      // version, seven empty pools
      0x10, 0x00, 0x2e, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      // one method; no metadata, no classes; one script
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
      // its body
      0x01, 0x00, 0x01, 0x01, 0x00, 0x01, 0x03, 0xd0, 0x30, 0x47, 0x00, 0x00};
  ASSERT_GE(movie.size(), 20 + head.size());
  EXPECT_EQ(std::vector<uint8_t>(movie.begin() + 20, movie.begin() + 20 + long(head.size())), head);
  // The rest is the older machine's movie, from its background colour on.
  EXPECT_EQ(std::vector<uint8_t>(movie.begin() + 20 + long(head.size()), movie.end()),
            std::vector<uint8_t>(older.begin() + 20, older.end()));
}

// ExternalInterface.call("f", "x") in the older machine's actions, by hand:
// ActionPush (0x96) of "x", "f", the integer 2 and "ExternalInterface";
// ActionGetVariable (0x1c); ActionPush "call"; ActionCallMethod (0x52);
// ActionPop (0x17).
TEST(SwfWriterTest, AnExternalCallPushesItsArgumentsLastFirst) {
  const std::vector<uint8_t> expected = {0x96, 0x1e, 0x00,  // push, 30 bytes
                                         0x00, 'x',  0x00, 0x00, 'f', 0x00, 0x07, 0x02, 0x00, 0x00, 0x00,
                                         0x00, 'E',  'x',  't',  'e', 'r',  'n',  'a',  'l',  'I',  'n',
                                         't',  'e',  'r',  'f',  'a', 'c',  'e',  0x00, 0x1c, 0x96, 0x06,
                                         0x00, 0x00, 'c',  'a',  'l', 'l',  0x00, 0x52, 0x17};
  EXPECT_EQ(actions::ExternalCall("f", "x"), expected);
}

// The endless lists: push "a", "a"; get "a"; push 1000 nulls (type 2) and
// the integer 1001; ActionInitArray (0x42); ActionSetVariable (0x1d); then
// ActionJump (0x99) back to the first push, its offset from the end of the
// jump.
TEST(SwfWriterTest, TheEndlessListsJumpBackToTheirStart) {
  const std::vector<uint8_t> code = actions::GrowingList();
  const std::vector<uint8_t> head = {0x96, 0x06, 0x00, 0x00, 'a', 0x00, 0x00, 'a', 0x00, 0x1c, 0x96, 0xed, 0x03};
  ASSERT_EQ(code.size(), head.size() + 1000 + 5 + 2 + 5);
  EXPECT_EQ(std::vector<uint8_t>(code.begin(), code.begin() + long(head.size())), head);
  EXPECT_EQ(std::vector<uint8_t>(code.begin() + long(head.size()), code.begin() + long(head.size()) + 1000),
            std::vector<uint8_t>(1000, 0x02));
  const std::vector<uint8_t> tail = {0x07, 0xe9, 0x03, 0x00, 0x00, 0x42, 0x1d, 0x99, 0x02, 0x00};
  EXPECT_EQ(std::vector<uint8_t>(code.end() - 12, code.end() - 2), tail);
  const int16_t back = int16_t(code[code.size() - 2] | code[code.size() - 1] << 8);
  EXPECT_EQ(back, -int(code.size()));
}

// Any uncompressed movie padded: its bytes before the end tag kept, then
// the unread tag's long header (253, 6 bytes) and its zeros, the end tag,
// the header's length the one asked. A compressed one, one without its
// end tag, and one longer than asked give nothing.
TEST(SwfWriterTest, AnUncompressedMovieIsPaddedToTheLengthAsked) {
  // Header (version 10, length 21), a 1-bit stage rectangle of 0 bits, the
  // rate 12 and one frame, ShowFrame, End.
  const std::vector<uint8_t> movie = {'F', 'W', 'S', 10, 21, 0, 0, 0, 0x00, 0x00, 12, 1, 0, 0x40, 0x00, 0x00, 0x00};
  const std::vector<uint8_t> padded = PaddedMovie(movie, 40);
  ASSERT_EQ(padded.size(), 40u);
  EXPECT_EQ(std::vector<uint8_t>(padded.begin(), padded.begin() + 8),
            (std::vector<uint8_t>{'F', 'W', 'S', 10, 40, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(padded.begin() + 8, padded.begin() + 15),
            std::vector<uint8_t>(movie.begin() + 8, movie.begin() + 15));
  EXPECT_EQ(std::vector<uint8_t>(padded.begin() + 15, padded.begin() + 21),
            (std::vector<uint8_t>{0x7f, 0x3f, 17, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(padded.begin() + 21, padded.end()), std::vector<uint8_t>(19, 0));
  std::vector<uint8_t> compressed = movie;
  compressed[0] = 'C';
  EXPECT_TRUE(PaddedMovie(compressed, 40).empty());
  EXPECT_TRUE(PaddedMovie(std::vector<uint8_t>(movie.begin(), movie.end() - 2), 40).empty());
  EXPECT_TRUE(PaddedMovie(movie, 20).empty());
}

// Padded to a length, each movie is that long, its header saying so, and
// ends with a tag no player reads (253, long form) and the end tag; the
// compressed one's header claims 4 GB, and its body is zlib's stored
// blocks of the padded movie, the Adler-32 of its bytes last.
TEST(SwfWriterTest, HostileMoviesArePaddedToTheLengthAsked) {
  for (const Hostile kind : {Hostile::kListsWhileLoading, Hostile::kListsEachFrame, Hostile::kGrowingArray,
                             Hostile::kEvalTick, Hostile::kForgedPosts}) {
    const std::vector<uint8_t> movie = HostileMovie(kind, 9000);
    ASSERT_EQ(movie.size(), 9000u);
    EXPECT_EQ(movie[0], 'F');
    EXPECT_EQ(movie[4] | movie[5] << 8 | movie[6] << 16 | uint32_t(movie[7]) << 24, 9000u);
    EXPECT_EQ(movie[8998], 0);
    EXPECT_EQ(movie[8999], 0);
    EXPECT_TRUE(HostileMovie(kind, 100).empty());
  }
  const std::vector<uint8_t> packed = HostileMovie(Hostile::kHugeCompressedHeader, 9000);
  ASSERT_EQ(packed.size(), 9000u);
  EXPECT_EQ(std::vector<uint8_t>(packed.begin(), packed.begin() + 8),
            (std::vector<uint8_t>{'C', 'W', 'S', 6, 0xff, 0xff, 0xff, 0xff}));
  // zlib's header, then one final stored block of all 8981 bytes after the
  // movie's header.
  EXPECT_EQ(std::vector<uint8_t>(packed.begin() + 8, packed.begin() + 15),
            (std::vector<uint8_t>{0x78, 0x01, 0x01, 0x15, 0x23, 0xea, 0xdc}));
  uint32_t a = 1, b = 0;
  for (size_t i = 15; i < 9000 - 4; ++i) a = (a + packed[i]) % 65521, b = (b + a) % 65521;
  const uint32_t adler = b << 16 | a;
  EXPECT_EQ(std::vector<uint8_t>(packed.end() - 4, packed.end()),
            (std::vector<uint8_t>{uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8), uint8_t(adler)}));
  // The stored movie's frames and end: 48 frames, the unknown tag's header
  // before the end tag.
  EXPECT_EQ(packed[15 + 10] | packed[15 + 11] << 8, 48);
  EXPECT_EQ(packed[9000 - 6], 0);
  EXPECT_EQ(packed[9000 - 5], 0);
}

}  // namespace
}  // namespace mkswf
