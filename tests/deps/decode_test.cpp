// Decodes one file with each cross-built codec library and compares the result with
// the native tools' decode of the same file (written by make_fixtures.sh into the
// working folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <libmng.h>
#include <libraw.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>
// zbar.h also brings zbar's C++ wrappers, which warn under C++17; its C API sits
// in namespace zbar.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <zbar.h>
#pragma GCC diagnostic pop

namespace {

// A decoded picture as packed 8-bit RGB rows, three bytes per pixel, the layout each decoder's
// output is converted to before comparing.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// Reads the whole file; a file that cannot be opened gives an empty vector, which the tests assert
// against.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ReadSize(const std::string& path, int* width, int* height)
{
    std::ifstream in(path);
    // A missing or unreadable .size file leaves both values 0, which ExpectSamePixels reports as a
    // missing reference.
    if (!(in >> *width >> *height))
        *width = *height = 0;
}

// The native decode of page PAGE of FILE.
Image Reference(const std::string& file, int page)
{
    // References are named after the file and the page, e.g. photo.jpg.0.size and photo.jpg.0.rgb.
    std::string base = file + "." + std::to_string(page);
    Image ref;
    ReadSize(base + ".size", &ref.width, &ref.height);
    ref.rgb = ReadFile(base + ".rgb");
    return ref;
}

// Every sample equal to the reference; reports the first difference.
void ExpectSamePixels(const Image& got, const Image& want)
{
    // An ASSERT here returns from this helper only; the failure is still recorded against the
    // calling test.
    ASSERT_GT(want.width, 0) << "reference missing";
    ASSERT_EQ(want.rgb.size(), size_t(want.width) * want.height * 3) << "reference size";
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    ASSERT_EQ(got.rgb.size(), want.rgb.size());
    size_t bad = 0, first = 0;
    int worst = 0;
    for (size_t i = 0; i < want.rgb.size(); i++) {
        int diff = std::abs(int(got.rgb[i]) - int(want.rgb[i]));
        // The post-increment makes bad equal 0 only on the first difference, so first keeps the
        // earliest index.
        if (diff != 0 && bad++ == 0)
            first = i;
        worst = std::max(worst, diff);
    }
    // The sample index splits into pixel i / 3 and channel i % 3; with width 4, index 29 is pixel
    // 9 at (1, 2), channel 2.
    EXPECT_EQ(bad, 0u) << "samples differ by up to " << worst << "; first at pixel (" << first / 3 % want.width << ", "
                       << first / 3 / want.width << ") channel " << first % 3 << ": got " << int(got.rgb[first])
                       << ", native " << int(want.rgb[first]);
}

// mgr must stay the first member: libjpeg hands back a pointer to it, and JpegFail casts that
// pointer to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's exit on error: the message is formatted into the struct, then control jumps
// back to DecodeJpeg's setjmp and never returns into libjpeg.
void JpegFail(j_common_ptr cinfo)
{
    JpegError* err = reinterpret_cast<JpegError*>(cinfo->err);
    cinfo->err->format_message(cinfo, err->message);
    longjmp(err->jump, 1);
}

// libjpeg reports errors by longjmp, so only plain data lives in this frame.
bool DecodeJpeg(const std::vector<uint8_t>& data, Image* out, std::string* error)
{
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    // setjmp returns nonzero only when JpegFail jumps back; the decompressor is destroyed there so
    // its memory is released before the error is reported.
    if (setjmp(err.jump)) {
        *error = err.message;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Set after the header and before decompression starts, so libjpeg converts the source colour
    // space to three samples per pixel, matching the buffer size below.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out->width = int(cinfo.output_width);
    out->height = int(cinfo.output_height);
    out->rgb.resize(size_t(out->width) * out->height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Points at the row for the current scanline; each call reads one row and advances
        // output_scanline.
        JSAMPROW row = out->rgb.data() + size_t(cinfo.output_scanline) * out->width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

TEST(CodecDecode, JpegMatchesNativeDecode)
{
    std::vector<uint8_t> data = ReadFile("photo.jpg");
    ASSERT_FALSE(data.empty());
    Image img;
    std::string error;
    ASSERT_TRUE(DecodeJpeg(data, &img, &error)) << error;
    ExpectSamePixels(img, Reference("photo.jpg", 0));
}

TEST(CodecDecode, PngMatchesNativeDecode)
{
    std::vector<uint8_t> data = ReadFile("photo.png");
    ASSERT_FALSE(data.empty());
    png_image png;
    // The simplified libpng API needs the struct zeroed and its version set before reading begins.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&png, data.data(), data.size())) << png.message;
    // Chosen after begin_read and before PNG_IMAGE_SIZE, which sizes the buffer from this format.
    png.format = PNG_FORMAT_RGB;
    Image img;
    img.width = int(png.width);
    img.height = int(png.height);
    img.rgb.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 selects the default packed stride.
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, img.rgb.data(), 0, nullptr)) << png.message;
    ExpectSamePixels(img, Reference("photo.png", 0));
}

TEST(CodecDecode, MultiPageTiffMatchesNativeDecode)
{
    struct Case {
        const char* file;
        uint16_t compression;
    };
    // One case per compression; each file holds two pages whose compression must match.
    const Case cases[] = {{"pages_lzw.tif", COMPRESSION_LZW}, {"pages_g4.tif", COMPRESSION_CCITTFAX4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TIFF* tif = TIFFOpen(c.file, "r");
        ASSERT_NE(tif, nullptr);
        int pages = 0;
        // Each TIFF directory is one page; TIFFReadDirectory moves to the next one and returns 0
        // after the last, which ends the loop.
        do {
            SCOPED_TRACE("page " + std::to_string(pages));
            uint16_t compression = 0;
            uint32_t w = 0, h = 0;
            TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
            TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
            TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
            EXPECT_EQ(compression, c.compression);
            std::vector<uint32_t> raster(size_t(w) * h);
            // Top-left orientation gives rows in the reference's top-down order; the final 0 lets
            // decoding continue past errors.
            ASSERT_EQ(TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0), 1);
            Image img;
            img.width = int(w);
            img.height = int(h);
            // Each raster word is split into R, G and B; alpha is dropped.
            for (uint32_t px : raster) {
                img.rgb.push_back(uint8_t(TIFFGetR(px)));
                img.rgb.push_back(uint8_t(TIFFGetG(px)));
                img.rgb.push_back(uint8_t(TIFFGetB(px)));
            }
            ExpectSamePixels(img, Reference(c.file, pages));
            pages++;
        } while (TIFFReadDirectory(tif));
        TIFFClose(tif);
        EXPECT_EQ(pages, 2);
    }
}

TEST(CodecDecode, Jp2MatchesNativeDecode)
{
    opj_stream_t* stream = opj_stream_create_default_file_stream("photo.jp2", OPJ_TRUE);
    ASSERT_NE(stream, nullptr);
    opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_JP2);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    opj_image_t* image = nullptr;
    // && stops at the first failing step; the stream and codec are freed before the assertion, so
    // a failure does not skip their cleanup.
    bool decoded = opj_setup_decoder(codec, &params) && opj_read_header(stream, codec, &image) &&
                   opj_decode(codec, stream, image) && opj_end_decompress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    ASSERT_TRUE(decoded);
    ASSERT_NE(image, nullptr);
    Image img;
    // Only three-component images are copied; any other image leaves img empty, so
    // ExpectSamePixels fails on the width after the EXPECTs below report why.
    if (image->numcomps == 3) {
        img.width = int(image->comps[0].w);
        img.height = int(image->comps[0].h);
        for (size_t i = 0; i < size_t(img.width) * img.height; i++)
            for (int c = 0; c < 3; c++)
                img.rgb.push_back(uint8_t(image->comps[c].data[i]));
    }
    EXPECT_EQ(image->numcomps, 3u);
    EXPECT_EQ(image->comps[0].prec, 8u);
    opj_image_destroy(image);
    ExpectSamePixels(img, Reference("photo.jp2", 0));
}

// libmng reads and displays through callbacks, here into an RGB canvas.
struct MngReader {
    std::vector<uint8_t> data;
    size_t pos = 0;
    Image canvas;
    uint32_t ticks = 0;
};

// calloc hands libmng zero-filled blocks.
mng_ptr MNG_DECL MngAlloc(mng_size_t size) { return std::calloc(1, size); }
void MNG_DECL MngFree(mng_ptr p, mng_size_t) { std::free(p); }
mng_bool MNG_DECL MngOpen(mng_handle) { return MNG_TRUE; }
mng_bool MNG_DECL MngClose(mng_handle) { return MNG_TRUE; }

mng_bool MNG_DECL MngRead(mng_handle h, mng_ptr buf, mng_uint32 len, mng_uint32p read)
{
    MngReader* r = static_cast<MngReader*>(mng_get_userdata(h));
    // Copies what remains, up to len; at the end of the data it reports 0 bytes read rather than
    // failing.
    size_t n = std::min<size_t>(len, r->data.size() - r->pos);
    std::memcpy(buf, r->data.data() + r->pos, n);
    r->pos += n;
    *read = mng_uint32(n);
    return MNG_TRUE;
}

mng_bool MNG_DECL MngHeader(mng_handle h, mng_uint32 width, mng_uint32 height)
{
    MngReader* r = static_cast<MngReader*>(mng_get_userdata(h));
    r->canvas.width = int(width);
    r->canvas.height = int(height);
    // The canvas is sized and zeroed when the header arrives, before any line is requested; RGB8
    // matches its three bytes per pixel.
    r->canvas.rgb.assign(size_t(width) * height * 3, 0);
    return mng_set_canvasstyle(h, MNG_CANVAS_RGB8) == MNG_NOERROR;
}

mng_ptr MNG_DECL MngCanvasLine(mng_handle h, mng_uint32 line)
{
    MngReader* r = static_cast<MngReader*>(mng_get_userdata(h));
    // Hands libmng the start of row line to write into.
    return r->canvas.rgb.data() + size_t(line) * r->canvas.width * 3;
}

mng_bool MNG_DECL MngRefresh(mng_handle, mng_uint32, mng_uint32, mng_uint32, mng_uint32) { return MNG_TRUE; }

mng_uint32 MNG_DECL MngTicks(mng_handle h)
{
    // Each call advances the clock by 10 ticks, so frame timing never waits on real time.
    return static_cast<MngReader*>(mng_get_userdata(h))->ticks += 10;
}

// No timer is armed; the test resumes display itself after MNG_NEEDTIMERWAIT.
mng_bool MNG_DECL MngTimer(mng_handle, mng_uint32) { return MNG_TRUE; }

TEST(CodecDecode, MngFramesAndJngMatchNativeDecode)
{
    struct Case {
        const char* file;
        int frames;
    };
    for (const Case& c : {Case{"frames.mng", 2}, Case{"photo.jng", 1}}) {
        SCOPED_TRACE(c.file);
        MngReader reader;
        reader.data = ReadFile(c.file);
        ASSERT_FALSE(reader.data.empty());
        mng_handle h = mng_initialize(&reader, MngAlloc, MngFree, MNG_NULL);
        ASSERT_NE(h, nullptr);
        mng_setcb_openstream(h, MngOpen);
        mng_setcb_closestream(h, MngClose);
        mng_setcb_readdata(h, MngRead);
        mng_setcb_processheader(h, MngHeader);
        mng_setcb_getcanvasline(h, MngCanvasLine);
        mng_setcb_refresh(h, MngRefresh);
        mng_setcb_gettickcount(h, MngTicks);
        mng_setcb_settimer(h, MngTimer);
        for (int frame = 0; frame < c.frames; frame++) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            // Display stops to wait for the frame timer after each frame of an animation.
            mng_retcode rc = frame == 0 ? mng_readdisplay(h) : mng_display_resume(h);
            // Every frame but the last must stop for the timer; the last may end either way.
            if (frame + 1 < c.frames)
                EXPECT_EQ(rc, MNG_NEEDTIMERWAIT);
            else
                EXPECT_TRUE(rc == MNG_NOERROR || rc == MNG_NEEDTIMERWAIT) << "libmng error " << rc;
            // Frame n is compared with reference page n.
            ExpectSamePixels(reader.canvas, Reference(c.file, frame));
        }
        mng_cleanup(&h);
    }
}

