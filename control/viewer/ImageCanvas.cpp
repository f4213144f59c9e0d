#include "ImageCanvas.h"

#include "KitBitmap.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>

using namespace Gdiplus;

namespace {

const int kTextLimit = 259;

// m_textStyle; 0 and every value without a style of its own draw solid text.
enum TextStyle { kTextSolid = 0, kTextOutline = 1, kTextOutlineFilled = 2, kTextHatch = 3, kTextTexture = 4 };

Color Opaque(const CanvasColor& color)
{
    return Color(255, static_cast<BYTE>(color.red), static_cast<BYTE>(color.green), static_cast<BYTE>(color.blue));
}

void CopyCut(char (&target)[260], const char* source)
{
    const char* text = source != nullptr ? source : "";
    const size_t length = CanvasCutLength(text, kTextLimit, CP_ACP);
    memcpy(target, text, length);
    target[length] = '\0';
}

// Text of at most 259 bytes: its UTF-16 form, terminator included, fits 260 units.
void Widen(const char* text, wchar_t (&target)[260])
{
    if (::MultiByteToWideChar(CP_ACP, 0, text, -1, target, 260) == 0)
        target[0] = L'\0';
}

// The name of GDI+'s generic sans-serif family, asked through the flat API so that a
// system without it (Wine without its fonts) shows as a status.
bool GenericSansSerifName(wchar_t (&name)[LF_FACESIZE])
{
    GpFontFamily* family = nullptr;
    if (DllExports::GdipGetGenericFontFamilySansSerif(&family) != Ok || family == nullptr)
        return false;
    const bool named = DllExports::GdipGetFamilyName(family, name, LANG_NEUTRAL) == Ok;
    DllExports::GdipDeleteFontFamily(family);
    return named;
}

// The font of the filled styles. Font(name, ...) does not substitute an unknown face,
// so the generic family stands in for it.
std::unique_ptr<Font> CreateTextFont(const char* face, int size, int style)
{
    wchar_t wideFace[260];
    Widen(face, wideFace);
    const REAL emSize = static_cast<REAL>(size);
    std::unique_ptr<Font> font(new Font(wideFace, emSize, style, UnitPixel));
    if (font->GetLastStatus() == Ok)
        return font;
    wchar_t generic[LF_FACESIZE];
    if (!GenericSansSerifName(generic))
        return nullptr;
    font.reset(new Font(generic, emSize, style, UnitPixel));
    if (font->GetLastStatus() != Ok)
        return nullptr;
    return font;
}

void DrawFilledText(Graphics& graphics, const RectF& box, const wchar_t* text, const CImageCanvas& canvas,
                    const Brush& brush)
{
    if (brush.GetLastStatus() != Ok)
        return;
    const std::unique_ptr<Font> font = CreateTextFont(canvas.m_fontFace, canvas.m_fontSize, canvas.m_fontStyle);
    if (font == nullptr)
        return;
    const StringFormat format;
    graphics.DrawString(text, -1, font.get(), box, &format, &brush);
}

// The outline styles: the text as a path in the face itself (an unknown one draws
// nothing), filled first when a brush is given, then stroked.
void DrawTextPath(Graphics& graphics, const RectF& box, const wchar_t* text, const CImageCanvas& canvas,
                  const Brush* fill)
{
    wchar_t face[260];
    Widen(canvas.m_fontFace, face);
    const FontFamily family(face);
    if (!family.IsAvailable() || family.GetLastStatus() != Ok)
        return;
    const StringFormat format;
    GraphicsPath path;
    const REAL emSize = static_cast<REAL>(canvas.m_fontSize);
    if (path.AddString(text, -1, &family, canvas.m_fontStyle, emSize, box, &format) != Ok)
        return;
    if (fill != nullptr)
        graphics.FillPath(fill, &path);
    const Pen pen(Opaque(canvas.m_outlineColor), 1.0f);
    graphics.DrawPath(&pen, &path);
}

} // namespace

