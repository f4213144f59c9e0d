/*
 * Decodes the composite image of a PSD file held in memory and turns it into rows of blue, green,
 * red bytes. Decode runs the sections in file order through one Cursor: header, colour mode data,
 * image resources, the layer section skipped by its length, then the image data, and each stage
 * has its own negative result. Raw planes stay inside m_file, while PackBits planes are expanded
 * into m_decoded. m_planeOffsets locates the drawn planes and m_planesInFile tells Plane which
 * buffer they index. ConvertRow then reads the drawn channels through Plane and Sample and applies
 * the colour mode's rule one row at a time.
 */
#include "PsdDecoder.h"

#include "byte_io.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// ReadHeader rejects channel counts and sides outside these limits. kFill is the byte every
// PackBits plane starts as, so samples the file never supplies stay at it.
const int32_t kMaxSide = 30000;
const int16_t kMaxChannels = 56;
const uint8_t kFill = 254;

// Pixels per metre of a resolution in pixels per inch, as the format's readers store it.
int32_t PixelsPerMeter(int16_t dpi)
{
    // Integer arithmetic truncates: 72 dpi gives 720000 / 254 = 2834.
    return static_cast<int32_t>(dpi) * 10000 / 254;
}

uint8_t ClampByte(double value)
{
    // The negated test also sends NaN to 0; values in range are truncated, so 254.9 gives 254.
    if (!(value > 0.0))
        return 0;
    return value >= 255.0 ? 255 : static_cast<uint8_t>(value);
}

// Ink of a sample as the share of light it lets through: a stored max means no ink.
double Transmission(uint32_t sample, double max)
{
    // With 8-bit samples max is 256, so a sample of 0 gives 1.0 and 255 gives about 0.0039.
    return 1.0 - sample / max;
}

void CmykToBgr(double c, double m, double y, double k, uint8_t* bgr)
{
    // Each ink is scaled by what the black leaves and then added to it. With c = 1 and k = 0, red
    // is 0; with every input near 0.0039, each byte is about 253.
    bgr[2] = ClampByte((1.0 - ((1.0 - k) * c + k)) * 255.0);
    bgr[1] = ClampByte((1.0 - ((1.0 - k) * m + k)) * 255.0);
    bgr[0] = ClampByte((1.0 - ((1.0 - k) * y + k)) * 255.0);
}

double LabPivot(double f)
{
    const double cube = f * f * f;
    // Inverts the Lab companding: the cube above the threshold, the linear segment below it.
    return cube > 0.008856 ? cube : (f - 16.0 / 116.0) / 7.787;
}

double SrgbCompand(double v)
{
    // The sRGB transfer curve: linear near zero, a 1/2.4 power above.
    return v > 0.0031308 ? 1.055 * std::pow(v, 1.0 / 2.4) - 0.055 : 12.92 * v;
}

// Scaled by 256, as the format's readers do, then clamped.
uint8_t SrgbByte(double v)
{
    // Example: v = 0.5 compands to about 0.735 and scales to 188.3, stored as 188; v = 1 reaches
    // 256 and clamps to 255.
    const double scaled = SrgbCompand(v) * 256.0;
    if (!(scaled > 0.0))
        return 0;
    return scaled >= 255.0 ? 255 : static_cast<uint8_t>(scaled);
}

} // namespace

// The file's bytes, read forward; a read that does not fit leaves the position at the end.
struct CPsdDecoder::Cursor
{
    imaging::ByteReader reader;

    bool AtEnd() const { return reader.Remaining() == 0; }
    // A length field; at the end of the file (or with fewer than 4 bytes left) 0, and
    // the position goes to the end.
    uint32_t Length()
    {
        uint32_t value = 0;
        // Moving to the end makes each later read fail too, so the sections after a truncated
        // length see an empty file.
        if (!reader.U32BE(value))
            reader.Seek(reader.Pos() + reader.Remaining());
        return value;
    }
    // Skips n bytes, stopping at the end of the file.
    void SkipClamped(uint64_t n)
    {
        if (!reader.Skip(n))
            reader.Seek(reader.Pos() + reader.Remaining());
    }
};

