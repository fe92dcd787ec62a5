/* See iconv.h. Each call converts whole characters while input and room remain, as iconv does:
 * EINVAL for a character cut at the end of the input, EILSEQ for a malformed one or one the
 * target cannot hold, E2BIG when the output is full. */
#include "iconv.h"
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

/* Converts text between four encodings by way of a code point: iconv loops, letting decode read
   one character and encode write it. The handle is a heap-allocated pair of encoding numbers that
   iconv_open makes and iconv_close frees. Numbering starts at 1 so that 0 can mean an unknown
   name. decode and encode both return a byte count, 0 for too few bytes or too little room, or -1
   for an error, which iconv turns into errno. */
enum { UTF8 = 1, UTF16LE, UTF32LE, LATIN1 };
struct conversion { int to, from; };

static int encoding(const char *name)
{
    if (!strcasecmp(name, "UTF-8") || !strcasecmp(name, "UTF8")) return UTF8;
    if (!strcasecmp(name, "UTF-16LE")) return UTF16LE;
    if (!strcasecmp(name, "UTF-32LE")) return UTF32LE;
    if (!strcasecmp(name, "LATIN1") || !strcasecmp(name, "ISO-8859-1")) return LATIN1;
    return 0;
}

iconv_t iconv_open(const char *to, const char *from)
{
    struct conversion *c;
    int t = encoding(to), f = encoding(from);
    /* Failure is (iconv_t)-1, not null, so callers must compare against that value. Names must
       match in full apart from case: plain "UTF-16" is refused. */
    if (!t || !f) { errno = EINVAL; return (iconv_t)-1; }
    c = malloc(sizeof *c);
    if (!c) { errno = ENOMEM; return (iconv_t)-1; }
    c->to = t; c->from = f;
    return c;
}

int iconv_close(iconv_t cd) { free(cd); return 0; }

/* One character from in: its length in bytes, 0 when cut short, -1 when malformed. */
static int decode(int from, const unsigned char *in, size_t left, uint32_t *cp)
{
    switch (from) {
    case LATIN1:
        *cp = in[0]; return 1;
    case UTF32LE:
        if (left < 4) return 0;
        *cp = in[0] | in[1] << 8 | in[2] << 16 | (uint32_t)in[3] << 24;
        /* Surrogates are not characters in their own right, so they are malformed here, as in the
           UTF-8 branch. */
        return (*cp > 0x10FFFF || (*cp >= 0xD800 && *cp < 0xE000)) ? -1 : 4;
    case UTF16LE: {
        uint32_t hi, lo;
        if (left < 2) return 0;
        hi = in[0] | in[1] << 8;
        if (hi < 0xD800 || hi >= 0xE000) { *cp = hi; return 2; }
        /* A low surrogate with no high one before it. */
        if (hi >= 0xDC00) return -1;
        if (left < 4) return 0;
        /* The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. */
        lo = in[2] | in[3] << 8;
        if (lo < 0xDC00 || lo >= 0xE000) return -1;
        *cp = 0x10000 + ((hi - 0xD800) << 10) + (lo - 0xDC00);
        return 4;
    }
    default: { /* UTF-8 */
        int n, i;
        uint32_t c = in[0];
        if (c < 0x80) { *cp = c; return 1; }
        if ((c & 0xE0) == 0xC0) { n = 2; c &= 0x1F; }
        else if ((c & 0xF0) == 0xE0) { n = 3; c &= 0x0F; }
        else if ((c & 0xF8) == 0xF0) { n = 4; c &= 0x07; }
        else return -1;
        /* Tested before the loop, so in[i] stays within the input. */
        if (left < (size_t)n) return 0;
        /* Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC. */
        for (i = 1; i < n; ++i) {
            if ((in[i] & 0xC0) != 0x80) return -1;
            c = c << 6 | (in[i] & 0x3F);
        }
        /* Rejects overlong forms, such as C0 80 for 0, so each character has a single valid
           spelling. */
        if ((n == 2 && c < 0x80) || (n == 3 && c < 0x800) || (n == 4 && c < 0x10000)
            || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
            return -1;
        *cp = c;
        return n;
    }
    }
}

/* The character in out: its length, 0 when there is no room, -1 when the target cannot hold it. */
static int encode(int to, uint32_t cp, unsigned char *out, size_t left)
{
    switch (to) {
    case LATIN1:
        if (cp > 0xFF) return -1;
        if (left < 1) return 0;
        out[0] = (unsigned char)cp; return 1;
    case UTF32LE:
        if (left < 4) return 0;
        out[0] = cp & 0xFF; out[1] = cp >> 8 & 0xFF; out[2] = cp >> 16 & 0xFF; out[3] = cp >> 24;
        return 4;
    case UTF16LE:
        /* decode lets no surrogate through, so a single unit written here cannot be mistaken for
           half a pair. */
        if (cp < 0x10000) {
            if (left < 2) return 0;
            out[0] = cp & 0xFF; out[1] = cp >> 8; return 2;
        } else {
            /* Reverses the sum in decode: 0x1F600 leaves v = 0xF600, giving D83D and DE00. */
            uint32_t v = cp - 0x10000, hi = 0xD800 + (v >> 10), lo = 0xDC00 + (v & 0x3FF);
            if (left < 4) return 0;
            out[0] = hi & 0xFF; out[1] = hi >> 8; out[2] = lo & 0xFF; out[3] = lo >> 8;
            return 4;
        }
    default:
        if (cp < 0x80) { if (left < 1) return 0; out[0] = (unsigned char)cp; return 1; }
        if (cp < 0x800) {
            if (left < 2) return 0;
            /* For example, 0xE9 becomes C3 A9. */
            out[0] = 0xC0 | cp >> 6; out[1] = 0x80 | (cp & 0x3F); return 2;
        }
        if (cp < 0x10000) {
            if (left < 3) return 0;
            out[0] = 0xE0 | cp >> 12; out[1] = 0x80 | (cp >> 6 & 0x3F); out[2] = 0x80 | (cp & 0x3F);
            return 3;
        }
        if (left < 4) return 0;
        out[0] = 0xF0 | cp >> 18; out[1] = 0x80 | (cp >> 12 & 0x3F);
        out[2] = 0x80 | (cp >> 6 & 0x3F); out[3] = 0x80 | (cp & 0x3F);
        return 4;
    }
}

size_t iconv(iconv_t cd, char **in, size_t *inleft, char **out, size_t *outleft)
{
    const struct conversion *c = cd;
    if (!in || !*in) return 0; /* reset: these encodings keep no state */
    while (*inleft > 0) {
        uint32_t cp;
        int r = decode(c->from, (const unsigned char *)*in, *inleft, &cp), w;
        if (r == 0) { errno = EINVAL; return (size_t)-1; }
        if (r < 0) { errno = EILSEQ; return (size_t)-1; }
        w = encode(c->to, cp, (unsigned char *)*out, *outleft);
        /* The pointers and counts move only after a successful write, so the caller can supply
           more room and resume at this same character. */
        if (w == 0) { errno = E2BIG; return (size_t)-1; }
        if (w < 0) { errno = EILSEQ; return (size_t)-1; }
        *in += r; *inleft -= (size_t)r;
        *out += w; *outleft -= (size_t)w;
    }
    return 0;
}
