// The viewer's arithmetic, free of any window: the image rectangle of each view mode,
// the fit of mode 10, the scroll totals, the pan step rule, the zoom clamp, the image
// pixel under a point of the view and the selection's area in image pixels.
#pragma once

struct ViewRect
{
    int left;
    int top;
    int right;
    int bottom;
};

struct ViewExtent
{
    int cx;
    int cy;
};

// What a view mode reads and may write back: the origin of the image in the client
// area (mode 10 sets it) and the zoom factor of mode 8 (capped at 100; mode 10 sets it).
struct ViewPlacement
{
    int originX;
    int originY;
    double viewSize;
};

// The image rectangle in client coordinates for an image of imageW x imageH pixels
// (0 x 0: none) in a client area of clientW x clientH. Modes 1-7 scale the image by
// 1/4, 1/3, 1/2, 3/4, 1, 1.5 and 2 at the origin, mode 8 by viewSize (empty at the
// origin when viewSize is not above 0), mode 9 stretches it over the client area and
// mode 10 fits it centred (empty, placement unchanged, without a client area); any
// other mode draws it at 100%.
ViewRect CalcViewRect(int mode, int imageW, int imageH, int clientW, int clientH, ViewPlacement& placement);

// The scrollable area: the image rectangle with the origin added to its right and
// bottom, except in mode 9, where it is the client area, and for an empty rectangle of
// mode 8 (a zoom of 0 or less), where it is 0; never negative.
ViewExtent ScrollTotal(int mode, const ViewRect& image, int originX, int originY, int clientW, int clientH);

// A pan step of the mouse moved by (dx, dy) = start - point: each axis moves only when
// the drawn image exceeds the client area on it (horizontally, also only when the
// client area fits inside the image at 100%).
ViewExtent PanStep(int dx, int dy, const ViewRect& image, int imageW, int imageH, int clientW, int clientH);

// The zoom factors after a request: 0 keeps an axis, below 1/64 (negative too) gives
// 1/64; above 64 (or NaN) on either axis refuses the whole request (false, nothing
// changed).
bool ClampZoom(double requestX, double requestY, double& zoomX, double& zoomY);

// The pixel position of the image of imageW x imageH pixels under the point (x, y) of the
// view, the image being drawn at rect (a rectangle of CalcViewRect): the offset from the
// rectangle's corner scaled by image size over drawn size on each axis and truncated
// toward zero; positions left of or above the image are negative, those past it beyond
// the image's size. An axis the rectangle does not span takes the offset as it is.
ViewExtent ViewPointToImage(int x, int y, const ViewRect& rect, int imageW, int imageH);

// The crop selection's ends, x1, x2 horizontal and y1, y2 vertical in zoomed image pixels
// (either end of a pair may be the larger), as an area of an image of imageW x imageH
// pixels: each end divided by its axis's zoom and truncated toward zero, then clipped to
// the image. False when the area is empty: zero width or height, or wholly outside.
bool SelectionToArea(const int ends[4], double zoomX, double zoomY, int imageW, int imageH, ViewRect& area);
