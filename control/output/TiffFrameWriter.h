// Multi-frame TIFF files written through the GDI+ TIFF encoder: the first frame saved
// with the multi-frame flag, each later one added as a page, and the file closed by a
// flush. GDI+ encodes a frame when it is added, so only the first frame, which carries
// the file, lives until the flush: a long file costs the memory of two frames. Never
// throws.
#pragma once

#include <memory>
#include <string>

#include <windows.h>
#include <gdiplus.h>

#include "ExportWriter.h"
#include "classlib.h"

// The encoder's parameter list of one step: compression, colour depth and the save flag.
class CTiffFrameParameters
{
public:
    CTiffFrameParameters(ULONG compression, ULONG colorDepth, Gdiplus::EncoderValue saveFlag);
    Gdiplus::EncoderParameters* Get() { return m_parameters.Get(); }

private:
    ExportParameters m_parameters;
};

class CTiffFrameWriter
{
public:
    // The frames are written with the compression and colour depth given: LZW at 24 bits
    // unless said otherwise.
    explicit CTiffFrameWriter(const CString& path, ULONG compression = Gdiplus::EncoderValueCompressionLZW,
                              ULONG colorDepth = 24);
    // Flushes a file not flushed yet, so that the encoder lets go of it.
    ~CTiffFrameWriter();
    CTiffFrameWriter(const CTiffFrameWriter&) = delete;
    CTiffFrameWriter& operator=(const CTiffFrameWriter&) = delete;

    // Writes a frame the caller keeps; as the first frame it must outlive the flush.
    // False when the encoder is missing or GDI+ refused it.
    bool Add(Gdiplus::Bitmap& frame);
    // Writes a frame the writer takes: the first is kept until the flush, a later one is
    // freed once written. False for NULL, when the encoder is missing or GDI+ refused it.
    bool Add(std::unique_ptr<Gdiplus::Bitmap> frame);
    // Closes the file and lets go of the first frame; false when nothing was written or
    // the close failed.
    bool Flush();

private:
    bool Write(Gdiplus::Bitmap& frame);

    std::wstring m_path;
    ULONG m_compression;
    ULONG m_colorDepth;
    CLSID m_encoder = {};
    bool m_haveEncoder = false;
    // The frame that carries the file, and the writer's own copy of it when it took it.
    Gdiplus::Bitmap* m_first = nullptr;
    std::unique_ptr<Gdiplus::Bitmap> m_ownedFirst;
};
