// Which VoIP sender plays on which of the playback channels 0 to 6: the
// speaker slots that voice packets look up and the session's speaker
// notices assign and free. Used by the playback thread (voice) and the
// host thread (notices, stop), so every operation takes the lock.
#pragma once

#include <cstdint>
#include <mutex>

class CSpeakerSlots {
 public:
  static constexpr int kSlots = 8;
  static constexpr int kVoipSlots = 7;

  struct Slot {
    uint32_t sourceId = 0;
    bool inUse = false;
    uint32_t lastUse = 0;
    uint16_t lastSequence = 0;
    uint16_t lastSecondLength = 0;
  };

  // The sender's slot: its own, else a free one, else the least recently
  // used (lowest index on equal ticks).
  int GetChannelId(uint32_t sourceId, uint32_t now);
  // A speaker starts: the first free slot takes it (none when all seven
  // are in use; a sender with a slot already is not looked up).
  void Speak(uint32_t sourceId, uint32_t now);
  // A speaker stops: the first slot of that sender is freed.
  void Silent(uint32_t sourceId);
  void Clear();
  // Records the slot's sequence and second-packet length and says whether
  // the sender's sequence jumped by more than 10 (after a 16-byte second
  // packet), which restarts its channel.
  bool NoteSequence(int slot, uint16_t sequence, uint16_t secondLength);
  Slot Get(int slot);

 private:
  std::mutex m_Lock;
  Slot m_Slots[kSlots];
};
