// The player framework's exports, as the launcher binds them by name.
// Texts are zero-terminated byte strings or null; they are borrowed for the
// call only, so the framework copies what it keeps. Every function but
// QVXNewInstance takes the framework handle first.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t (*QVXNewInstanceProc)(uint32_t a, uint32_t b);
typedef int32_t (*QVXDeleteInstanceProc)(uint32_t handle);
typedef void (*QVX2_SetControlParamsProc)(uint32_t handle, int32_t mode, const char* p1,
                                          const char* p2, const char* p3, const char* p4,
                                          const char* p5, const char* p6, const char* p7,
                                          const char* p8, const char* p9, const char* p10,
                                          const char* p11, const char* p12);
typedef int32_t (*QVX2_SetControlParams2Proc)(uint32_t handle, int32_t mode, const char* text);
typedef void (*QVX2_SetAdditionParamsProc)(uint32_t handle, const char* p1, const char* p2,
                                           const char* p3, const char* p4, const char* p5,
                                           const char* p6, const char* p7, const char* p8);
typedef void (*QVX2_SetServerTypeProc)(uint32_t handle, const char* server_type);
typedef void (*QVX2_SetCertInfoProc)(uint32_t handle, const char* certificate,
                                     const char* status);

#ifdef __cplusplus
}  // extern "C"
#endif
