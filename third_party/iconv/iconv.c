#include "iconv.h"

#include <windows.h>
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

struct converter {
    UINT codepage;
};

struct alias {
    const char *name;
    UINT codepage;
};

/* Names are compared upper-cased with '-', '_' and ' ' removed. */
static const struct alias aliases[] = {
    {"UTF8", CP_UTF8},
    {"LATIN1", 28591},
    {"ISO88591", 28591}, {"ISO88592", 28592}, {"ISO88593", 28593}, {"ISO88594", 28594},
    {"ISO88595", 28595}, {"ISO88596", 28596}, {"ISO88597", 28597}, {"ISO88598", 28598},
    {"ISO88599", 28599}, {"ISO885911", 874}, {"ISO885913", 28603}, {"ISO885915", 28605},
    {"SJIS", 932}, {"SHIFTJIS", 932}, {"MSKANJI", 932}, {"WINDOWS31J", 932},
    {"EUCJP", 20932},
    {"GBK", 936}, {"GB2312", 936}, {"EUCCN", 936}, {"GB18030", 54936},
    {"BIG5", 950}, {"BIG5HKSCS", 950},
    {"EUCKR", 949}, {"UHC", 949},
    {"ASCII", 20127}, {"USASCII", 20127},
};

static void normalize(const char *name, char *out, size_t size)
{
    size_t n = 0;
    for (; *name && n + 1 < size; name++) {
        if (*name == '-' || *name == '_' || *name == ' ')
            continue;
        out[n++] = (char)toupper((unsigned char)*name);
    }
    out[n] = '\0';
}

/* A known name, or CPnnn / WINDOWSnnn for any installed code page; 0 if none. */
static UINT codepage_of(const char *name)
{
    char key[32];
    size_t i;
    const char *digits = NULL;
    normalize(name, key, sizeof key);
    for (i = 0; i < sizeof aliases / sizeof aliases[0]; i++)
        if (strcmp(key, aliases[i].name) == 0)
            return aliases[i].codepage;
    if (strncmp(key, "CP", 2) == 0)
        digits = key + 2;
    else if (strncmp(key, "WINDOWS", 7) == 0)
        digits = key + 7;
    if (digits && *digits && strspn(digits, "0123456789") == strlen(digits) && strlen(digits) <= 5)
        return (UINT)strtoul(digits, NULL, 10);
    return 0;
}

iconv_t iconv_open(const char *tocode, const char *fromcode)
{
    struct converter *cd;
    UINT from = codepage_of(fromcode);
    if (codepage_of(tocode) != CP_UTF8 || from == 0 || !IsValidCodePage(from)) {
        errno = EINVAL;
        return (iconv_t)-1;
    }
    cd = malloc(sizeof *cd);
    if (!cd) {
        errno = ENOMEM;
        return (iconv_t)-1;
    }
    cd->codepage = from;
    return cd;
}

/* Windows maps the user-defined ranges of the legacy code pages into the Private
   Use Area. Those bytes are no characters of the charset, and rejecting them lets
   zbar's QR decoder go on to its next candidate charset. */
static int has_private_use(const WCHAR *text, int n)
{
    int i;
    for (i = 0; i < n; i++)
        if (text[i] >= 0xE000 && text[i] <= 0xF8FF)
            return 1;
    return 0;
}

/* Converts the whole input in one step: on any failure nothing is consumed. */
size_t iconv(iconv_t cd, char **inbuf, size_t *inbytesleft, char **outbuf, size_t *outbytesleft)
{
    const struct converter *conv = cd;
    WCHAR *wide;
    int nwide, nout;
    if (cd == (iconv_t)-1 || !cd) {
        errno = EBADF;
        return (size_t)-1;
    }
    /* No shift states to reset: every supported source is stateless. */
    if (!inbuf || !*inbuf || *inbytesleft == 0)
        return 0;
    if (*inbytesleft > INT_MAX) {
        errno = E2BIG;
        return (size_t)-1;
    }
    nwide = MultiByteToWideChar(conv->codepage, MB_ERR_INVALID_CHARS, *inbuf, (int)*inbytesleft, NULL, 0);
    if (nwide <= 0) {
        errno = EILSEQ;
        return (size_t)-1;
    }
    wide = malloc((size_t)nwide * sizeof *wide);
    if (!wide) {
        errno = ENOMEM;
        return (size_t)-1;
    }
    MultiByteToWideChar(conv->codepage, MB_ERR_INVALID_CHARS, *inbuf, (int)*inbytesleft, wide, nwide);
    if (conv->codepage != CP_UTF8 && has_private_use(wide, nwide)) {
        free(wide);
        errno = EILSEQ;
        return (size_t)-1;
    }
    nout = WideCharToMultiByte(CP_UTF8, 0, wide, nwide, NULL, 0, NULL, NULL);
    if (nout <= 0 || (size_t)nout > *outbytesleft) {
        free(wide);
        errno = nout <= 0 ? EILSEQ : E2BIG;
        return (size_t)-1;
    }
    WideCharToMultiByte(CP_UTF8, 0, wide, nwide, *outbuf, nout, NULL, NULL);
    free(wide);
    *inbuf += *inbytesleft;
    *inbytesleft = 0;
    *outbuf += nout;
    *outbytesleft -= (size_t)nout;
    return 0;
}

int iconv_close(iconv_t cd)
{
    if (cd == (iconv_t)-1 || !cd) {
        errno = EBADF;
        return -1;
    }
    free(cd);
    return 0;
}
