/*
 * Holds the RTSP name tables and turns a received method or header name into its number. The
 * position of a text in its table is its number, so the tables and the enums in the header have to
 * keep the same order. The two lookups scan their table from the start, ignoring case, and fall
 * back to the unknown number. Status codes and reason phrases sit in two parallel tables that
 * share one index.
 */
#include "mediasession/common/rtsp/rtspstack/RtspUtil.h"

// Takes the length from the literal's array size without its final zero, so "PLAY" gives 4. It
// works for string literals only: with a pointer, sizeof would measure the pointer.
#define RTSP_TEXT(s) CharData(s, static_cast<int>(sizeof(s) - 1))

// Indexed by RtspMethodsType: SETUP stands at 5, which is RTSP_SETUP_METHOD. The empty texts at 0
// and 12 fill the slots for no method and unknown method, so that those numbers can be used as an
// index too.
constinit const CharData RtspUtil::s_Methods[kMethodCount] = {
    RTSP_TEXT(""),         RTSP_TEXT("ANNOUNCE"), RTSP_TEXT("DESCRIBE"),      RTSP_TEXT("PLAY"),
    RTSP_TEXT("RECORD"),   RTSP_TEXT("SETUP"),    RTSP_TEXT("TEARDOWN"),      RTSP_TEXT("PAUSE"),
    RTSP_TEXT("GET_PARAMETER"), RTSP_TEXT("OPTIONS"), RTSP_TEXT("REDIRECT"), RTSP_TEXT("SET_PARAMETER"),
    RTSP_TEXT(""),
};

// Indexed by RtspHeadersType, which names only some of the rows. Inserting a row moves all later
// ones: Location has to stay at 27 and Ping at 44.
constinit const CharData RtspUtil::s_Headers[kHeaderCount] = {
    RTSP_TEXT("Accept"),           RTSP_TEXT("Cseq"),
    RTSP_TEXT("Range"),            RTSP_TEXT("Session"),
    RTSP_TEXT("Transport"),        RTSP_TEXT("Blocksize"),
    RTSP_TEXT("Content-Base"),     RTSP_TEXT("Content-length"),
    RTSP_TEXT("Content-Type"),     RTSP_TEXT("Accept-Encoding"),
    RTSP_TEXT("Accept-Language"),  RTSP_TEXT("Allow"),
    RTSP_TEXT("Authorization"),    RTSP_TEXT("Bandwidth"),
    RTSP_TEXT("Cache-Control"),    RTSP_TEXT("Conference"),
    RTSP_TEXT("Connection"),       RTSP_TEXT("Content-Encoding"),
    RTSP_TEXT("Content-Language"), RTSP_TEXT("Content-Location"),
    RTSP_TEXT("Date"),             RTSP_TEXT("Expires"),
    RTSP_TEXT("From"),             RTSP_TEXT("Host"),
    RTSP_TEXT("If-Match"),         RTSP_TEXT("If-Modified-Since"),
    RTSP_TEXT("Last-Modified"),    RTSP_TEXT("Location"),
    RTSP_TEXT("Proxy-Authenticate"), RTSP_TEXT("Proxy-Require"),
    RTSP_TEXT("Public"),           RTSP_TEXT("Referer"),
    RTSP_TEXT("Retry-After"),      RTSP_TEXT("Require"),
    RTSP_TEXT("RTP-Info"),         RTSP_TEXT("Scale"),
    RTSP_TEXT("Server"),           RTSP_TEXT("Speed"),
    RTSP_TEXT("Timestamp"),        RTSP_TEXT("Unsupported"),
    RTSP_TEXT("User-Agent"),       RTSP_TEXT("Vary"),
    RTSP_TEXT("Via"),              RTSP_TEXT("WWW-Authenticate"),
    RTSP_TEXT("Ping"),             RTSP_TEXT("DelayReport"),
    RTSP_TEXT("RequiredVersion"),  RTSP_TEXT("ClientVersion"),
    RTSP_TEXT("Features"),         RTSP_TEXT("ConfIdVer"),
};

