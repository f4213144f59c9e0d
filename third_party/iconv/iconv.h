/* Conversion of legacy character sets to UTF-8 on the Windows code-page
   functions: the part of iconv that zbar's QR code text decoding needs. */
#ifndef SCANNER_ICONV_H
#define SCANNER_ICONV_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void *iconv_t;

iconv_t iconv_open(const char *tocode, const char *fromcode);
size_t iconv(iconv_t cd, char **inbuf, size_t *inbytesleft, char **outbuf, size_t *outbytesleft);
int iconv_close(iconv_t cd);

#ifdef __cplusplus
}
#endif

#endif