int CPsdDecoder::Load(const char* path, uint64_t pixelLimit)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return -1;
    std::vector<uint8_t> bytes;
    // The size comes from seeking to the end; any failing seek or tell leaves read false and the
    // result is -1.
    bool read = std::fseek(file, 0, SEEK_END) == 0;
    const long size = read ? std::ftell(file) : -1;
    read = size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    try
    {
        // An allocation failure for a file too large for memory is reported as -1, like an
        // unreadable file.
        if (read)
            bytes.resize(static_cast<size_t>(size));
    }
    catch (const std::bad_alloc&)
    {
        read = false;
    }
    // An empty file reads 0 of 0 bytes and goes on to Decode, whose header check gives -2.
    read = read && std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    if (!read)
        return -1;
    return Decode(std::move(bytes), pixelLimit);
}

int CPsdDecoder::Decode(std::vector<uint8_t> file, uint64_t pixelLimit)
{
    *this = CPsdDecoder();
    m_file = std::move(file);
    // The cursor reads m_file itself, so raw plane offsets taken later index the buffer the
    // decoder keeps.
    Cursor cursor{imaging::ByteReader(m_file.data(), m_file.size())};
    if (!ReadHeader(cursor))
        return -2;
    try
    {
        ReadColorModeData(cursor);
    }
    catch (const std::bad_alloc&)
    {
        return -3;
    }
    if (!ReadImageResources(cursor))
        return -4;
    // The layer section is skipped by its length field. A missing or oversized length moves to the
    // end, where ReadImageData finds no compression field.
    cursor.SkipClamped(cursor.Length());
    try
    {
        return ReadImageData(cursor, pixelLimit);
    }
    catch (const std::bad_alloc&)
    {
        m_hasPicture = false;
        return -6;
    }
}

bool CPsdDecoder::ReadHeader(Cursor& cursor)
{
    // The 26 bytes are the signature, version and six reserved zeros, then channels at 12, rows at
    // 14, columns at 18, depth at 22 and mode at 24, all big-endian.
    const uint8_t* bytes = cursor.reader.Take(26);
    static const uint8_t reserved[6] = {};
    if (bytes == nullptr || std::memcmp(bytes, "8BPS", 4) != 0 || imaging::Be16(bytes + 4) != 1 ||
        std::memcmp(bytes + 6, reserved, 6) != 0)
        return false;
    m_header.channels = static_cast<int16_t>(imaging::Be16(bytes + 12));
    m_header.rows = static_cast<int32_t>(imaging::Be32(bytes + 14));
    m_header.columns = static_cast<int32_t>(imaging::Be32(bytes + 18));
    m_header.depth = static_cast<int16_t>(imaging::Be16(bytes + 22));
    m_header.colorMode = static_cast<int16_t>(imaging::Be16(bytes + 24));
    // The format's own limits; anything outside them is not a version 1 document.
    return m_header.channels >= 1 && m_header.channels <= kMaxChannels && m_header.rows >= 1 &&
           m_header.rows <= kMaxSide && m_header.columns >= 1 && m_header.columns <= kMaxSide;
}

// Bytes past the end of the file are not there to keep; such a file ends before its
// image data.
void CPsdDecoder::ReadColorModeData(Cursor& cursor)
{
    const uint32_t length = cursor.Length();
    // Keeps only the bytes that are there: a length of 768 with 500 bytes left keeps 500, and the
    // skip then stops at the end.
    const uint64_t present = length < cursor.reader.Remaining() ? length : cursor.reader.Remaining();
    const uint8_t* bytes = cursor.reader.Take(present);
    m_colorModeData.assign(bytes, bytes + present);
    cursor.SkipClamped(length - present);
}

