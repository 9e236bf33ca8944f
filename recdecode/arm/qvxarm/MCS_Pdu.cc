/*
 * Runs a body's one field list through a reader, a writer or a sizer, and holds the longer
 * user-data, count and text steps of the first two. encode, decode and calc_encode_buf_size each
 * build a walker and hand it to visit, while the two static helpers drive a walker directly for a
 * single user-data field. Bad lengths and counts leave by t120_throw, so the return value of
 * encode and decode is 1 whenever they return at all.
 */
#include "recdecode/arm/qvxarm/MCS_Pdu.h"

void MCS_User_Data::assign(const unsigned char* bytes, uint32_t n) {
  // make_unique zeroes the array, so the extra byte is the terminator.
  owned = std::make_unique<unsigned char[]>(size_t{n} + 1);
  if (n != 0) std::memcpy(owned.get(), bytes, n);
  data = owned.get();
  length = n;
}

unsigned char MCS_Pdu::encode(T120_Byte_Stream& out) {
  T120FieldWriter writer(out);
  visit(writer);
  return 1;
}

unsigned char MCS_Pdu::decode(T120_Byte_Stream& in) {
  T120FieldReader reader(in);
  visit(reader);
  return 1;
}

uint32_t MCS_Pdu::calc_encode_buf_size() {
  T120FieldSizer sizer;
  visit(sizer);
  return static_cast<uint32_t>(std::min<uint64_t>(fixed_bound() + sizer.total(), UINT32_MAX));
}

void MCS_Pdu::decode_ud(T120_Byte_Stream& in, MCS_User_Data& ud) {
  T120FieldReader reader(in);
  reader.ud(ud, UINT32_MAX, UINT32_MAX, true);
}

void MCS_Pdu::encode_ud(T120_Byte_Stream& out, const MCS_User_Data& ud) {
  T120FieldWriter writer(out);
  writer.ud(const_cast<MCS_User_Data&>(ud), UINT32_MAX, UINT32_MAX, true);
}

void T120FieldReader::ud(MCS_User_Data& ud, uint32_t max, uint32_t, bool bytes) {
  uint32_t length = 0;
  in_ >> length;
  ud.clear();
  ud.length = length;
  if (!bytes || length == 0) return;
  // Checked before the bytes are pointed at or copied: a length of 1000 with 10 bytes left throws
  // here.
  if (length > max || length > in_.remaining()) t120_throw();
  if (packet_ != nullptr) {
    // The bytes stay in the packet the body holds.
    ud.data = in_.get_data() + in_.tell();
    in_.skip(static_cast<int32_t>(length));
    return;
  }
  ud.assign(in_.get_data() + in_.tell(), length);
  in_.skip(static_cast<int32_t>(length));
}

void T120FieldWriter::ud(MCS_User_Data& ud, uint32_t max, uint32_t, bool bytes) {
  if (!bytes) {
    out_ << ud.length;
    return;
  }
  if (ud.length > max || (ud.length != 0 && ud.data == nullptr)) t120_throw();
  out_ << ud.length;
  if (!ud_seen_) {
    ud_seen_ = true;
    first_ud_position_ = out_.tell();
  }
  out_.write(ud.data, ud.length);
}

size_t T120FieldReader::count(size_t, uint32_t max, int width) {
  uint32_t n = 0;
  if (width == 2) {
    uint16_t n16 = 0;
    in_ >> n16;
    n = n16;
  } else {
    in_ >> n;
  }
  if (n > max) t120_throw();
  return n;
}

size_t T120FieldWriter::count(size_t current, uint32_t max, int width) {
  // A two-byte count must also fit in 16 bits, or 65536 would go out as 0.
  if (current > max || (width == 2 && current > UINT16_MAX)) t120_throw();
  if (width == 2) {
    out_ << static_cast<uint16_t>(current);
  } else {
    out_ << static_cast<uint32_t>(current);
  }
  return current;
}

void T120FieldWriter::text(char* buffer, uint32_t size) {
  if (strnlen(buffer, size) >= size) t120_throw();
  out_ << static_cast<const char*>(buffer);
}
