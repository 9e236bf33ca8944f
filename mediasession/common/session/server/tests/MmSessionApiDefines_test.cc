/*
 * Tests the roster types by encoding and decoding against bytes written by hand, and by checking
 * who owns the media information behind a roster entry. The nesting under test is entry, media,
 * counted information, payloads, simulcast streams. Copies of an entry must have their own media
 * information, while a raw information object handed to a media is shared by reference count. The
 * fixture collects trace lines, so a test can also check that a refusal was traced.
 */
#include "mediasession/common/h/MmSessionApiDefines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mediasession/common/session/server/tests/pdu_test_support.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using mmpdu_test::Bytes;
using mmpdu_test::Readable;
using qvx_testing::Hex;

class RosterTypesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    // The callback holds this, so TearDown has to reset the trace hook while the fixture and its
    // lines still exist.
    util_set_trace_capture_for_testing([this](int, std::string_view l) { lines.emplace_back(l); });
  }
  void TearDown() override { util_reset_for_testing(); }
  bool Traced(const std::string& text) const {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

// One payload "H264" with two streams of 2-character texts.
CMmRosterMedia SampleMedia() {
  CMediaPayLoad payload(
      97, "H264", {CMediaPTSimulStream(97, 1, 2, "10", "92", "30"), CMediaPTSimulStream(97, 2, 3, "20", "24", "15")});
  return CMmRosterMedia(7, MEDIA_TYPE_VIDEO, MEDIA_STATUS_ACTIVE, "", 9, {payload});
}

TEST_F(RosterTypesTest, RosterMediaMatchesItsHandWrittenBytes) {
  CMmRosterMedia media = SampleMedia();
  media.UpdateRtpHeadExtList({RTPHeadExtend{"ab", 5}});
  // Numbers are big-endian hex and a text follows its 2-byte length. The first row is CSI, media
  // type, status, an empty text and SSRC; then come the payload count, the payload with its own
  // stream count, and last the header extension count. 61 is payload type 97.
  const Bytes wire =
      Hex("00000007 00000002 00000001 0000 00000009 | 0001 | 61 0004 \"H264\" 0002"
          " | 61 01 00000002 0002 \"10\" 0002 \"92\" 0002 \"30\""
          " | 61 02 00000003 0002 \"20\" 0002 \"24\" 0002 \"15\""
          " | 0001 | 0005 0002 \"ab\"");
  EXPECT_EQ(media.GetLength(), wire.size());
  CCmMessageBlock out(static_cast<std::uint32_t>(wire.size()));
  ASSERT_EQ(media.Encode(out), CM_RESULT_OK);
  EXPECT_EQ(Readable(out), wire);

  CCmMessageBlock in(wire.data(), static_cast<std::uint32_t>(wire.size()));
  CMmRosterMedia back;
  ASSERT_EQ(back.Decode(in), CM_RESULT_OK);
  std::list<CMediaPTSimulStream> streams;
  ASSERT_TRUE(back.GetSimulStreamList(streams));
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams.back().GetSpropSourceId(), 2);
  EXPECT_EQ(streams.back().GetSpropSimulId(), 3u);
  EXPECT_EQ(streams.back().GetMaxFps(), "15");
  EXPECT_EQ(back.GetRosterMediaInfo()->GetSSRC(), 9u);
  EXPECT_EQ(back.GetRosterMediaInfo()->GetMediaType(), MEDIA_TYPE_VIDEO);
  ASSERT_EQ(back.GetRtpHeadExtList().size(), 1u);
  EXPECT_EQ(back.GetRtpHeadExtList().front().id, 5);
  EXPECT_EQ(back.GetRtpHeadExtList().front().uri, "ab");

  // Cut anywhere, the decode fails.
  for (size_t n = 0; n < wire.size(); ++n) {
    // The block is given just n bytes, so a decoder that reads too far leaves the block instead of
    // finding the rest of the fixture. n stops one short of the full size, which would decode.
    CCmMessageBlock cut(wire.data(), static_cast<std::uint32_t>(n));
    CMmRosterMedia m;
    EXPECT_EQ(m.Decode(cut), CM_RESULT_FAILURE) << n;
  }
  EXPECT_TRUE(Traced("CMmRosterMedia::Decode failed!"));
}

