// One packed device-independent bitmap held in memory: header, palette and bottom-up rows.
#pragma once

#include <windows.h>

// Owns m_block and m_rows and frees them in Free and the destructor, so copying is disabled.
class CDIB
{
public:
    explicit CDIB(HGLOBAL dib = nullptr);
    virtual ~CDIB();
    CDIB(const CDIB&) = delete;
    CDIB& operator=(const CDIB&) = delete;

    BOOL CreateFromHandle(HGLOBAL dib);
    BOOL CreateFromHeader(const BITMAPINFOHEADER* header);
    int Draw(HDC dc, int xDest, int yDest, int width, int height, int xSrc = 0, int ySrc = 0);
    int NumColors() const;
    static int NumColorsOf(const BITMAPINFOHEADER* header);
    void Free();

    BOOL HasBlock() const { return m_block != nullptr; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Stride() const { return m_stride; }
    int BitCount() const { return m_bitCount; }
    // Row 0 is the top line; only valid while a block exists and for j in 0 to Height()-1.
    BYTE* Row(int j) const { return m_rows[j]; }
    BYTE* Bits() const { return m_bits; }

private:
    static BOOL IsAccepted(const BITMAPINFOHEADER* header);

    // m_bits, m_header and m_palette point into m_block and are never freed on their own.
    BYTE* m_bits = nullptr;
    BITMAPINFOHEADER* m_header = nullptr;
    RGBQUAD* m_palette = nullptr;
    BYTE* m_block = nullptr;
    BYTE** m_rows = nullptr;
    int m_height = 0;
    int m_stride = 0;
    int m_width = 0;
    int m_bitCount = 0;
};
