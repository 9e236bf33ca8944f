// The RTP library's INI-style configuration file and its readers. The home
// folder is the user's configuration folder; the file is
// <home>/conf/<name> (name "tandor.cfg" unless changed), opened read-only.
// Lines: "# comment", "[Section]", "key = value" with optional quotes;
// sections and keys compare without case, the first match wins.
#pragma once

#include <cstddef>
#include <cstdio>

#include "outside/util/cm_string.h"
#include "platform/base/export.h"
#include "rtp/rtplib/config_text.h"

// "<user configuration folder>/", or "" when there is none.
QVX_EXPORT const char* get_tandor_home_dir();
QVX_EXPORT void set_tandor_config_file_name(const CCmString& name);
QVX_EXPORT const char* get_config_file_name();
// "<home>/conf/tandorexp.filter".
QVX_EXPORT const char* get_trace_filter_file_name();
QVX_EXPORT void set_tandor_home_env(const char* path);
QVX_EXPORT void init_config(const char* path);
QVX_EXPORT const char* get_tandor_home_env();

// Finds key in section; copies its value (at most size bytes, terminated)
// into out and answers 1, else 0 with out untouched.
QVX_EXPORT int read_init_file(FILE* file, const char* section, const char* key, char* out,
                              size_t size);

QVX_EXPORT bool get_string_param(const char* section, const char* key, char* out, size_t size);
QVX_EXPORT int get_int_param(const char* section, const char* key);
QVX_EXPORT unsigned short get_uint16_param(const char* section, const char* key);
QVX_EXPORT unsigned long get_uint32_param(const char* section, const char* key);
// True only for "TRUE" in any case; an absent or empty value gives the default.
QVX_EXPORT bool get_bool_param(const char* section, const char* key, bool defaultValue);
QVX_EXPORT int get_int_from_profile(const char* section, const char* key, int defaultValue,
                                    const char* path);
QVX_EXPORT int get_string_from_profile(const char* section, const char* key,
                                       const char* defaultValue, char* out, size_t size,
                                       const char* path);