size_t CanvasCutLength(const char* text, size_t limit, UINT codePage)
{
    size_t length = 0;
    while (text[length] != '\0') {
        const bool pair = ::IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[length])) && text[length + 1] != '\0';
        const size_t step = pair ? 2 : 1;
        if (length + step > limit)
            break;
        length += step;
    }
    return length;
}

CImageCanvas::~CImageCanvas()
{
    Release();
}

BOOL CImageCanvas::Load(const char* path)
{
    Release();
    m_attributes = new ImageAttributes();
    m_filePath = path != nullptr ? path : "";
    if (m_filePath.IsEmpty())
        return FALSE;
    // The pixels are shown as the file holds them, palette and resolution included. An
    // unreadable file leaves an image object of size 0, which Draw refuses.
    SetImage(ReadImageFile(m_filePath));
    return m_image->GetLastStatus() == Ok ? TRUE : FALSE;
}

void CImageCanvas::Release()
{
    SetImage(nullptr);
    SetAttributes(nullptr);
}

void CImageCanvas::SetImage(Image* image)
{
    if (image == m_image)
        return;
    delete m_image;
    m_image = image;
    const SIZE size = GetImageSize();
    m_imageWidth = size.cx;
    m_imageHeight = size.cy;
}

void CImageCanvas::SetAttributes(ImageAttributes* attributes)
{
    if (attributes == m_attributes)
        return;
    delete m_attributes;
    m_attributes = attributes;
}

SIZE CImageCanvas::GetImageSize() const
{
    SIZE size = {0, 0};
    if (m_image != nullptr) {
        size.cx = static_cast<LONG>(m_image->GetWidth());
        size.cy = static_cast<LONG>(m_image->GetHeight());
    }
    return size;
}

void CImageCanvas::SetText(const char* text)
{
    CopyCut(m_text, text);
}

void CImageCanvas::SetFontFace(const char* face)
{
    CopyCut(m_fontFace, face);
}

void CImageCanvas::SetTextureFile(const char* path)
{
    CopyCut(m_textureFile, path);
}

BOOL CImageCanvas::Draw(HDC dc, RECT& rect)
{
    const SIZE size = GetImageSize();
    if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0) {
        rect.right = size.cx;
        rect.bottom = size.cy;
    }
    Graphics graphics(dc);
    if (m_image == nullptr)
        return TRUE;
    graphics.SetInterpolationMode(InterpolationModeHighQuality);
    if (size.cx == 0 || size.cy == 0)
        return FALSE;
    const Rect dest(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (m_attributes != nullptr)
        graphics.DrawImage(m_image, dest, 0, 0, size.cx, size.cy, UnitPixel, m_attributes);
    else
        graphics.DrawImage(m_image, dest);
    if (m_showText)
        DrawOverlayText(graphics, rect);
    return TRUE;
}

void CImageCanvas::DrawOverlayText(Graphics& graphics, const RECT& rect)
{
    wchar_t text[260];
    Widen(m_text, text);
    if (text[0] == L'\0')
        return;
    const RectF box(static_cast<REAL>(rect.left + m_textOffsetX), static_cast<REAL>(rect.top + m_textOffsetY),
                    static_cast<REAL>(rect.right - rect.left), static_cast<REAL>(rect.bottom - rect.top));
    switch (m_textStyle) {
    case kTextOutline:
        DrawOutlineText(graphics, box, text);
        break;
    case kTextOutlineFilled:
        DrawOutlineFilledText(graphics, box, text);
        break;
    case kTextHatch:
        DrawHatchText(graphics, box, text);
        break;
    case kTextTexture:
        DrawTextureText(graphics, box, text);
        break;
    default:
        DrawSolidText(graphics, box, text);
        break;
    }
}

void CImageCanvas::DrawSolidText(Graphics& graphics, const RectF& box, const wchar_t* text)
{
    // The colour is taken as 0x00BBGGRR as it stands; system colours are not translated.
    const SolidBrush brush(Color(255, GetRValue(m_textColor), GetGValue(m_textColor), GetBValue(m_textColor)));
    DrawFilledText(graphics, box, text, *this, brush);
}

