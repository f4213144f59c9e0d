#include "ViewGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

const double kMaxViewSize = 100.0;
const double kMinZoom = 1.0 / 64.0;
const double kMaxZoom = 64.0;

// Sizes and sums are formed in 64 bits or doubles and saturated to int, so a huge
// image or zoom gives a clipped rectangle instead of an overflow.
int Saturate(int64_t v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

int TruncSaturate(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

ViewRect AtOrigin(const ViewPlacement& p, int64_t width, int64_t height)
{
    return ViewRect{p.originX, p.originY, Saturate(int64_t{p.originX} + width),
                    Saturate(int64_t{p.originY} + height)};
}

ViewRect BestFit(int imageW, int imageH, int clientW, int clientH, ViewPlacement& p)
{
    // No client area to fit into: nothing is drawn and the placement stays as it was
    // (a negative size would otherwise give a mirrored image).
    if (clientW <= 0 || clientH <= 0)
        return ViewRect{0, 0, 0, 0};

    ViewRect r{0, 0, clientW, clientH};
    const double clientRatio = static_cast<double>(clientW) / clientH;
    if (imageW != 0 && imageH != 0) {
        const double imageRatio = static_cast<double>(imageW) / imageH;
        if (imageRatio > clientRatio) {
            // Wider than the client: full width, the height scaled and centred.
            const int f = TruncSaturate(static_cast<double>(clientW) / imageW * imageH);
            const int top = Saturate((int64_t{clientH} - f) / 2);
            r = ViewRect{0, top, clientW, Saturate(int64_t{top} + f)};
        } else if (imageRatio < clientRatio) {
            // Taller than the client: full height, the width scaled and centred.
            const int f = TruncSaturate(static_cast<double>(clientH) / imageH * imageW);
            const int left = Saturate((int64_t{clientW} - f) / 2);
            r = ViewRect{left, 0, Saturate(int64_t{left} + f), clientH};
        }
    }

    p.originX = r.left;
    p.originY = r.top;
    const int64_t drawnW = int64_t{r.right} - r.left;
    if (drawnW != 0 && imageW != 0) {
        // Callers expect a factor >= 1 either way: drawn over image when enlarging,
        // image over drawn when shrinking.
        p.viewSize = drawnW > imageW ? static_cast<double>(drawnW) / imageW
                                     : static_cast<double>(imageW) / static_cast<double>(drawnW);
    }
    return r;
}

// The factor an axis takes for a request; false when the request is refused.
bool ZoomAxis(double request, double current, double& out)
{
    if (request == 0.0) {
        out = current;
        return true;
    }
    if (std::isnan(request) || request > kMaxZoom)
        return false;
    out = request < kMinZoom ? kMinZoom : request;
    return true;
}

} // namespace

ViewRect CalcViewRect(int mode, int imageW, int imageH, int clientW, int clientH, ViewPlacement& placement)
{
    const int64_t w = imageW;
    const int64_t h = imageH;
    switch (mode) {
    case 1:
        return AtOrigin(placement, w >> 2, h >> 2);
    case 2:
        return AtOrigin(placement, w / 3, h / 3);
    case 3:
        return AtOrigin(placement, w >> 1, h >> 1);
    case 4:
        return AtOrigin(placement, 3 * w / 4, 3 * h / 4);
    case 6:
        return AtOrigin(placement, TruncSaturate(imageW * 1.5), TruncSaturate(imageH * 1.5));
    case 7:
        return AtOrigin(placement, 2 * w, 2 * h);
    case 8: {
        if (placement.viewSize > kMaxViewSize)
            placement.viewSize = kMaxViewSize;
        const double z = placement.viewSize;
        // A zero, negative or undefined zoom draws nothing rather than a mirrored image.
        if (!std::isfinite(z) || z <= 0.0)
            return AtOrigin(placement, 0, 0);
        return AtOrigin(placement, TruncSaturate(imageW * z), TruncSaturate(imageH * z));
    }
    case 9:
        return ViewRect{0, 0, clientW, clientH};
    case 10:
        return BestFit(imageW, imageH, clientW, clientH, placement);
    default: // mode 5 and any unknown mode: 100%
        return AtOrigin(placement, w, h);
    }
}

ViewExtent ScrollTotal(int mode, const ViewRect& image, int originX, int originY, int clientW, int clientH)
{
    int64_t cx;
    int64_t cy;
    if (mode == 9) {
        cx = clientW;
        cy = clientH;
    } else if (mode == 8 && (image.right <= image.left || image.bottom <= image.top)) {
        // A zoom of 0 or less draws nothing, so there is nothing to scroll to either.
        cx = 0;
        cy = 0;
    } else {
        cx = int64_t{image.right} + originX - image.left;
        cy = int64_t{image.bottom} + originY - image.top;
    }
    return ViewExtent{Saturate(cx < 0 ? 0 : cx), Saturate(cy < 0 ? 0 : cy)};
}

ViewExtent PanStep(int dx, int dy, const ViewRect& image, int imageW, int imageH, int clientW, int clientH)
{
    const int64_t drawnW = int64_t{image.right} - image.left;
    const int64_t drawnH = int64_t{image.bottom} - image.top;
    const bool panX = clientW <= imageW && clientH <= imageH && drawnW > clientW;
    const bool panY = drawnH > clientH;
    return ViewExtent{panX ? dx : 0, panY ? dy : 0};
}

bool ClampZoom(double requestX, double requestY, double& zoomX, double& zoomY)
{
    double x;
    double y;
    // Both axes are checked before either is stored, so a refusal changes nothing.
    if (!ZoomAxis(requestX, zoomX, x) || !ZoomAxis(requestY, zoomY, y))
        return false;
    zoomX = x;
    zoomY = y;
    return true;
}

namespace {

int ToImageAxis(int offset, int drawn, int image)
{
    if (drawn <= 0)
        return offset;
    return TruncSaturate(static_cast<double>(offset) * image / drawn);
}

} // namespace

ViewExtent ViewPointToImage(int x, int y, const ViewRect& rect, int imageW, int imageH)
{
    const int64_t drawnW = int64_t{rect.right} - rect.left;
    const int64_t drawnH = int64_t{rect.bottom} - rect.top;
    return ViewExtent{ToImageAxis(Saturate(int64_t{x} - rect.left), Saturate(drawnW), imageW),
                      ToImageAxis(Saturate(int64_t{y} - rect.top), Saturate(drawnH), imageH)};
}

bool SelectionToArea(const int ends[4], double zoomX, double zoomY, int imageW, int imageH, ViewRect& area)
{
    const int left = TruncSaturate(std::min(ends[0], ends[1]) / zoomX);
    const int right = TruncSaturate(std::max(ends[0], ends[1]) / zoomX);
    const int top = TruncSaturate(std::min(ends[2], ends[3]) / zoomY);
    const int bottom = TruncSaturate(std::max(ends[2], ends[3]) / zoomY);
    area = ViewRect{std::max(left, 0), std::max(top, 0), std::min(right, imageW), std::min(bottom, imageH)};
    return area.left < area.right && area.top < area.bottom;
}
