// Fields of an H.264 NAL unit header and of the three-octet SVC extension
// that follows it in prefix (14) and coded slice extension (20) units. Each
// operation takes the header octet (the one after the start code). The
// OR-ing setters expect the field to be zero; nothing is checked.
#pragma once

class CSvcNAL {
 public:
  static int GetNALType(const unsigned char* nal) { return nal[0] & 0x1F; }
  static void SetNALType(unsigned char* nal, unsigned char type) { nal[0] |= type; }

  static int GetIdrFlag(const unsigned char* nal) { return (nal[1] >> 6) & 0x01; }
  static void SetIdrFlag(unsigned char* nal) { nal[1] |= 0x40; }

  static int GetPriorityId(const unsigned char* nal) { return nal[1] & 0x3F; }
  static void SetPriorityId(unsigned char* nal, unsigned char id) {
    nal[1] = static_cast<unsigned char>((nal[1] & 0xC0) | (id & 0x3F));
  }

  static int GetNoInterLayerPredFlag(const unsigned char* nal) { return (nal[2] >> 7) & 0x01; }
  static void SetNoInterLayerPredFlag(unsigned char* nal) { nal[2] |= 0x80; }

  // The dependency id.
  static int GetSpatialId(const unsigned char* nal) { return (nal[2] >> 4) & 0x07; }
  static void SetSpatialId(unsigned char* nal, unsigned char id) {
    nal[2] |= static_cast<unsigned char>((id << 4) & 0x70);
  }

  static int GetQualityId(const unsigned char* nal) { return nal[2] & 0x0F; }
  static void SetQualityId(unsigned char* nal, unsigned char id) { nal[2] |= static_cast<unsigned char>(id & 0x0F); }

  static int GetTemporalId(const unsigned char* nal) { return (nal[3] >> 5) & 0x07; }
  static void SetTemporalId(unsigned char* nal, unsigned char id) { nal[3] |= static_cast<unsigned char>(id << 5); }
};