// Each block consumes its own size, rounded up to even; the section is good when the
// blocks fill its length exactly.
bool CPsdDecoder::ReadImageResources(Cursor& cursor)
{
    const int32_t length = static_cast<int32_t>(cursor.Length());
    // Lengths of 2^31 or more turn negative in the cast and fail like a length past the end,
    // giving -4.
    if (length < 0 || static_cast<uint64_t>(length) > cursor.reader.Remaining())
        return false;
    imaging::ByteReader section(cursor.reader.Take(static_cast<uint64_t>(length)), static_cast<size_t>(length));
    while (section.Remaining() > 0)
    {
        const uint8_t* signature = section.Take(4);
        if (signature == nullptr)
            return false;
        if (std::memcmp(signature, "8BIM", 4) != 0)
            continue;
        uint16_t id = 0;
        uint8_t nameLength = 0;
        uint32_t size = 0;
        // The name is a length byte plus its bytes, padded to even. Skipping nameLength | 1 skips
        // 1 byte for an empty name and 5 for a 4-byte name.
        if (!section.U16BE(id) || !section.U8(nameLength) || !section.Skip(nameLength | 1u) ||
            !section.U32BE(size))
            return false;
        // Block data is padded to even: a size of 5 consumes 6 bytes.
        const uint64_t consumed = (uint64_t(size) + 1) & ~uint64_t(1);
        const uint8_t* data = section.Take(consumed);
        if (data == nullptr)
            return false;
        // The unpadded size is passed on, so the pad byte is never read as data.
        ReadResourceData(id, data, size);
    }
    return true;
}

void CPsdDecoder::ReadResourceData(uint16_t id, const uint8_t* data, uint64_t size)
{
    // Resolution needs 16 bytes and reads the 16-bit fields at 0 and 8; the indexed colour count
    // needs 2.
    if (id == 1005 && size >= 16)
    {
        m_resources.resolutionPresent = true;
        m_resources.horizontalResolution = static_cast<int16_t>(imaging::Be16(data));
        m_resources.verticalResolution = static_cast<int16_t>(imaging::Be16(data + 8));
    }
    else if (id == 1046 && size >= 2)
        m_resources.indexedColorCount = static_cast<int16_t>(imaging::Be16(data));
}

int CPsdDecoder::ReadImageData(Cursor& cursor, uint64_t pixelLimit)
{
    uint16_t compression = 0;
    // A file ending before the compression field gives 0 with no picture.
    if (!cursor.reader.U16BE(compression))
        return 0;
    if (compression == 2)
        return -10;
    if (compression == 3)
        return -11;
    if (compression > 1)
        return -12;
    // This check runs before any plane is read or allocated, and the product is taken in 64 bits.
    if (uint64_t(m_header.columns) * uint64_t(m_header.rows) > pixelLimit)
        return -9;
    // Depth 8 gives 1 byte per sample and depth 16 gives 2.
    m_sampleBytes = static_cast<size_t>(m_header.depth) / 8;
    const bool drawableDepth = m_header.depth == 8 || m_header.depth == 16;
    if (compression == 0)
    {
        const int result = ReadRawData(cursor);
        // A raw picture at any depth other than 8 or 16 is found first and then dropped with -9.
        if (result != 0 || !m_hasPicture || drawableDepth)
            return result;
        m_hasPicture = false;
        return -9;
    }
    // PackBits at other depths is refused before any decoding.
    if (!drawableDepth)
        return -9;
    return ReadPackBitsData(cursor);
}

int CPsdDecoder::DrawnChannels() const
{
    switch (m_header.colorMode)
    {
    case PsdGrayscale:
    case PsdDuotone:
    case PsdIndexed:
        return 1;
    case PsdRgb:
    case PsdLab:
        return 3;
    case PsdCmyk:
        return 4;
    case PsdMultichannel:
        // Three or more channels draw as ink: exactly four as CMYK, any other count from three up
        // as CMY without black. Fewer than three draw nothing.
        return m_header.channels < 3 ? 0 : (m_header.channels == 4 ? 4 : 3);
    default:
        return 0;
    }
}

