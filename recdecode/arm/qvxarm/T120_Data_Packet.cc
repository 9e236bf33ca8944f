/*
 * Hands ownership of a packet's buffer in and out, and lets one packet hold a counted reference to
 * another.
 */
#include "recdecode/arm/qvxarm/T120_Data_Packet.h"

unsigned char* T120_Data_Packet::alloc_buffer(uint32_t size) {
  if (size == 0) return nullptr;
  delete[] buffer_;
  // Cleared first, so a throwing new leaves no freed pointer for the destructor.
  buffer_ = nullptr;
  buffer_ = new unsigned char[size];
  raw_length_ = size;
  return buffer_;
}

void T120_Data_Packet::release_buffer() {
  delete[] buffer_;
  buffer_ = nullptr;
}

void T120_Data_Packet::attach_buffer(unsigned char* buffer, uint32_t length) {
  if (buffer == nullptr) return;
  if (buffer != buffer_) delete[] buffer_;
  buffer_ = buffer;
  raw_length_ = length;
}

void T120_Data_Packet::detach_buffer(unsigned char*& buffer, uint32_t& length) {
  buffer = buffer_;
  length = raw_length_;
  buffer_ = nullptr;
  raw_length_ = 0;
}

MCS_KQData_Packet::~MCS_KQData_Packet() {
  if (attached_ != nullptr) attached_->release_reference();
}

void MCS_KQData_Packet::attach_kqdata_packet(ITP_Data_Packet* packet) {
  // Added before the release: attaching the same packet again could otherwise destroy it.
  if (packet != nullptr) packet->add_reference();
  if (attached_ != nullptr) attached_->release_reference();
  attached_ = packet;
}
