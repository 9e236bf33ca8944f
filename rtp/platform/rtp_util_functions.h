// Exported helpers of the RTP library: Base64 (RFC 4648), values of XML
// tags, form URL encoding, IPv4 addresses, ticks, sleeping, the application
// folder and a decimal converter. Output buffers are checked against the
// sizes given.
#pragma once

#include <cstddef>

#include "platform/base/export.h"

QVX_EXPORT void xbase64_init_decode_table();
// 4 * (len / 3) + 4: enough for any input of len bytes.
QVX_EXPORT int xbase64_calc_encode_buf_size(const unsigned char* data, int len);
// Characters written (no terminating zero); 0 and nothing written when the
// result would not fit outSize.
QVX_EXPORT int xbase64_encode(const unsigned char* in, int len, char* out, int outSize);
// Bytes written from len / 4 whole groups; 0 and nothing written when they
// would not fit outSize.
QVX_EXPORT int xbase64_decode(const char* in, int len, unsigned char* out, int outSize);

// The trimmed text between <tag> and </tag>, copied into out (which holds
// maxLen + 1 bytes) when it is at most maxLen characters; else fallback.
QVX_EXPORT char* get_string_from_XML(const char* xml, const char* tag, int maxLen, char* out,
                                     char* fallback);
QVX_EXPORT char* xml_get_string(const char* xml, const char* tag, unsigned short maxLen, char* out,
                                char* fallback);
QVX_EXPORT unsigned int get_uint32_from_XML(const char* xml, const char* tag,
                                            unsigned int defaultValue);
QVX_EXPORT unsigned long xml_get_uint32(const char* xml, const char* tag,
                                        unsigned long defaultValue);
QVX_EXPORT int get_int32_from_XML(const char* xml, const char* tag, int defaultValue);
QVX_EXPORT long xml_get_int32(const char* xml, const char* tag, long defaultValue);
QVX_EXPORT unsigned short xml_get_uint16(const char* xml, const char* tag,
                                         unsigned short defaultValue);
QVX_EXPORT short xml_get_int16(const char* xml, const char* tag, short defaultValue);
QVX_EXPORT double get_double_from_XML(const char* xml, const char* tag, double defaultValue);

// Space -> "+", letters and digits kept, any other byte "%xx"; answers the
// length written (out is always terminated when outSize > 0).
QVX_EXPORT int url_string_encode(const char* in, char* out, int outSize);

QVX_EXPORT bool is_ip_address(const char* text);
// out holds at least 16 bytes.
QVX_EXPORT bool resolve_2_ip(const char* host, char* out);
QVX_EXPORT bool resolve_to_ip(const char* host, char* out);
QVX_EXPORT unsigned int ip_2_id(const char* text);
QVX_EXPORT const char* id_2_ip(unsigned int value);
QVX_EXPORT const char* get_local_ip();
QVX_EXPORT const char* get_local_ip_address();
// "proto://host:port" of at most 64 characters; 1 on success, else 0.
QVX_EXPORT int transport_address_parse(const char* url, char* proto, int protoSize, char* ip,
                                       int ipSize, unsigned short* port);

QVX_EXPORT unsigned int get_tick_count();
QVX_EXPORT unsigned int calculate_tick_interval(unsigned int a, unsigned int b);
QVX_EXPORT void ms_sleep(unsigned int ms);
// The folder four levels above the executable; its length, 0 on failure.
QVX_EXPORT int MMP_GetCurrentModuleParentPath(char* out, int size);

// Decimal text of value; 0, or 10001 when out is null, size <= 2 or the
// text does not fit.
template <class T>
int xtoa_tnd(T value, char* out, int size);
extern template QVX_EXPORT int xtoa_tnd<long long>(long long value, char* out, int size);