// The planes are read where they lie in the file. A mode without a raw reader, too few
// channels for the mode or a file that ends early gives no picture.
int CPsdDecoder::ReadRawData(Cursor& cursor)
{
    // Multichannel has no raw reader, so its raw data gives no picture.
    const int drawn = m_header.colorMode == PsdMultichannel ? 0 : DrawnChannels();
    if (drawn == 0 || m_header.channels < drawn)
        return 0;
    // Example: 100 x 50 at depth 16 gives 100 * 50 * 2 = 10000 bytes per plane.
    const uint64_t planeBytes = uint64_t(m_header.columns) * uint64_t(m_header.rows) * m_sampleBytes;
    // Every channel, drawn or not, must be in the file; a short file gives result 0 with no
    // picture.
    const uint8_t* data = cursor.reader.Take(planeBytes * uint64_t(m_header.channels));
    if (data == nullptr)
        return 0;
    m_planesInFile = true;
    for (int k = 0; k < drawn; ++k)
        m_planeOffsets[k] = static_cast<size_t>(data - m_file.data() + k * planeBytes);
    m_hasPicture = true;
    return 0;
}

// Every channel decodes into its own share, cut where a run passes it; channels that are
// not drawn are decoded and dropped, and what the file does not hold keeps the fill.
int CPsdDecoder::ReadPackBitsData(Cursor& cursor)
{
    imaging::ByteReader& in = cursor.reader;
    // Skips one 2-byte entry per row of each channel. The runs are decoded as one stream, so these
    // lengths are not used.
    cursor.SkipClamped(uint64_t(m_header.rows) * uint64_t(m_header.channels) * 2);
    const int drawn = DrawnChannels();
    const size_t share = static_cast<size_t>(m_header.columns) * static_cast<size_t>(m_header.rows) * m_sampleBytes;
    // Only the drawn channels get storage, and each share starts as kFill.
    m_decoded.assign(share * static_cast<size_t>(drawn), kFill);
    m_planesInFile = false;
    for (int k = 0; k < drawn; ++k)
        m_planeOffsets[k] = k * share;
    for (int k = 0; k < m_header.channels && in.Remaining() > 0; ++k)
    {
        // Channels past the drawn ones still consume their runs but write nothing.
        uint8_t* out = k < drawn ? m_decoded.data() + k * share : nullptr;
        size_t produced = 0;
        while (produced < share && in.Remaining() > 0)
        {
            uint8_t header = 0;
            in.U8(header);
            // Header 128 is a no-op byte.
            if (header == 128)
                continue;
            if (header < 128)
            {
                // A literal holds header + 1 bytes, so header 2 copies 3. Bytes beyond the share
                // are consumed but dropped, and a file ending early yields only what remains.
                const size_t count = header + 1u;
                const size_t present = count < in.Remaining() ? count : in.Remaining();
                const size_t kept = present < share - produced ? present : share - produced;
                const uint8_t* literal = in.Take(present);
                if (out != nullptr)
                    std::memcpy(out + produced, literal, kept);
                produced += kept;
                continue;
            }
            uint8_t value = 0;
            if (!in.U8(value))
                break;
            // A repeat makes 257 - header copies, so header 253 gives 4. The part past the share
            // is dropped, not carried into the next channel.
            const size_t count = 257u - header;
            const size_t kept = count < share - produced ? count : share - produced;
            if (out != nullptr)
                std::memset(out + produced, value, kept);
            produced += kept;
        }
    }
    m_hasPicture = true;
    return 0;
}

const uint8_t* CPsdDecoder::Plane(int k) const
{
    // m_planesInFile chooses the buffer that the offsets from ReadRawData or ReadPackBitsData
    // index.
    return (m_planesInFile ? m_file.data() : m_decoded.data()) + m_planeOffsets[k];
}

uint32_t CPsdDecoder::Sample(int plane, size_t i) const
{
    const uint8_t* p = Plane(plane) + i * m_sampleBytes;
    // 16-bit samples are read whole as big-endian values; 8-bit samples are single bytes.
    return m_sampleBytes == 2 ? imaging::Be16(p) : p[0];
}

int32_t CPsdDecoder::XPixelsPerMeter() const
{
    return m_resources.resolutionPresent ? PixelsPerMeter(m_resources.horizontalResolution) : 3780;
}

int32_t CPsdDecoder::YPixelsPerMeter() const
{
    return m_resources.resolutionPresent ? PixelsPerMeter(m_resources.verticalResolution) : 3780;
}