TEST_F(RosterTypesTest, RosterMediaLengthOfTheWorkedExample) {
  // 18 bytes of fixed fields with an empty text, 2 for the payload count, 9 for the payload head
  // (1 + 2 + 4 + 2), two streams of 18 (1 + 1 + 4 + three texts of 2 + 2), and 2 for the empty
  // extension list: 18 + 2 + 9 + 36 + 2 = 67.
  EXPECT_EQ(SampleMedia().GetLength(), 67u);
  CMmRosterMedia none;
  // A media without information has length 0, and its Encode fails instead of writing an empty
  // record.
  EXPECT_EQ(none.GetLength(), 0u);
  EXPECT_TRUE(Traced("m_pRosterMedia.Get()"));
  CCmMessageBlock out(64);
  EXPECT_EQ(none.Encode(out), CM_RESULT_FAILURE);
  std::list<CMediaPTSimulStream> streams;
  EXPECT_FALSE(none.GetSimulStreamList(streams));
}

TEST_F(RosterTypesTest, EntryWithoutMediaEndsInAZeroFlag) {
  CMmRosterInfo entry;
  entry.m_dwValue1 = 1;
  entry.m_dwValue2 = 2;
  entry.m_dwValue3 = 3;
  entry.m_dwValue4 = 4;
  entry.m_strText = "jo";
  entry.m_dwValue5 = 5;
  entry.m_dwValue6 = 6;  // not sent
  const Bytes plain = Hex("00000001 00000002 00000003 00000004 0002 \"jo\" 00000005");
  CCmMessageBlock a(64);
  ASSERT_EQ(entry.Encode(a), CM_RESULT_OK);
  EXPECT_EQ(Readable(a), plain);
  CCmMessageBlock b(64);
  // Encode2 writes what Encode writes and then one flag byte telling whether media follows; here
  // it is 0.
  ASSERT_EQ(entry.Encode2(b), CM_RESULT_OK);
  Bytes flagged = plain;
  flagged.push_back(0);
  EXPECT_EQ(Readable(b), flagged);

  CMmRosterInfo back;
  ASSERT_EQ(back.Decode2(b), CM_RESULT_OK);
  EXPECT_EQ(back.GetRosterMedia(), nullptr);
  EXPECT_EQ(back.m_strText, "jo");
  EXPECT_EQ(back.m_dwValue5, 5u);
  // Ending before the flag counts as no media.
  CCmMessageBlock c(plain.data(), static_cast<std::uint32_t>(plain.size()));
  CMmRosterInfo noFlag;
  EXPECT_EQ(noFlag.Decode2(c), CM_RESULT_OK);
  EXPECT_EQ(noFlag.GetRosterMedia(), nullptr);
}

TEST_F(RosterTypesTest, ChannelInfoMatchesItsHandWrittenBytes) {
  const Bytes wire = Hex("00000001 00000002 00000003 0002 \"a1\" 03");
  CCmMessageBlock in(wire.data(), static_cast<std::uint32_t>(wire.size()));
  CMmChannelInfo c;
  // A new object starts with kind 5, so the 3 checked after the decode must have come from the
  // last byte on the wire.
  EXPECT_EQ(c.m_byKind, 5);
  ASSERT_EQ(c.Decode(in), CM_RESULT_OK);
  EXPECT_EQ(c.m_dwValue1, 1u);
  EXPECT_EQ(c.m_dwValue3, 3u);
  EXPECT_EQ(c.m_strName, "a1");
  EXPECT_EQ(c.m_byKind, 3);
  CCmMessageBlock out(static_cast<std::uint32_t>(wire.size()));
  ASSERT_EQ(c.Encode(out), CM_RESULT_OK);
  EXPECT_EQ(Readable(out), wire);
}