void CImageCanvas::DrawOutlineText(Graphics& graphics, const RectF& box, const wchar_t* text)
{
    DrawTextPath(graphics, box, text, *this, nullptr);
}

void CImageCanvas::DrawOutlineFilledText(Graphics& graphics, const RectF& box, const wchar_t* text)
{
    const SolidBrush fill(Opaque(m_outlineFillColor));
    DrawTextPath(graphics, box, text, *this, &fill);
}

void CImageCanvas::DrawHatchText(Graphics& graphics, const RectF& box, const wchar_t* text)
{
    const HatchBrush brush(static_cast<HatchStyle>(m_hatchStyle), Opaque(m_hatchForeColor), Opaque(m_hatchBackColor));
    DrawFilledText(graphics, box, text, *this, brush);
}

void CImageCanvas::DrawTextureText(Graphics& graphics, const RectF& box, const wchar_t* text)
{
    if (m_textureFile[0] == '\0')
        return;
    // Read at every draw and let go afterwards, so the file stays free between draws.
    wchar_t path[260];
    Widen(m_textureFile, path);
    Image texture(path, FALSE);
    if (texture.GetLastStatus() != Ok)
        return;
    const TextureBrush brush(&texture, WrapModeTile);
    DrawFilledText(graphics, box, text, *this, brush);
}

void CImageCanvas::RotateAt(double angle, int red, int green, int blue)
{
    if (m_image == nullptr)
        return;
    const SIZE size = GetImageSize();
    const INT w = size.cx;
    const INT h = size.cy;
    if (w == 0 || h == 0)
        return;
    // A 32-bit bitmap's bytes must fit an INT, as its stride times its height does in
    // GDI+; larger sizes are refused here rather than left to a size that may wrap.
    if (static_cast<long long>(w) * h * 4 > INT_MAX)
        return;

    std::unique_ptr<Bitmap> work(new Bitmap(w, h, PixelFormat32bppARGB));
    if (work->GetLastStatus() != Ok)
        return;
    {
        Graphics copier(work.get());
        if (copier.GetLastStatus() != Ok)
            return;
        // A pixel-for-pixel copy: no blending, no resampling.
        copier.SetCompositingMode(CompositingModeSourceCopy);
        copier.SetInterpolationMode(InterpolationModeNearestNeighbor);
        copier.SetPixelOffsetMode(PixelOffsetModeHalf);
        if (copier.DrawImage(m_image, Rect(0, 0, w, h), 0, 0, w, h, UnitPixel) != Ok)
            return;
    }
    std::unique_ptr<Bitmap> source(work->Clone(0, 0, w, h, PixelFormat32bppARGB));
    if (source == nullptr || source->GetLastStatus() != Ok)
        return;
    {
        Graphics graphics(work.get());
        if (graphics.GetLastStatus() != Ok)
            return;
        const GraphicsState state = graphics.Save();
        graphics.SetClip(Rect(0, 0, w, h));
        const REAL centreX = static_cast<REAL>(w / 2);
        const REAL centreY = static_cast<REAL>(h / 2);
        graphics.TranslateTransform(-centreX, -centreY, MatrixOrderAppend);
        graphics.RotateTransform(static_cast<REAL>(angle), MatrixOrderAppend);
        graphics.TranslateTransform(centreX, centreY, MatrixOrderAppend);
        graphics.Clear(Color(255, static_cast<BYTE>(red), static_cast<BYTE>(green), static_cast<BYTE>(blue)));
        const Status drawn = graphics.DrawImage(source.get(), Rect(0, 0, w, h));
        graphics.Restore(state);
        if (drawn != Ok)
            return;
    }
    std::unique_ptr<Bitmap> turned(work->Clone(0, 0, w, h, PixelFormat32bppARGB));
    if (turned == nullptr || turned->GetLastStatus() != Ok)
        return;
    SetImage(turned.release());
}