TEST(CodecDecode, DngMatchesGeneratedSamplesAndNativeRendering)
{
    LibRaw raw;
    ASSERT_EQ(raw.open_file("bayer.dng"), LIBRAW_SUCCESS);
    // A nonzero DNG version confirms the file was read as a DNG.
    EXPECT_NE(raw.imgdata.idata.dng_version, 0u);
    EXPECT_STREQ(raw.imgdata.idata.model, "Bayer 48");
    ASSERT_EQ(raw.unpack(), LIBRAW_SUCCESS);

    const libraw_image_sizes_t& s = raw.imgdata.sizes;
    std::vector<uint8_t> samples = ReadFile("bayer.raw16");
    // bayer.raw16 holds two bytes per sample, low byte first, as they are assembled below.
    ASSERT_EQ(samples.size(), size_t(s.raw_width) * s.raw_height * 2);
    ASSERT_NE(raw.imgdata.rawdata.raw_image, nullptr);
    size_t wrong = 0;
    for (int y = 0; y < s.raw_height; y++)
        for (int x = 0; x < s.raw_width; x++) {
            size_t i = size_t(y) * s.raw_width + x;
            uint16_t want = uint16_t(samples[2 * i] | samples[2 * i + 1] << 8);
            // raw_pitch counts bytes per row, so half of it is the row stride in 16-bit samples.
            wrong += raw.imgdata.rawdata.raw_image[size_t(y) * s.raw_pitch / 2 + x] != want;
        }
    EXPECT_EQ(wrong, 0u) << "raw samples differ from what was written";

    // The settings of the native rendering: dcraw_emu -w -q 0 -W.
    raw.imgdata.params.use_camera_wb = 1;
    raw.imgdata.params.user_qual = 0;
    raw.imgdata.params.no_auto_bright = 1;
    ASSERT_EQ(raw.dcraw_process(), LIBRAW_SUCCESS);
    int err = 0;
    libraw_processed_image_t* out = raw.dcraw_make_mem_image(&err);
    ASSERT_NE(out, nullptr) << "error " << err;
    Image img;
    // Only an 8-bit, three-colour bitmap is copied; anything else leaves img empty for
    // ExpectSamePixels to reject.
    if (out->type == LIBRAW_IMAGE_BITMAP && out->colors == 3 && out->bits == 8) {
        img.width = out->width;
        img.height = out->height;
        img.rgb.assign(out->data, out->data + out->data_size);
    }
    EXPECT_EQ(out->bits, 8);
    // Freed before comparing; the pixels were already copied into img.
    LibRaw::dcraw_clear_mem(out);
    ExpectSamePixels(img, Reference("bayer.dng", 0));
}

