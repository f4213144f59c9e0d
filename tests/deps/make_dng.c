/* Writes a small uncompressed 16-bit RGGB Bayer DNG with libtiff, and the raw
   samples it holds (little-endian 16-bit, row by row) for comparison.
     make_dng OUT.dng OUT.raw16 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <tiffio.h>

/* Samples lie between BLACK and WHITE, the same values that are written as the BlackLevel and
   WhiteLevel tags. */
enum { WIDTH = 48, HEIGHT = 32, BLACK = 256, WHITE = 4095 };

/* Three colour bars over a vertical ramp, as the sensor sees them. */
static uint16_t sample(int x, int y)
{
    static const double bars[3][3] = {{0.80, 0.25, 0.10}, {0.15, 0.75, 0.20}, {0.10, 0.30, 0.85}};
    static const double neutral[3] = {0.55, 1.0, 0.70};
    /* RGGB mosaic: even rows alternate 0 and 1 and odd rows alternate 1 and 2, matching
       cfa_pattern; for example, x=1, y=1 gives 2. */
    int colour = (y & 1) ? ((x & 1) ? 2 : 1) : ((x & 1) ? 1 : 0);
    /* Brightness rises from 0.35 on row 0 to 0.95 on row 31. */
    double ramp = 0.35 + 0.6 * y / (HEIGHT - 1);
    /* x*3/WIDTH picks bar 0 for x 0..15, bar 1 for 16..31 and bar 2 for 32..47; the largest v is
       0.75*1.0*0.95 = 0.7125, so no sample reaches WHITE. */
    double v = bars[x * 3 / WIDTH][colour] * neutral[colour] * ramp;
    /* Adding 0.5 before the cast rounds to the nearest level. */
    return (uint16_t)(BLACK + v * (WHITE - BLACK) + 0.5);
}

int main(int argc, char **argv)
{
    static const uint8_t dng_version[4] = {1, 4, 0, 0};
    static const uint8_t backward_version[4] = {1, 1, 0, 0};
    static const uint16_t cfa_dim[2] = {2, 2};
    static const uint8_t cfa_pattern[4] = {0, 1, 1, 2};
    static const float color_matrix[9] = {0.9f, -0.3f, -0.1f, -0.4f, 1.3f, 0.1f, -0.05f, 0.2f, 0.6f};
    static const float as_shot_neutral[3] = {0.55f, 1.0f, 0.70f};
    float black = BLACK;
    uint32_t white = WHITE;
    uint16_t row[WIDTH];
    FILE *raw;
    TIFF *tif;
    int x, y;

    /* Usage errors exit with 2, and output failures with 1. */
    if (argc != 3) {
        fprintf(stderr, "usage: %s OUT.dng OUT.raw16\n", argv[0]);
        return 2;
    }
    tif = TIFFOpen(argv[1], "w");
    raw = fopen(argv[2], "wb");
    if (!tif || !raw) {
        fprintf(stderr, "make_dng: cannot create output\n");
        return 1;
    }
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, WIDTH);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, HEIGHT);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_CFA);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    /* One strip holds all 32 rows. */
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, HEIGHT);
    TIFFSetField(tif, TIFFTAG_MAKE, "Testbench");
    TIFFSetField(tif, TIFFTAG_MODEL, "Bayer 48");
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Testbench Bayer 48");
    TIFFSetField(tif, TIFFTAG_DNGVERSION, dng_version);
    TIFFSetField(tif, TIFFTAG_DNGBACKWARDVERSION, backward_version);
    TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, cfa_dim);
    TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, cfa_pattern);
    TIFFSetField(tif, TIFFTAG_BLACKLEVEL, 1, &black);
    TIFFSetField(tif, TIFFTAG_WHITELEVEL, 1, &white);
    TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, color_matrix);
    TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
    TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, 3, as_shot_neutral);
    for (y = 0; y < HEIGHT; y++) {
        for (x = 0; x < WIDTH; x++) {
            uint16_t v = sample(x, y);
            /* The raw file is written low byte first whatever the host's byte order, so it can be
               compared byte for byte. */
            uint8_t le[2] = {(uint8_t)(v & 0xff), (uint8_t)(v >> 8)};
            row[x] = v;
            fwrite(le, 1, 2, raw);
        }
        /* Sample index 0 is used because the single channel is stored contiguously; a row that
           fails to write ends the program with status 1. */
        if (TIFFWriteScanline(tif, row, (uint32_t)y, 0) < 0) {
            fprintf(stderr, "make_dng: writing row %d failed\n", y);
            return 1;
        }
    }
    TIFFClose(tif);
    /* The exit status also reports whether the raw file closed without error. */
    return fclose(raw) == 0 ? 0 : 1;
}
