// The cameras as lines of the recording tool's script (docs/recording-
// format.md): the video channel (21, played by qvxvideo), its index record
// naming each camera's user (so the player ties a picture source to the
// participant's node and name, and keeps it in step with their voice), and
// each RTP packet the send side let out as a raw media record at the time
// it left.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qvxcams {

inline constexpr uint32_t kVideoChannel = 21;
// The send side's picture packets' RTP payload type.
inline constexpr uint8_t kPicturePayloadType = 98;
// The index version of the newest video data: pictures kept in step with
// the voices, users by name.
inline constexpr uint8_t kVideoIndexVersion = 0x40;
inline constexpr uint8_t kUserEvent = 3;  // the event kind of a user item
// The packets are records of the channel at the times they left, not a
// data file: a data answer hands a whole range over at once, where the
// pictures must arrive paced. The index (which the plug-in needs for the
// data type and the users) names no data file, so its data requests ask
// for nothing.
inline constexpr uint32_t kVideoDataFile = 0;
inline constexpr uint16_t kMediaPacketFlag = 0x40;

struct CameraUser {
  uint32_t ssrc = 0;  // of the camera's RTP packets
  uint32_t node = 0;  // the participant's node in the roster
  std::string name;
};

// The sample's camera users (Ann, Bob, Cleo, with their roster nodes and
// video sources of their own); an empty name for anyone else.
CameraUser SampleCameraUser(const std::string& name);

// One index item of the user event: the little-endian item head (length,
// data offset 72, flag 0, time 0, payload size, event type, block length)
// and the big-endian entry (source, node, name length, name, a zero
// trailer).
std::vector<uint8_t> VideoUserItem(const CameraUser& user);

// A plain index entry: media of the data file from offset on is recorded
// from time on. The index's version is taken from such entries (user items
// are not kept as entries).
std::vector<uint8_t> VideoIndexEntry(uint32_t time, uint32_t offset);

// "channel 21 qvxvideo" and the index record at time 0 of kVideoDataFile:
// the users, then one entry at time 0, offset 72, and one entry per key
// frame at the time of its first packet's record (offset 72 too: there is
// no data file). A jump hands the channel the packets from the last key
// frame on.
std::string VideoChannelLines(const std::vector<CameraUser>& users, std::span<const uint32_t> key_frame_ms = {});

// Whether an RTP packet of the send side's pictures (payload type 98)
// opens a key picture: its unit, or the first part of a fragmented one, is
// a sequence parameter set or an IDR slice.
bool OpensKeyPicture(std::span<const uint8_t> rtp);
// A raw media record of one RTP packet at play time ms, delivered with
// sub code 2003 (the view shows what it plays).
std::string VideoPacketLine(uint32_t ms, std::span<const uint8_t> packet);

}  // namespace qvxcams
