/*
 * Keeps a copy of a packed, uncompressed, bottom-up DIB in one owned block laid out as a 40-byte
 * header, the palette, then the pixel rows. CreateFromHandle checks the global block's header, has
 * CreateFromHeader allocate and lay out the copy, then copies the palette and bits once the source
 * is known to be large enough. m_rows maps top-down row numbers onto the bottom-up storage. Draw
 * hands the block to SetDIBitsToDevice, and Free returns every field to the empty state.
 */
#include "Dib.h"

#include <cstring>
#include <new>

CDIB::CDIB(HGLOBAL dib)
{
    if (dib != nullptr)
        CreateFromHandle(dib);
}

CDIB::~CDIB()
{
    Free();
}

void CDIB::Free()
{
    delete[] m_block;
    delete[] m_rows;
    m_block = nullptr;
    m_rows = nullptr;
    m_bits = nullptr;
    m_header = nullptr;
    m_palette = nullptr;
    m_width = m_height = m_stride = m_bitCount = 0;
}

int CDIB::NumColorsOf(const BITMAPINFOHEADER* header)
{
    // biClrUsed is ignored; 24 bits, like any depth not listed, gets no palette.
    switch (header->biBitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

int CDIB::NumColors() const
{
    return m_header != nullptr ? NumColorsOf(m_header) : 0;
}

// Uncompressed, bottom-up, and a depth below 15 bits or exactly 24.
BOOL CDIB::IsAccepted(const BITMAPINFOHEADER* header)
{
    return header->biCompression == BI_RGB && header->biHeight > 0 && header->biWidth > 0 &&
           (header->biBitCount < 15 || header->biBitCount == 24);
}

BOOL CDIB::CreateFromHeader(const BITMAPINFOHEADER* header)
{
    Free();
    // Rows pad to 4 bytes: 24 bits over 3 pixels gives (72+31)/32*4 = 12.
    const long long stride = (static_cast<long long>(header->biBitCount) * header->biWidth + 31) / 32 * 4;
    // 8 bits, 10 wide, 2 high: stride 12, size 40 + 1024 + 24 = 1088.
    const long long size = 40 + 4LL * NumColorsOf(header) + stride * header->biHeight;
    if (stride <= 0 || size > 0x7FFFFFFF)
        return FALSE;
    m_block = new (std::nothrow) BYTE[static_cast<size_t>(size)];
    if (m_block == nullptr)
        return FALSE;
    // Only 40 header bytes are kept, and biSize is set to match, whatever the source's biSize was.
    std::memcpy(m_block, header, 40);
    m_header = reinterpret_cast<BITMAPINFOHEADER*>(m_block);
    m_header->biSize = 40;
    m_palette = reinterpret_cast<RGBQUAD*>(m_block + 40);
    m_bits = m_block + 40 + 4 * NumColorsOf(header);
    m_width = header->biWidth;
    m_height = header->biHeight;
    m_bitCount = header->biBitCount;
    m_stride = static_cast<int>(stride);
    m_rows = new (std::nothrow) BYTE*[m_height];
    if (m_rows == nullptr) {
        Free();
        return FALSE;
    }
    for (int j = 0; j < m_height; ++j)
        m_rows[j] = m_bits + static_cast<size_t>(m_height - 1 - j) * m_stride;
    return TRUE;
}

BOOL CDIB::CreateFromHandle(HGLOBAL dib)
{
    Free();
    const SIZE_T available = ::GlobalSize(dib);
    const BITMAPINFOHEADER* header = static_cast<const BITMAPINFOHEADER*>(::GlobalLock(dib));
    if (header == nullptr)
        return FALSE;
    // The 40-byte check comes first, so IsAccepted never reads past a short block.
    BOOL ok = available >= 40 && IsAccepted(header) && CreateFromHeader(header);
    if (ok) {
        // The block must hold what the header promises before anything is copied.
        const size_t paletteBytes = 4 * static_cast<size_t>(NumColors());
        const size_t bitsBytes = static_cast<size_t>(m_stride) * m_height;
        if (40 + paletteBytes + bitsBytes > available) {
            Free();
            ok = FALSE;
        } else {
            const BYTE* source = reinterpret_cast<const BYTE*>(header) + 40;
            std::memcpy(m_palette, source, paletteBytes);
            std::memcpy(m_bits, source + paletteBytes, bitsBytes);
        }
    }
    ::GlobalUnlock(dib);
    return ok;
}

int CDIB::Draw(HDC dc, int xDest, int yDest, int width, int height, int xSrc, int ySrc)
{
    if (m_block == nullptr)
        return 0;
    // ySrc counts from the top, and SetDIBitsToDevice counts from the bottom: 100 rows, height 40,
    // ySrc 10 gives 50.
    return ::SetDIBitsToDevice(dc, xDest, yDest, width, height, xSrc, m_height - height - ySrc, 0, m_height,
                               m_bits, reinterpret_cast<BITMAPINFO*>(m_header), DIB_RGB_COLORS);
}
