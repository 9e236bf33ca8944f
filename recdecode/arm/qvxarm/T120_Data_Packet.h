// Data packets: an owned buffer holding an encoded PDU or a run of user data.
#pragma once

#include <cstdint>

#include "recdecode/arm/qvxarm/T120_Object.h"

// A packet as transports see it.
class ITP_Data_Packet {
 public:
  virtual void add_reference() = 0;
  virtual void release_reference() = 0;
  virtual unsigned char* get_packet_buffer() = 0;
  virtual uint32_t get_packet_offset() = 0;
  virtual uint32_t get_packet_length() = 0;

 protected:
  ~ITP_Data_Packet() = default;
};

class T120_Data_Packet : public T120_Object, public ITP_Data_Packet {
 public:
  T120_Data_Packet() = default;
  ~T120_Data_Packet() override { delete[] buffer_; }

  void add_reference() override { T120_Object::add_reference(); }
  void release_reference() override { T120_Object::release_reference(); }
  unsigned char* get_packet_buffer() override { return buffer_; }
  uint32_t get_packet_offset() override { return packet_offset_; }
  virtual void set_packet_offset(uint32_t offset) { packet_offset_ = offset; }
  uint32_t get_packet_length() override { return packet_length_; }
  virtual void set_packet_length(uint32_t length) { packet_length_ = length; }
  virtual uint32_t get_raw_length() { return raw_length_; }
  virtual void set_raw_length(uint32_t length) { raw_length_ = length; }
  // A size of 0 gives null and changes nothing; otherwise a new buffer
  // replaces the old one.
  virtual unsigned char* alloc_buffer(uint32_t size);
  virtual unsigned char* alloc_buffer() { return alloc_buffer(raw_length_); }
  virtual void release_buffer();
  // Takes ownership of BUFFER (from new[]); null is ignored.
  virtual void attach_buffer(unsigned char* buffer, uint32_t length);
  virtual void detach_buffer(unsigned char*& buffer, uint32_t& length);

 private:
  unsigned char* buffer_ = nullptr;
  uint32_t raw_length_ = 0;
  uint32_t packet_offset_ = 0;
  uint32_t packet_length_ = 0;
};

// A packet that stands for another one.
class MCS_KQData_Packet : public T120_Data_Packet {
 public:
  MCS_KQData_Packet() { set_obj_key_prefix("MCS_KQData_Packet_"); }
  ~MCS_KQData_Packet() override;

  void attach_kqdata_packet(ITP_Data_Packet* packet);
  unsigned char* get_packet_buffer() override { return attached_ ? attached_->get_packet_buffer() : nullptr; }
  uint32_t get_packet_offset() override { return attached_ ? attached_->get_packet_offset() : 0; }
  uint32_t get_packet_length() override { return attached_ ? attached_->get_packet_length() : 0; }

 private:
  ITP_Data_Packet* attached_ = nullptr;
};
