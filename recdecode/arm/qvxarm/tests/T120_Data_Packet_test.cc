/*
 * Pins down the reference counts, object keys and buffer ownership of the packet classes. A new
 * object starts at count 0 and deletes itself when a release takes the count from 1 to 0, so heap
 * objects here get a reference before they are shared.
 */
#include "recdecode/arm/qvxarm/T120_Data_Packet.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The flag lives outside the object, so it can still be read after the object has deleted itself.
struct Tracked : T120_Object {
  explicit Tracked(bool* gone) : gone_(gone) {}
  ~Tracked() override { *gone_ = true; }
  bool* gone_;
};

TEST(T120ObjectTest, LivesFromFirstReferenceToLastRelease) {
  bool gone = false;
  auto* object = new Tracked(&gone);
  EXPECT_TRUE(object->is_valid());
  object->release_reference();  // at 0: stays
  EXPECT_FALSE(gone);
  object->add_reference();
  object->add_reference();
  object->release_reference();
  EXPECT_FALSE(gone);
  EXPECT_EQ(object->ref_count(), 1);
  object->release_reference();
  EXPECT_TRUE(gone);
}

TEST(T120ObjectTest, KeysShorterThan64CharactersOnly) {
  T120_Object object;
  EXPECT_EQ(std::strncmp(object.get_obj_key(), "obj_", 4), 0);
  // 63 characters and the NUL fill a 64-byte key. A longer key or a null one is ignored and the
  // former key stays, hence the 'k' below.
  object.set_obj_key(std::string(63, 'k').c_str());
  EXPECT_EQ(std::strlen(object.get_obj_key()), 63u);
  object.set_obj_key(std::string(64, 'x').c_str());
  EXPECT_EQ(object.get_obj_key()[0], 'k');
  object.set_obj_key(nullptr);
  EXPECT_EQ(object.get_obj_key()[0], 'k');
  MCS_KQData_Packet packet;
  EXPECT_EQ(std::strncmp(packet.get_obj_key(), "MCS_KQData_Packet_", 18), 0);
}

TEST(T120DataPacketTest, BufferOwnership) {
  T120_Data_Packet packet;
  EXPECT_EQ(packet.alloc_buffer(0), nullptr);
  EXPECT_EQ(packet.alloc_buffer(), nullptr);
  unsigned char* first = packet.alloc_buffer(8);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(packet.get_raw_length(), 8u);
  packet.attach_buffer(nullptr, 3);
  EXPECT_EQ(packet.get_packet_buffer(), first);
  // Must come from new[], because the packet takes it over and detach_buffer later hands it back
  // to be freed with delete[].
  auto* mine = new unsigned char[4];
  packet.attach_buffer(mine, 4);
  EXPECT_EQ(packet.get_packet_buffer(), mine);
  unsigned char* out = nullptr;
  uint32_t length = 0;
  packet.detach_buffer(out, length);
  EXPECT_EQ(out, mine);
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(packet.get_packet_buffer(), nullptr);
  delete[] out;
}

TEST(T120DataPacketTest, StandInAnswersFromTheAttachedPacket) {
  auto* inner = new T120_Data_Packet();
  inner->add_reference();
  unsigned char* buffer = inner->alloc_buffer(10);
  inner->set_packet_offset(2);
  inner->set_packet_length(5);
  {
    MCS_KQData_Packet stand_in;
    EXPECT_EQ(stand_in.get_packet_buffer(), nullptr);
    EXPECT_EQ(stand_in.get_packet_length(), 0u);
    stand_in.attach_kqdata_packet(inner);
    EXPECT_EQ(inner->ref_count(), 2);
    EXPECT_EQ(stand_in.get_packet_buffer(), buffer);
    EXPECT_EQ(stand_in.get_packet_offset(), 2u);
    EXPECT_EQ(stand_in.get_packet_length(), 5u);
  }
  EXPECT_EQ(inner->ref_count(), 1);
  inner->release_reference();
}

}  // namespace
