// Small helpers of the T.120 support code: one element out of an XML-like
// text, URL percent-encoding, INI-style profile files, the local IPv4
// address, path helpers and a second base64 coder. Null required arguments
// of the XML and URL helpers are reported on the text trace and answered
// with the default. Single-threaded: get_local_ip's answer and the x64_
// decode table are process-wide.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// XML elements. out has room for max + 1 bytes; it first receives the
// default (at most max - 1 characters). The answer is out holding the
// element's trimmed value when that is at most max characters, else def.
const char* xml_get_string(const char* doc, const char* tag, int max, char* out, const char* def);
uint32_t xml_get_uint32(const char* doc, const char* tag, uint32_t def);
int32_t xml_get_int32(const char* doc, const char* tag, int32_t def);
uint16_t xml_get_uint16(const char* doc, const char* tag, uint16_t def);
int16_t xml_get_int16(const char* doc, const char* tag, int16_t def);

// Space as "+", ASCII letters and digits as they are, any other byte as
// "%xx" (lowercase); stops before the output would pass capacity - 3.
char* url_string_encode(const char* src, char* out, int capacity);

// Profiles: "[section]" headers, "key=value" entries, "#" comments;
// sections and keys compare without regard to case, quotes around a value
// go. Lines are taken 2047 characters at a time.
bool read_init_file(FILE* file, const char* section, const char* key, char* out, int max);
int get_int_from_profile(const char* section, const char* key, int def, const char* path);
// The length of out.
int get_string_from_profile(const char* section, const char* key, const char* def, char* out, int max,
                            const char* path);
int set_string_to_profile(const char* section, const char* key, const char* value, const char* path);
// Sets key in section: replaces its entry, or inserts one at the end of
// the section, or appends the section and the entry. The profile is saved
// whole through a temporary renamed over it. 1 done, 0 not.
int write_init_file(const char* path, const char* section, const char* key, const char* value);
// False only when nothing is at path.
bool is_file_exist(const char* path);

// The first IPv4 address with a netmask that is not 127.0.0.1 or 0.0.0.0,
// else "0.0.0.0"; the buffer is rewritten by every call.
const char* get_local_ip();
void get_module_path(const char* ignored, std::string& out);
// What follows the last "\" or, without one, the last "/".
const char* get_file_name(const char* path);
// There is no registry here: the defaults.
const char* reg_get_string(const char* key, const char* name, const char* def);
int reg_get_int(const char* key, int def);

// Base64 ("+/", "=" padding). Both answer 0 when capacity is too small.
int x64_calc_encode_buf_size(int n);
int x64_encode(const uint8_t* in, int n, char* out, int capacity);
void x64_init_decode_table();
int x64_calc_decode_buf_size(int len);
// len / 4 groups, each 3 bytes, 2 with a final "=", 1 with two.
int x64_decode(const char* in, int len, uint8_t* out, int capacity);
