// The viewer's drawing object: the image on screen, the image attributes it is drawn
// through (the display adjustments live there) and one overlay text drawn over it in
// one of five styles. The canvas owns m_image and m_attributes.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "clstring.h"

// The length of the longest start of text that fits limit bytes without splitting a
// double-byte character of the code page; the overlay settings are cut by it.
size_t CanvasCutLength(const char* text, size_t limit, UINT codePage);

struct CanvasColor
{
    int red;
    int green;
    int blue;
};

// An OLE colour's channels as they are: red the low byte; system colours are not translated.
inline CanvasColor ColorChannels(DWORD color)
{
    return {static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
            static_cast<int>((color >> 16) & 0xFF)};
}

class CImageCanvas
{
public:
    CImageCanvas() = default;
    ~CImageCanvas();
    CImageCanvas(const CImageCanvas&) = delete;
    CImageCanvas& operator=(const CImageCanvas&) = delete;

    // Replaces the image by the file (ReadImageFile: the kit's decode, GDI+ for what the kit
    // cannot read) and the attributes by neutral ones. FALSE for "" (no image) or a file
    // neither can read.
    BOOL Load(const char* path);
    void Release();
    // Draws the image at rect (all zeros: the image's own size, written back), then
    // the overlay. Without an image nothing is drawn and the result is TRUE; an image
    // without size draws nothing, not even the overlay, and gives FALSE.
    BOOL Draw(HDC dc, RECT& rect);
    SIZE GetImageSize() const;
    void DrawOverlayText(Gdiplus::Graphics& graphics, const RECT& rect);
    // Turns the image about its centre inside its own rectangle; the uncovered corners
    // take the colour. An empty image, one whose 32-bit pixels would pass 2 GB, or a
    // failed allocation leaves the canvas as it was.
    void RotateAt(double angle, int red, int green, int blue);

    // Replace the image or the attributes, freeing what was there; the image's size
    // is kept in m_imageWidth and m_imageHeight.
    void SetImage(Gdiplus::Image* image);
    void SetAttributes(Gdiplus::ImageAttributes* attributes);

    // Overlay settings, cut to 259 bytes without splitting a double-byte character.
    void SetText(const char* text);
    void SetFontFace(const char* face);
    void SetTextureFile(const char* path);

    void DrawSolidText(Gdiplus::Graphics& graphics, const Gdiplus::RectF& box, const wchar_t* text);
    void DrawOutlineText(Gdiplus::Graphics& graphics, const Gdiplus::RectF& box, const wchar_t* text);
    void DrawOutlineFilledText(Gdiplus::Graphics& graphics, const Gdiplus::RectF& box, const wchar_t* text);
    void DrawHatchText(Gdiplus::Graphics& graphics, const Gdiplus::RectF& box, const wchar_t* text);
    void DrawTextureText(Gdiplus::Graphics& graphics, const Gdiplus::RectF& box, const wchar_t* text);

    BOOL m_showText = TRUE;
    int m_fontStyle = 0;
    int m_fontSize = 10;
    int m_hatchStyle = 0;
    CanvasColor m_hatchForeColor = {0, 0, 0};
    CanvasColor m_hatchBackColor = {255, 255, 255};
    CanvasColor m_outlineColor = {255, 0, 0};
    CanvasColor m_outlineFillColor = {0, 255, 0};
    int m_textOffsetX = 0;
    int m_textOffsetY = 0;
    int m_textStyle = 0;
    char m_text[260] = "";
    char m_fontFace[260] = "Arial";
    char m_textureFile[260] = "";
    COLORREF m_textColor = 0x0000FF;
    Gdiplus::ImageAttributes* m_attributes = nullptr;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    CString m_filePath;
    Gdiplus::Image* m_image = nullptr;
};