// Drops trailing line ends, so the native text's final newline and the last "\n" appended below
// compare equal.
std::string Trim(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

TEST(CodecDecode, BarcodesReadAsNativeZbarimg)
{
    for (const char* name : {"code128", "qr_latin1", "qr_sjis", "qr_utf8"}) {
        SCOPED_TRACE(name);
        std::string base = name;
        int w = 0, h = 0;
        ReadSize(base + ".size", &w, &h);
        std::vector<uint8_t> grey = ReadFile(base + ".gray");
        std::vector<uint8_t> want = ReadFile(base + ".txt");
        ASSERT_EQ(grey.size(), size_t(w) * h);
        ASSERT_FALSE(want.empty()) << "zbarimg read nothing natively";

        zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
        // ZBAR_NONE with ENABLE set to 1 turns every symbology on.
        zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
        zbar::zbar_image_t* image = zbar::zbar_image_create();
        // Y800 is the fourcc for 8-bit greyscale, one byte per pixel, which is what the .gray file
        // holds.
        zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
        zbar::zbar_image_set_size(image, unsigned(w), unsigned(h));
        // No cleanup handler is given: grey owns the bytes and outlives the image.
        zbar::zbar_image_set_data(image, grey.data(), grey.size(), nullptr);
        // Returns the number of symbols found; each fixture should hold exactly one.
        int found = zbar::zbar_scan_image(scanner, image);
        std::string got;
        for (auto* sym = zbar::zbar_image_first_symbol(image); sym; sym = zbar::zbar_symbol_next(sym)) {
            // Builds one TYPE:data line per symbol, in the form the .txt file holds.
            got += zbar::zbar_get_symbol_name(zbar::zbar_symbol_get_type(sym));
            got += std::string(":") + zbar::zbar_symbol_get_data(sym) + "\n";
        }
        zbar::zbar_image_destroy(image);
        zbar::zbar_image_scanner_destroy(scanner);
        EXPECT_EQ(found, 1);
        EXPECT_EQ(Trim(got), Trim(std::string(want.begin(), want.end())));
    }
}

}  // namespace
