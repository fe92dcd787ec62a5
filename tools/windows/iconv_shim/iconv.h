/* The iconv interface libUEMF uses, for the Windows build (Windows has no iconv): conversions
 * between UTF-8, UTF-16LE, UTF-32LE and Latin-1 only, which are all libUEMF asks for. */
#ifndef DRELLOW_ICONV_SHIM_H
#define DRELLOW_ICONV_SHIM_H
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
typedef void *iconv_t;
iconv_t iconv_open(const char *to, const char *from);
size_t iconv(iconv_t cd, char **in, size_t *inleft, char **out, size_t *outleft);
int iconv_close(iconv_t cd);
#ifdef __cplusplus
}
#endif
#endif
