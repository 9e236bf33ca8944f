/*
 * Keeps the table of senders and playback channels under one lock. GetChannelId finds or takes a
 * slot for a voice packet, Speak and Silent follow the notices, and NoteSequence works on the slot
 * number a lookup gave.
 */
#include "mediachannels/audio/voip/speaker_slots.h"

int CSpeakerSlots::GetChannelId(uint32_t sourceId, uint32_t now) {
  std::lock_guard<std::mutex> lock(m_Lock);
  for (int i = 0; i < kVoipSlots; ++i) {
    if (m_Slots[i].sourceId == sourceId) {
      m_Slots[i].lastUse = now;
      return i;
    }
  }
  int pick = -1;
  for (int i = 0; i < kVoipSlots && pick < 0; ++i) {
    if (!m_Slots[i].inUse) pick = i;
  }
  if (pick < 0) {
    pick = 0;
    for (int i = 1; i < kVoipSlots; ++i) {
      // Reached only with all seven in use. Ticks 50, 40, 40 and higher ones after them pick slot
      // 1.
      if (m_Slots[i].lastUse < m_Slots[pick].lastUse) pick = i;
    }
  }
  m_Slots[pick].inUse = true;
  m_Slots[pick].sourceId = sourceId;
  m_Slots[pick].lastUse = now;
  return pick;
}

void CSpeakerSlots::Speak(uint32_t sourceId, uint32_t now) {
  std::lock_guard<std::mutex> lock(m_Lock);
  for (int i = 0; i < kVoipSlots; ++i) {
    if (m_Slots[i].inUse) continue;
    m_Slots[i].inUse = true;
    m_Slots[i].sourceId = sourceId;
    m_Slots[i].lastUse = now;
    return;
  }
}

void CSpeakerSlots::Silent(uint32_t sourceId) {
  std::lock_guard<std::mutex> lock(m_Lock);
  for (int i = 0; i < kVoipSlots; ++i) {
    if (m_Slots[i].sourceId != sourceId) continue;
    m_Slots[i].inUse = false;
    m_Slots[i].sourceId = 0;
    m_Slots[i].lastUse = 0;
    // Another slot held by the same sender stays in use.
    return;
  }
}

void CSpeakerSlots::Clear() {
  std::lock_guard<std::mutex> lock(m_Lock);
  // Covers all eight slots and also the sequence fields, which Silent leaves alone.
  for (Slot& s : m_Slots) s = Slot{};
}

bool CSpeakerSlots::NoteSequence(int slot, uint16_t sequence, uint16_t secondLength) {
  if (slot < 0 || slot >= kSlots) return false;
  std::lock_guard<std::mutex> lock(m_Lock);
  Slot& s = m_Slots[slot];
  // The sum is an int and does not wrap at 65535: after 100, 111 is a jump and 110 is not; after
  // 65530, 5 is not. A last sequence of 0 counts as none.
  const bool jumped = s.lastSecondLength == 16 && s.lastSequence != 0 && sequence > s.lastSequence + 10;
  s.lastSequence = sequence;
  s.lastSecondLength = secondLength;
  return jumped;
}

CSpeakerSlots::Slot CSpeakerSlots::Get(int slot) {
  std::lock_guard<std::mutex> lock(m_Lock);
  return slot >= 0 && slot < kSlots ? m_Slots[slot] : Slot{};
}
