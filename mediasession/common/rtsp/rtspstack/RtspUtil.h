// The RTSP vocabulary this stack knows: method and header names with their
// numbers, status codes with their reason phrases, and the version text.
// The tables are constant data, readable from any thread.
#pragma once

#include "mediasession/common/rtsp/rtspstack/CharDataParser.h"
#include "platform/base/export.h"

enum RtspMethodsType {
  RTSP_NO_METHOD = 0,
  RTSP_ANNOUNCE_METHOD = 1,
  RTSP_DESCRIBE_METHOD = 2,
  RTSP_PLAY_METHOD = 3,
  RTSP_RECORD_METHOD = 4,
  RTSP_SETUP_METHOD = 5,
  RTSP_TEARDOWN_METHOD = 6,
  RTSP_PAUSE_METHOD = 7,
  RTSP_GET_PARAMETER_METHOD = 8,
  RTSP_OPTIONS_METHOD = 9,
  RTSP_REDIRECT_METHOD = 10,
  RTSP_SET_PARAMETER_METHOD = 11,
  RTSP_UNKNOWN_METHOD = 12,
};

enum RtspHeadersType {
  RTSP_ACCEPT_HDR = 0,
  RTSP_CSEQ_HDR = 1,
  RTSP_RANGE_HDR = 2,
  RTSP_SESSION_HDR = 3,
  RTSP_TRANSPORT_HDR = 4,
  RTSP_BLOCKSIZE_HDR = 5,
  RTSP_CONTENT_BASE_HDR = 6,
  RTSP_CONTENT_LENGTH_HDR = 7,
  RTSP_CONTENT_TYPE_HDR = 8,
  RTSP_LOCATION_HDR = 27,
  RTSP_PUBLIC_HDR = 30,
  RTSP_RTP_INFO_HDR = 34,
  RTSP_PING_HDR = 44,
  RTSP_DELAY_REPORT_HDR = 45,
  RTSP_REQUIRED_VERSION_HDR = 46,
  RTSP_CLIENT_VERSION_HDR = 47,
  RTSP_FEATURES_HDR = 48,
  RTSP_CONF_ID_VER_HDR = 49,
  RTSP_UNKNOWN_HDR = 50,
};

class QVX_EXPORT RtspUtil {
 public:
  static constexpr int kMethodCount = 13;
  static constexpr int kHeaderCount = 50;
  static constexpr int kStatusCount = 45;

  // 12 for an empty or unknown name.
  static int GetMethodInNumber(const CharData& aName);
  // RTSP_UNKNOWN_HDR for an empty or unknown name.
  static int GetHeaderInNumber(const CharData& aName);

  static const CharData s_Methods[kMethodCount];
  static const CharData s_Headers[kHeaderCount];
  static const CharData s_StatusCodeStrings[kStatusCount];
  static const CharData s_StatusStrings[kStatusCount];
  static const CharData s_Version;
};