// Row n belongs to row n of s_StatusStrings, so a new code needs an entry at the same place in
// both. Callers use the row, not the code: row 2 is 200 and row 38 is 501.
constinit const CharData RtspUtil::s_StatusCodeStrings[kStatusCount] = {
    RTSP_TEXT(""),    RTSP_TEXT("100"), RTSP_TEXT("200"), RTSP_TEXT("201"), RTSP_TEXT("250"), RTSP_TEXT("300"),
    RTSP_TEXT("301"), RTSP_TEXT("302"), RTSP_TEXT("303"), RTSP_TEXT("305"), RTSP_TEXT("400"), RTSP_TEXT("401"),
    RTSP_TEXT("402"), RTSP_TEXT("403"), RTSP_TEXT("404"), RTSP_TEXT("405"), RTSP_TEXT("406"), RTSP_TEXT("407"),
    RTSP_TEXT("408"), RTSP_TEXT("410"), RTSP_TEXT("411"), RTSP_TEXT("412"), RTSP_TEXT("413"), RTSP_TEXT("414"),
    RTSP_TEXT("415"), RTSP_TEXT("451"), RTSP_TEXT("452"), RTSP_TEXT("453"), RTSP_TEXT("454"), RTSP_TEXT("455"),
    RTSP_TEXT("456"), RTSP_TEXT("457"), RTSP_TEXT("458"), RTSP_TEXT("459"), RTSP_TEXT("460"), RTSP_TEXT("461"),
    RTSP_TEXT("462"), RTSP_TEXT("500"), RTSP_TEXT("501"), RTSP_TEXT("502"), RTSP_TEXT("503"), RTSP_TEXT("504"),
    RTSP_TEXT("505"), RTSP_TEXT("551"), RTSP_TEXT("0"),
};

// The last row is empty, like row 0, and pairs with the code text "0".
constinit const CharData RtspUtil::s_StatusStrings[kStatusCount] = {
    RTSP_TEXT(""),
    RTSP_TEXT("Continue"),
    RTSP_TEXT("OK"),
    RTSP_TEXT("Created"),
    RTSP_TEXT("Low on Storage Space"),
    RTSP_TEXT("Multiple Choices"),
    RTSP_TEXT("Moved Permanently"),
    RTSP_TEXT("Moved Temporarily"),
    RTSP_TEXT("See Other"),
    RTSP_TEXT("Use Proxy"),
    RTSP_TEXT("Bad Request"),
    RTSP_TEXT("Unauthorized"),
    RTSP_TEXT("Payment Required"),
    RTSP_TEXT("Forbidden"),
    RTSP_TEXT("Not Found"),
    RTSP_TEXT("Method Not Allowed"),
    RTSP_TEXT("Not Acceptable"),
    RTSP_TEXT("Proxy Authentication Required"),
    RTSP_TEXT("Request Time-out"),
    RTSP_TEXT("Gone"),
    RTSP_TEXT("Length Required"),
    RTSP_TEXT("Precondition Failed"),
    RTSP_TEXT("Request Entity Too Large"),
    RTSP_TEXT("Request-URI Too Large"),
    RTSP_TEXT("Unsupported Media Type"),
    RTSP_TEXT("Parameter Not Understood"),
    RTSP_TEXT("Conference Not Found"),
    RTSP_TEXT("Not Enough Bandwidth"),
    RTSP_TEXT("Session Not Found"),
    RTSP_TEXT("Method Not Valid in this State"),
    RTSP_TEXT("Header Field Not Valid For Resource"),
    RTSP_TEXT("Invalid Range"),
    RTSP_TEXT("Parameter Is Read-Only"),
    RTSP_TEXT("Aggregate Option Not Allowed"),
    RTSP_TEXT("Only Aggregate Option Allowed"),
    RTSP_TEXT("Unsupported Transport"),
    RTSP_TEXT("Destination Unreachable"),
    RTSP_TEXT("Internal Server Error"),
    RTSP_TEXT("Not Implemented"),
    RTSP_TEXT("Bad Gateway"),
    RTSP_TEXT("Service Unavailable"),
    RTSP_TEXT("Gateway Timeout"),
    RTSP_TEXT("RTSP Version not supported"),
    RTSP_TEXT("Option Not Supported"),
    RTSP_TEXT(""),
};

// constinit has this and the tables ready before any dynamic initialization, so static objects
// elsewhere can read them while they are being constructed.
constinit const CharData RtspUtil::s_Version = RTSP_TEXT("RTSP/1.0");

#undef RTSP_TEXT

int RtspUtil::GetMethodInNumber(const CharData& aName) {
  // Handled ahead of the scan because slot 0 holds an empty text that an empty name could match.
  if (aName.IsEmpty()) return RTSP_UNKNOWN_METHOD;
  // The bound of 12 leaves out the empty last slot. "setup" is compared with slots 0 to 5 and
  // returns 5.
  for (int i = 0; i < RTSP_UNKNOWN_METHOD; ++i)
    if (aName.IsEqualNoCase(s_Methods[i].GetData(), static_cast<unsigned>(s_Methods[i].GetLength()))) return i;
  return RTSP_UNKNOWN_METHOD;
}

int RtspUtil::GetHeaderInNumber(const CharData& aName) {
  if (aName.IsEmpty()) return RTSP_UNKNOWN_HDR;
  // All 50 rows are real names, so RTSP_UNKNOWN_HDR, which is 50, lies one past the end and must
  // not be used as an index into s_Headers.
  for (int i = 0; i < kHeaderCount; ++i)
    if (aName.IsEqualNoCase(s_Headers[i].GetData(), static_cast<unsigned>(s_Headers[i].GetLength()))) return i;
  return RTSP_UNKNOWN_HDR;
}
