/*
 * Bounds-checked string and memory functions.
 *
 * Each checked function tests its arguments in a fixed order, reports the
 * first violated constraint to the process's constraint handler (message,
 * null pointer, code) and returns that code; 0 is success. Not-found
 * results (SAFE_LIB_ENOTFOUND) go to the caller only.
 *
 * Sizes are size_t and never truncated: the memory functions refuse any
 * size of SAFE_LIB_MEM_MAX or more; the string functions have no upper
 * limit. Wide characters are 32 bits and wide lengths count characters.
 *
 * The two handler slots are process-wide and read without a lock; they are
 * meant to be set once at start-up (or by tests).
 */
#ifndef DOCUMENTSHARE_KQUTIL_SAFE_LIB_SAFE_LIB_H_
#define DOCUMENTSHARE_KQUTIL_SAFE_LIB_SAFE_LIB_H_

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#ifndef _RSIZE_T_DEFINED
#define _RSIZE_T_DEFINED
typedef size_t rsize_t;
#endif

#ifndef _ERRNO_T_DEFINED
#define _ERRNO_T_DEFINED
typedef int errno_t;
#endif

/* Result codes. */
#define SAFE_LIB_EOK 0
#define SAFE_LIB_ENULL 400     /* a required pointer is null */
#define SAFE_LIB_EZERO 401     /* a required length is zero */
#define SAFE_LIB_EMAX 403      /* a length exceeds the maximum or the destination */
#define SAFE_LIB_EOVERLAP 404  /* source and destination overlap */
#define SAFE_LIB_ENOSPACE 406  /* the destination has no room for the source */
#define SAFE_LIB_EUNTERM 407   /* a string is not terminated within its limit */
#define SAFE_LIB_ENOTFOUND 409 /* not found; the handler is not called */

/* Memory functions refuse sizes of this value or more (256 MiB). */
#define SAFE_LIB_MEM_MAX ((size_t)0x10000000u)

#ifdef __cplusplus
extern "C" {
#endif

/* Constraint handlers. `ptr` is always null. */
typedef void (*constraint_handler_t)(const char* msg, void* ptr, errno_t error);

/* Installs `handler` (the default one when null); returns the one it replaces. */
constraint_handler_t safe_lib_set_constraint_handler(constraint_handler_t handler);
void invoke_safe_lib_constraint_handler(const char* msg, void* ptr, errno_t error);
void safe_lib_default_constraint_handler(const char* msg, void* ptr, errno_t error);
void safe_lib_ignore_handler(const char* msg, void* ptr, errno_t error);
/* Puts the default handler back into both slots. */
void safe_lib_reset_for_testing(void);

/* Copying and appending strings; on failure dest[0] is cleared once dest and
 * dmax are known valid. */
errno_t strcpy_s(char* dest, rsize_t dmax, const char* src);
errno_t wcscpy_s(wchar_t* dest, rsize_t dmax, const wchar_t* src);
errno_t strncpy_s(char* dest, rsize_t dmax, const char* src, rsize_t slen);
errno_t wcsncpy_s(wchar_t* dest, rsize_t dmax, const wchar_t* src, rsize_t slen);
errno_t strcat_s(char* dest, rsize_t dmax, const char* src);
errno_t wcscat_s(wchar_t* dest, rsize_t dmax, const wchar_t* src);

/* Lengths: characters before the terminator, at most dmax; 0 for null s. */
rsize_t strnlen_s(const char* s, rsize_t dmax);
rsize_t wcsnlen_s(const wchar_t* s, rsize_t dmax);

/* Comparisons store the difference at the stop position in *indicator
 * (0 on failure). */
errno_t strcmp_s(const char* dest, rsize_t dmax, const char* src, int* indicator);
errno_t strcasecmp_s(const char* dest, rsize_t dmax, const char* src, int* indicator);
errno_t wcscmp_s(const wchar_t* dest, rsize_t dmax, const wchar_t* src, int* indicator);
errno_t wcsicmp_s(const wchar_t* dest, rsize_t dmax, const wchar_t* src, int* indicator);
errno_t wcsncmp_s(const wchar_t* dest, const wchar_t* src, rsize_t n, int* indicator);
/* *diff: first non-zero difference of unsigned bytes, 0 if equal, -1 on failure. */
errno_t memcmp_s(const void* dest, rsize_t dmax, const void* src, rsize_t smax, int* diff);

/* Searches. The out pointer is null unless the result is 0. */
errno_t strstr_s(char* dest, rsize_t dmax, const char* src, rsize_t slen, char** substring);
errno_t wcsstr_s(wchar_t* dest, rsize_t dmax, const wchar_t* src, rsize_t slen,
                 wchar_t** substring);
errno_t strfirstchar_s(char* dest, rsize_t dmax, char c, char** first);
errno_t wcsrchr_s(wchar_t* dest, rsize_t dmax, wchar_t ch, wchar_t** found);
/* 0 when src is a prefix of dest, SAFE_LIB_ENOTFOUND when not. */
errno_t strprefix_s(const char* dest, rsize_t dmax, const char* src);
/* Splits dest in place. *dmax is the count still to scan and is updated;
 * *ptr is where a call with a null dest continues. Null when no token. */
char* strtok_s(char* dest, rsize_t* dmax, const char* delim, char** ptr);

/* Memory. memcpy_s refuses overlap, memmove_s allows it; both zero all dmax
 * bytes of dest on a failure found after dest and dmax were checked. */
errno_t memcpy_s(void* dest, rsize_t dmax, const void* src, rsize_t smax);
errno_t memmove_s(void* dest, rsize_t dmax, const void* src, rsize_t smax);
/* Fills len bytes with the low 8 bits of value. */
errno_t cs_memset_s(void* dest, rsize_t len, uint32_t value);
errno_t memzero_s(void* dest, rsize_t len);

/* Unchecked primitives; the moves are correct for overlapping ranges. */
void mem_prim_set(void* dest, size_t len, uint8_t value);
void mem_prim_set16(uint16_t* dest, size_t count, uint16_t value);
void mem_prim_set32(uint32_t* dest, size_t count, uint32_t value);
void mem_prim_move(void* dest, const void* src, size_t len);
void mem_prim_move8(uint8_t* dest, const uint8_t* src, size_t count);
void mem_prim_move16(uint16_t* dest, const uint16_t* src, size_t count);
void mem_prim_move32(uint32_t* dest, const uint32_t* src, size_t count);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* DOCUMENTSHARE_KQUTIL_SAFE_LIB_SAFE_LIB_H_ */
