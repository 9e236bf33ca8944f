// The recorded-session reader's interfaces and exports. Its user creates
// readers, gives each a sink and feeds it one recorded session block per
// HandleMmSessionData call; the media plug-ins find the loaded bundle by
// identifier and hand it the session key through SetMmEncryInfo, which
// then holds for every reader of the process. One thread; nothing locks.
#pragma once

#include <cstdint>

// CFBundleIdentifier of QVXSess.bundle.
constexpr char kQVXSessBundleIdentifier[] = "com.qvx.QVXSess";

// Implemented by the reader's user. Slots are called in this order across
// the bundle boundary; the payload is valid only during the call.
class IMmSessionReaderSink {
 public:
  // Application commands.
  virtual void OnMmSessionCommand(unsigned long id, unsigned char* payload, unsigned long len) = 0;
  // Application data and voice packets.
  virtual void OnMmSessionData(unsigned long id, unsigned char* payload, unsigned long len) = 0;

 protected:
  ~IMmSessionReaderSink() = default;
};

class IMmSessionReader {
 public:
  // 1 for a null sink, else 0.
  virtual int Initlize(IMmSessionReaderSink* sink) = 0;
  // One recorded block: 0 handled, -1 not decodable or not decryptable
  // (nothing more is delivered), 2 no known PDU type. id reaches every
  // sink call unchanged.
  virtual int HandleMmSessionData(unsigned long id, unsigned char* data, unsigned long len) = 0;
  virtual ~IMmSessionReader() = default;
};

extern "C" {
// 0 and a new reader without sink in *out; 1 for a null out.
int CreateMmSessionReader(IMmSessionReader** out);
// 1 when p or *p is null; else the reader is deleted, *p nulled, 0.
int DestroyMmSessionReader(IMmSessionReader** p);
// Initialises the process's session decryptor: 0, 1 for bad arguments, or
// the decryptor's error code.
int SetMmEncryInfo(std::uint32_t confId, std::uint32_t siteId, std::uint32_t meetingKey, const char* randomNum,
                   int randomNumLen, std::uint8_t keyVersion, std::uint8_t* iv, int ivLen);
}

using CreateMmSessionReaderProc = int (*)(IMmSessionReader**);
using DestroyMmSessionReaderProc = int (*)(IMmSessionReader**);
using SetMmEncryInfoProc = int (*)(std::uint32_t, std::uint32_t, std::uint32_t, const char*, int, std::uint8_t,
                                   std::uint8_t*, int);
