#include "documentshare/zpdf/pdcore/pdobj/pd_sound_video.h"

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdobj/tests/pd_obj_test_util.h"

namespace {

using namespace pdobjtest;

using SoundVideoTest = ObjectTest;

// Both forms carry a 4-byte size field.
TEST_F(SoundVideoTest, HandWrittenRecordsReadAndWriteBackIdentically) {
  const struct {
    const char* name;
    const char* current;
    const char* early;
    unsigned short type;
    uint32_t dataSize;
  } cases[] = {
      {"sound", "08 03 58 14 00 00 00 00  01 02 00 00 00 03 00 00 00 0A 0B 0C",
       "58 03 13 00 00 00 00  01 02 00 00 00 03 00 00 00 0A 0B 0C", 88, 3},
      {"empty video", "08 03 59 11 00 00 00 00  00 00 00 00 00 00 00 00 00",
       "59 03 10 00 00 00 00  00 00 00 00 00 00 00 00 00", 89, 0},
  };
  for (const auto& c : cases) {
    for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
      SCOPED_TRACE(std::string(c.name) + (mode == PDSER_EARLY ? " early" : " current"));
      const Bytes record = Hex(mode == PDSER_EARLY ? c.early : c.current);
      auto obj = ReadByFactory(doc, record, mode);
      ASSERT_TRUE(obj);
      EXPECT_EQ(obj->GetObjectType(), c.type);
      auto* clip = dynamic_cast<CPDClipObject*>(obj.get());
      ASSERT_NE(clip, nullptr);
      EXPECT_EQ(clip->GetDataSize(), c.dataSize);
      EXPECT_EQ(clip->GetData() == nullptr, c.dataSize == 0);
      EXPECT_EQ(obj->GetSerializeSize(), 24u + c.dataSize);
      EXPECT_EQ(Write(*obj, mode), record);
    }
  }
  auto sound = ReadByFactory(doc, Hex(cases[0].current), PDSER_CURRENT);
  const auto* clip = static_cast<CPDSound*>(sound.get());
  EXPECT_EQ(clip->GetValueA(), 1);
  EXPECT_EQ(clip->GetValueB(), 2u);
  EXPECT_EQ(clip->GetData()[2], 0x0C);
}

TEST_F(SoundVideoTest, ClipLongerThanTheRecordIsRefused) {
  Bytes record = Hex("08 03 58 14 00 00 00 00  01 02 00 00 00 FF FF FF 7F 0A 0B 0C");
  CPDSound sound;
  sound.SetPDDocument(&doc);
  long end = 0;
  EXPECT_FALSE(Read(sound, record, PDSER_CURRENT, &end));
  EXPECT_EQ(end, static_cast<long>(record.size()));
  EXPECT_EQ(sound.GetData(), nullptr);
}

TEST_F(SoundVideoTest, CompareSameTypeAndBytes) {
  const Bytes sound = Hex("08 03 58 14 00 00 00 00  01 02 00 00 00 03 00 00 00 0A 0B 0C");
  const Bytes other = Hex("08 03 58 14 00 00 00 00  01 02 00 00 00 03 00 00 00 0A 0B 0D");
  const Bytes video = Hex("08 03 59 14 00 00 00 00  01 02 00 00 00 03 00 00 00 0A 0B 0C");
  auto a = ReadByFactory(doc, sound, PDSER_CURRENT);
  auto b = ReadByFactory(doc, sound, PDSER_CURRENT);
  auto c = ReadByFactory(doc, other, PDSER_CURRENT);
  auto v = ReadByFactory(doc, video, PDSER_CURRENT);
  EXPECT_TRUE(a->Compare(b.get()));
  EXPECT_FALSE(a->Compare(c.get()));
  EXPECT_FALSE(a->Compare(v.get()));
  EXPECT_FALSE(v->Compare(a.get()));
}

}  // namespace
