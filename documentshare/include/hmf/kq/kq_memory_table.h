// Process-wide table of reference-counted memory blocks addressed by small
// integer handles (index + 1; 0 is never valid). Every copy in or out is
// range-checked against the block's size. Event-loop thread only.
#pragma once

#include <stdint.h>

#define KQMEM_OK 0
#define KQMEM_NOT_INITIALIZED 2101 /* no allocation request has passed the checks yet */
#define KQMEM_BAD_REQUEST 2102     /* size 0, size above the maximum, or no handle pointer */
#define KQMEM_OUT_OF_MEMORY 2103
#define KQMEM_INVALID_HANDLE 2104
#define KQMEM_OUT_OF_RANGE 2105 /* the byte range lies outside the block */

/* Largest block, in bytes. */
#define KQMEM_MAX_BLOCK 30000000u

#ifdef __cplusplus
extern "C" {
#endif

uint32_t KQMemoryAlloc(uint32_t size, uint32_t* handle);
uint32_t KQMemoryAddRef(uint32_t handle);
uint32_t KQMemoryRelease(uint32_t handle);
uint32_t KQMemoryGetSize(uint32_t handle, uint32_t* size);
/* *length is read, never changed; a length of 0 copies nothing and succeeds. */
uint32_t KQMemoryWrite(uint32_t handle, uint32_t offset, const void* src, const uint32_t* length);
uint32_t KQMemoryRead(uint32_t handle, uint32_t offset, void* dest, const uint32_t* length);

/* Frees every block and the table and returns to the uninitialised state. */
void KQMemoryResetForTesting(void);

#ifdef __cplusplus
}
#endif
