/*
 * Turns the voices script into the video channel's recording lines. SampleCameraLines measures the
 * utterances, has CameraTurns lay out the turns, ties claps to frames and calls SendTurn for one
 * turn after another. SendTurn draws and encodes a turn's pictures through a CameraSender of its
 * own, applies the planned losses to the packets that came out and writes a line for each one
 * left. Frame numbers and play times run over the whole meeting, while a sender counts from its
 * turn's first picture, so times are shifted by start on the way in and out.
 */
#include "tools/qvxcams/camera_sample.h"

#include <algorithm>
#include <set>

#include "tools/audiofixtures/audio_fixture.h"
#include "tools/qvxcams/camera_records.h"
#include "tools/qvxcams/camera_scene.h"
#include "tools/qvxcams/camera_sender.h"
#include "tools/qvxcams/camera_voices.h"

namespace qvxcams {

namespace {

bool HasCamera(const std::string& name) { return !SampleCameraUser(name).name.empty(); }

// Returns false so that a caller can set the text and leave in one statement; with a null error
// the text is dropped.
bool Fail(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
  return false;
}

// The frame number of an RTP packet (time stamp: its play time at 90 kHz)
// and whether it is media (payload type 98; FEC has its own).
struct PacketFrame {
  // Kept by a packet too short for an RTP header. No 32-bit time stamp works out to this number,
  // so such a packet matches none of the frames in kSampleLosses.
  uint32_t number = UINT32_MAX;
  bool media = false;
  uint32_t stamp = 0;
};
PacketFrame FrameOf(const std::vector<uint8_t>& rtp) {
  if (rtp.size() < 12) return {};
  const uint32_t ts = uint32_t(rtp[4]) << 24 | uint32_t(rtp[5]) << 16 | uint32_t(rtp[6]) << 8 | rtp[7];
  // Frame 1 starts at 66 ms, and 66 * 15 / 1000 is 0; with the 1 added, 67 * 15 / 1000 is 1.
  return {FrameAt(ts / 90 + 1), (rtp[1] & 0x7F) == kPicturePayloadType, ts};  // + 1: FrameTime rounds down
}

void ApplyLosses(const TurnLosses& losses, std::vector<SentPacket>& sent) {
  std::vector<SentPacket> kept;
  // reordered_at has three states: SIZE_MAX before the frame's first media packet, then that
  // packet's index in kept, then SIZE_MAX - 1 once the swap is done.
  size_t rebuilt_seen = 0, reordered_at = SIZE_MAX;
  for (SentPacket& p : sent) {
    const PacketFrame f = FrameOf(p.bytes);
    if (losses.lost != 0 && f.number == losses.lost) continue;
    // The counter moves only on this frame's media packets, so exactly the second is dropped. A
    // frame with a single media packet loses nothing.
    if (losses.rebuilt != 0 && f.number == losses.rebuilt && f.media && rebuilt_seen++ == 1) continue;
    if (losses.reordered != 0 && f.number == losses.reordered && f.media) {
      if (reordered_at == SIZE_MAX) {
        reordered_at = kept.size();
      } else if (reordered_at != SIZE_MAX - 1) {
        // Only the bytes change places. Each entry keeps its time, so kept stays in sending order.
        std::swap(p.bytes, kept[reordered_at].bytes);  // the second goes out first, at the first's time
        reordered_at = SIZE_MAX - 1;
      }
    }
    kept.push_back(std::move(p));
  }
  sent = std::move(kept);
}

}  // namespace

// Sends the whole turn first and checks the times afterwards. When a packet turns out too late,
// the lines and key frame times of the packets before it have already been appended, so a caller
// must discard them on false.
bool SendTurn(const std::string& app_dir, const CameraTurn& turn, std::span<const float> mouth,
              std::span<const uint32_t> flashes, uint32_t stop_ms, std::string& lines, std::string* error,
              const TurnLosses& losses, std::vector<uint32_t>* key_frame_ms) {
  const CameraUser user = SampleCameraUser(turn.name);
  CameraLook look;
  for (const auto& l : SampleCameras())
    if (l.name == turn.name) look = l;
  if (user.name.empty() || look.name.empty()) return Fail(error, "no camera for " + turn.name);
  if (turn.windows.empty()) return true;
  // The sender's clock starts at the turn's first picture.
  const uint32_t start = FrameTime(FramesOf(turn.windows.front()).first);
  const auto layers = turn.name == "Ann" ? TwoSpatialLayers() : OneLayer();
  std::vector<SentPacket> sent;
  {
    CameraSender sender(app_dir, user.ssrc, layers);
    if (!sender.ok()) return Fail(error, "the send side cannot start (encoder bundle in " + app_dir + "?)");
    // Must come before the first Send: a picture's stamp is this value plus its time since start,
    // which makes it the play time again.
    sender.StampFrom(start);
    uint32_t last = start;
    for (const CameraWindow& w : turn.windows) {
      const FrameRange frames = FramesOf(w);
      // The request applies to the next picture, so it precedes the window's first Send. A window
      // without frames makes none.
      if (&w != &turn.windows.front() && frames.first < frames.end && !sender.ForceKeyFrame())
        return Fail(error, turn.name + "'s camera refused a key frame");
      for (uint32_t n = frames.first; n < frames.end; ++n) {
        // DrawCameraPicture clamps the number it draws, so a larger one would show the wrong code
        // instead of failing.
        if (n > kMaxFrameNumber) return Fail(error, "frame number past the bar code's range");
        const bool flash = std::find(flashes.begin(), flashes.end(), n) != flashes.end();
        const CameraFrame frame{n, n < mouth.size() ? mouth[n] : 0.0f, flash};
        auto i420 = ToI420(DrawCameraPicture(look, frame, layers.back().width, layers.back().height));
        last = FrameTime(n);
        if (losses.key_frame != 0 && n == losses.key_frame) sender.ForceKeyFrame();
        if (!sender.Send(i420, last - start))
          return Fail(error, turn.name + "'s picture " + std::to_string(n) + " was refused");
      }
    }
    // A second lets out what is queued; a turn that follows closer bounds it.
    uint64_t until = uint64_t{last} + 1000;
    // The last millisecond the check below accepts. With the last picture at 90666 ms the pacer
    // would run to 91666; a next turn at 91000 ms stops it at 90999.
    if (stop_ms > start) until = std::min<uint64_t>(until, uint64_t{stop_ms} - 1);
    sender.PaceUntil(until > start ? uint32_t(until - start) : 0);
    // Copied, since the sender and its list end with this block. Its end also gives back the
    // process clock before the next turn's sender takes it.
    sent = sender.sent();
  }
  ApplyLosses(losses, sent);
  // The next turn's packets lead by as much: the check is on the sending times.
  const uint32_t lead = std::min(kPictureLeadMs, start);
  // Collected in a pass of its own, because after a swap the packet that opens a key picture need
  // not be the first to leave.
  std::set<uint32_t> key_pictures;  // by RTP time stamp
  for (const SentPacket& p : sent)
    if (OpensKeyPicture(p.bytes)) key_pictures.insert(FrameOf(p.bytes).stamp);
  for (const SentPacket& p : sent) {
    const uint64_t at = uint64_t{start} + p.ms;
    if (at >= stop_ms)
      return Fail(error, turn.name + "'s packets run past " + std::to_string(stop_ms) + " ms");
    // A key picture's first packet in sending order.
    const PacketFrame f = FrameOf(p.bytes);
    // erase comes last in the condition, so an FEC packet does not use up the stamp, and it
    // succeeds once per picture, giving one time for each key frame.
    if (key_frame_ms != nullptr && f.media && key_pictures.erase(f.stamp) != 0) key_frame_ms->push_back(uint32_t(at - lead));
    lines += VideoPacketLine(uint32_t(at - lead), p.bytes);
  }
  return true;
}

bool SampleCameraLines(const std::string& app_dir, const qvxvoices::VoicesScript& voices,
                       const std::string& wav_folder, std::string& lines, std::string* error) {
  std::vector<uint32_t> lengths;
  for (size_t k = 0; k < voices.utterances.size(); ++k) {
    const std::string path = wav_folder + "/say-" + std::to_string(k) + ".wav";
    audiofixture::Wav wav;
    if (!audiofixture::LoadWav(path, wav) || wav.sampleRate <= 0) return Fail(error, "cannot read " + path);
    // In milliseconds: 24000 samples at 16000 Hz give 1500. The product is taken in 64 bits
    // because at that rate it would pass 32 bits after some 268 s.
    lengths.push_back(uint32_t(uint64_t(wav.samples.size()) * 1000 / uint64_t(wav.sampleRate)));
  }
  const std::vector<CameraTurn> turns = CameraTurns(voices, lengths, &HasCamera);
  std::vector<CameraUser> users;
  for (const CameraLook& l : SampleCameras()) users.push_back(SampleCameraUser(l.name));
  // The index, which lists the key frames, before the packets.
  std::string packets;
  std::vector<uint32_t> key_frames;
  // The voices report their play times for the node their user table
  // gives them: a camera's node must be its owner's.
  for (const qvxvoices::Speaker& s : voices.speakers)
    if (HasCamera(s.name) && s.node != SampleCameraUser(s.name).node)
      return Fail(error, s.name + "'s voice is not tied to their camera's node " +
                             std::to_string(SampleCameraUser(s.name).node));
  std::vector<std::vector<uint32_t>> flashes(turns.size());
  for (const qvxvoices::Clap& c : voices.claps) {
    const std::string& name = voices.speakers[c.speaker].name;
    if (!HasCamera(name)) continue;
    const uint32_t n = FrameAt(c.ms);
    // The time must survive the trip to a frame number and back. 200 ms gives frame 3 and 200
    // again; 100 ms gives frame 1 and 66, and fails. Since FrameTime rounds down, only multiples
    // of 200 ms pass.
    if (FrameTime(n) != c.ms) return Fail(error, name + "'s clap at " + std::to_string(c.ms) + " ms starts no frame");
    size_t i = 0;
    // Stops at the owner's first turn with a window holding frame n; i reaches turns.size() when
    // there is none.
    for (; i < turns.size(); ++i) {
      if (turns[i].name != name) continue;
      const auto& ws = turns[i].windows;
      if (std::any_of(ws.begin(), ws.end(), [&](const CameraWindow& w) {
            const FrameRange r = FramesOf(w);
            return n >= r.first && n < r.end;
          }))
        break;
    }
    if (i == turns.size()) return Fail(error, name + "'s clap at " + std::to_string(c.ms) + " ms is off camera");
    flashes[i].push_back(n);
  }
  bool losses_placed = false;
  for (size_t i = 0; i < turns.size(); ++i) {
    const CameraTurn& turn = turns[i];
    const auto speech = SpeakerSpeech(voices, wav_folder, turn.name, error);
    if (!speech) return false;
    // Counted from play time 0, not from the turn's start, because SendTurn looks up mouth by the
    // meeting's frame number.
    const uint32_t frame_count = FramesOf(turn.windows.back()).end;
    const std::vector<float> mouth = MouthTrack(*speech, frame_count);
    const uint32_t stop = i + 1 < turns.size() ? turns[i + 1].windows.front().from_ms : UINT32_MAX;
    auto holds = [&](uint32_t n) {
      return std::any_of(turn.windows.begin(), turn.windows.end(), [&](const CameraWindow& w) {
        const FrameRange r = FramesOf(w);
        return n >= r.first && n < r.end;
      });
    };
    const bool lossy = holds(kSampleLosses.lost);
    // The losses go to a single SendTurn call, so the turn that holds the lost frame must hold the
    // other three frames too.
    if (lossy && !(holds(kSampleLosses.rebuilt) && holds(kSampleLosses.reordered) && holds(kSampleLosses.key_frame)))
      return Fail(error, "the packet losses fall outside one turn");
    losses_placed |= lossy;
    if (!SendTurn(app_dir, turn, mouth, flashes[i], stop, packets, error, lossy ? kSampleLosses : TurnLosses{},
                  &key_frames))
      return false;
  }
  if (!losses_placed) return Fail(error, "no turn holds the packet losses");
  // Written only now, when every turn has reported its key frames. Until here lines is untouched,
  // so a failed turn leaves nothing in it.
  lines += VideoChannelLines(users, key_frames) + packets;
  return true;
}

}  // namespace qvxcams