void CPsdDecoder::ConvertRow(uint32_t y, uint8_t* bgr) const
{
    const size_t width = static_cast<size_t>(m_header.columns);
    // i counts samples from the start of a plane, so row y begins at y * width.
    const size_t first = y * width;
    const size_t last = first + width;
    // One more than the largest sample, as Transmission and the Lab scaling divide by it: 256 at
    // depth 8, 65536 at depth 16.
    const double max = m_header.depth == 16 ? 65536.0 : 256.0;
    const int drawn = DrawnChannels();
    const size_t step = m_sampleBytes;
    const uint8_t* p[4] = {};
    for (int k = 0; k < drawn; ++k)
        p[k] = Plane(k);
    // A mode that draws no channels falls to the default case, and the row turns white.
    switch (drawn == 0 ? -1 : m_header.colorMode)
    {
    case PsdGrayscale:
    case PsdDuotone:
        for (size_t i = first; i < last; ++i, bgr += 3)
            bgr[0] = bgr[1] = bgr[2] = p[0][i * step];
        break;
    case PsdIndexed:
        // The palette must be exactly 768 bytes, and the count resource, when present, must be
        // positive; otherwise the row is white.
        if (m_colorModeData.size() != 768 ||
            (m_resources.indexedColorCount != -1 && m_resources.indexedColorCount <= 0))
        {
            std::memset(bgr, 255, width * 3);
            break;
        }
        for (size_t i = first; i < last; ++i, bgr += 3)
        {
            const uint8_t index = p[0][i * step];
            // The colour mode data holds 256 reds, then 256 greens, then 256 blues.
            bgr[2] = m_colorModeData[index];
            bgr[1] = m_colorModeData[256 + index];
            bgr[0] = m_colorModeData[512 + index];
        }
        break;
    case PsdRgb:
        for (size_t i = first; i < last; ++i, bgr += 3)
        {
            bgr[2] = p[0][i * step];
            bgr[1] = p[1][i * step];
            bgr[0] = p[2][i * step];
        }
        break;
    case PsdCmyk:
    case PsdMultichannel:
        for (size_t i = first; i < last; ++i, bgr += 3)
            CmykToBgr(Transmission(Sample(0, i), max), Transmission(Sample(1, i), max),
                      Transmission(Sample(2, i), max), drawn == 4 ? Transmission(Sample(3, i), max) : 0.0, bgr);
        break;
    case PsdLab:
        for (size_t i = first; i < last; ++i, bgr += 3)
        {
            uint8_t rgb[3];
            // L is scaled to 0..100 and a, b to -128..127. At depth 8, an L sample of 255 gives 99
            // and an a sample of 128 gives 0.
            PsdLabToRgb(static_cast<int>(static_cast<float>(Sample(0, i)) / (max / 100.0)),
                        static_cast<int>(static_cast<float>(Sample(1, i)) / (max / 256.0) - 128.0),
                        static_cast<int>(static_cast<float>(Sample(2, i)) / (max / 256.0) - 128.0), rgb);
            bgr[0] = rgb[2];
            bgr[1] = rgb[1];
            bgr[2] = rgb[0];
        }
        break;
    default:
        std::memset(bgr, 255, width * 3);
        break;
    }
}

void PsdLabToRgb(int l, int a, int b, uint8_t rgb[3])
{
    // Example: L 100, a 0, b 0 gives 1 on every axis and x, y, z of about 0.95, 1 and 1.09; red
    // then works out to about 1.0, stored as 255.
    const double fy = (l + 16) / 116.0;
    const double fx = a / 500.0 + fy;
    const double fz = fy - b / 200.0;
    const double x = LabPivot(fx) * 95.047 / 100.0;
    const double y = LabPivot(fy) * 100.0 / 100.0;
    const double z = LabPivot(fz) * 108.883 / 100.0;
    rgb[0] = SrgbByte(3.2406 * x - 1.5372 * y - 0.4986 * z);
    rgb[1] = SrgbByte(-0.9689 * x + 1.8758 * y + 0.0415 * z);
    rgb[2] = SrgbByte(0.0557 * x - 0.2040 * y + 1.0570 * z);
}