TEST_F(RosterTypesTest, CopiesNeverShareMediaInformation) {
  CMmRosterInfo a(7, MEDIA_TYPE_AUDIO, MEDIA_STATUS_ACTIVE, "x", 9, {});
  CMmRosterInfo b(a);
  ASSERT_NE(b.GetRosterMedia(), nullptr);
  // Both levels must differ: a new media object pointing to the same counted information would
  // still let a change through b show up in a.
  EXPECT_NE(b.GetRosterMedia(), a.GetRosterMedia());
  EXPECT_NE(b.GetRosterMedia()->GetRosterMediaInfo(), a.GetRosterMedia()->GetRosterMediaInfo());
  b.UpdateMediaStatus(MEDIA_STATUS_INACTIVE);
  EXPECT_EQ(a.GetRosterMedia()->GetRosterMediaInfo()->GetMediaStatus(), MEDIA_STATUS_ACTIVE);
  EXPECT_EQ(b.GetMediaCSI(), 7u);

  // Assigning an entry without media drops the media.
  CMmRosterInfo none;
  b = none;
  EXPECT_EQ(b.GetRosterMedia(), nullptr);
  EXPECT_EQ(b.GetMediaCSI(), 0u);
  b.UpdateRoserMedia(*a.GetRosterMedia());
  EXPECT_EQ(b.GetMediaCSI(), 7u);

  // Update takes only the text and the fifth value.
  CMmRosterInfo src;
  src.m_dwValue1 = 11;
  src.m_strText = "new";
  src.m_dwValue5 = 55;
  b.Update(src);
  // b was assigned from none, so its first value is 0; the 11 in src must not be taken over.
  EXPECT_EQ(b.m_dwValue1, 0u);
  EXPECT_EQ(b.m_strText, "new");
  EXPECT_EQ(b.m_dwValue5, 55u);

  CMmRosterMedia m;
  m.UpdateMediaStatus(MEDIA_STATUS_ACTIVE);  // no information: nothing
  EXPECT_EQ(m.GetRosterMediaInfo(), nullptr);
  // Unlike UpdateMediaStatus, UpdateMediaCSI creates the information when there is none yet.
  m.UpdateMediaCSI(3);
  ASSERT_NE(m.GetRosterMediaInfo(), nullptr);
  EXPECT_EQ(m.GetRosterMediaInfo()->GetCSI(), 3u);

  CMmRosterMedia clone;
  clone.Clone(SampleMedia());
  ASSERT_NE(clone.GetRosterMediaInfo(), nullptr);
  EXPECT_EQ(clone.GetRosterMediaInfo()->GetRosterMediaPTList().front().GetSimulStreamList().size(), 2u);
  clone.Clone(CMmRosterMedia());
  EXPECT_EQ(clone.GetRosterMediaInfo(), nullptr);
  EXPECT_TRUE(Traced("pRosterMedia.Get()"));
}

TEST_F(RosterTypesTest, CountedInformationLivesWhileReferenced) {
  // Created with plain new and owned through its count: the media holds the first reference, so
  // the test must not delete it.
  auto* info = new CRosterMediaInfo(1, MEDIA_TYPE_AUDIO, MEDIA_STATUS_ACTIVE, "", 2, {});
  CMmRosterMedia m;
  m.UpdateRosterMedia(info);
  EXPECT_EQ(info->GetReference(), 1);
  {
    CCmComAutoPtr<CRosterMediaInfo> hold(info);
    EXPECT_EQ(info->GetReference(), 2);
  }
  // The end of the scope took the count from 2 back to 1, so the pointer is still valid here.
  EXPECT_EQ(m.GetRosterMediaInfo(), info);
  m.UpdateRosterMedia(nullptr);  // the last reference deletes it (ASan sees a leak otherwise)
  EXPECT_EQ(m.GetRosterMediaInfo(), nullptr);
}

TEST_F(RosterTypesTest, ListLookups) {
  CMediaPayLoad h264(
      97, "H264", {CMediaPTSimulStream(97, 1, 2, "10", "920", "30"), CMediaPTSimulStream(97, 2, 3, "20", "240", "15")});
  CMediaPayLoad opus(111, "opus", {});
  CRosterMediaInfo info(1, MEDIA_TYPE_VIDEO, MEDIA_STATUS_ACTIVE, "", 2, {h264, opus});

  CMediaPayLoad found;
  EXPECT_EQ(found.GetPayloadType(), 255);
  ASSERT_TRUE(info.GetPayLoadByCodecType("opus", found));
  EXPECT_EQ(found.GetPayloadType(), 111);
  EXPECT_FALSE(info.GetPayLoadByCodecType("opu", found));

  CMediaPTSimulStream stream;
  ASSERT_TRUE(info.GetSimulStreamByFsMax(240, stream));
  EXPECT_EQ(stream.GetSpropSourceId(), 2);
  // The frame size is matched exactly and not as a limit: 241 finds nothing although a 920 stream
  // is in the list.
  EXPECT_FALSE(info.GetSimulStreamByFsMax(241, stream));
  EXPECT_FALSE(CRosterMediaInfo().GetSimulStreamByFsMax(240, stream));

  // Streams match on source id, frame rate and frame size only.
  CMediaPTSimulStream other(5, 1, 99, "xx", "920", "30");
  // The argument differs from the first stream in payload type, simulcast id and first text, and
  // still removes it.
  h264.RemoveMultiStreamFromList(other);
  ASSERT_EQ(h264.GetSimulStreamList().size(), 1u);
  EXPECT_EQ(h264.GetSimulStreamList().front().GetSpropSourceId(), 2);
  // Payloads match on payload type and codec name.
  CMediaPayLoad wrongType(112, "opus", {});
  info.RemoveMediaPayloadFromList(wrongType);
  EXPECT_EQ(info.GetRosterMediaPTList().size(), 2u);
  info.RemoveMediaPayloadFromList(opus);
  EXPECT_EQ(info.GetRosterMediaPTList().size(), 1u);
}

}  // namespace
