// Multi-frame TIFF files written through the GDI+ TIFF encoder with LZW at 24 bits: the
// first frame saved with the multi-frame flag, each later one added as a page, and the
// file closed by a flush. Never throws.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>
#include <gdiplus.h>

#include "ExportWriter.h"
#include "classlib.h"

// LZW, 24 bits and the save flag of one step of a multi-frame TIFF.
class CTiffFrameParameters
{
public:
    explicit CTiffFrameParameters(Gdiplus::EncoderValue saveFlag);
    Gdiplus::EncoderParameters* Get() { return m_parameters.Get(); }

private:
    ExportParameters m_parameters;
};

// One file of frames that all stay alive until the flush.
class CTiffFrameWriter
{
public:
    explicit CTiffFrameWriter(const CString& path);
    // Flushes a file not flushed yet.
    ~CTiffFrameWriter();
    CTiffFrameWriter(const CTiffFrameWriter&) = delete;
    CTiffFrameWriter& operator=(const CTiffFrameWriter&) = delete;

    // Writes the frame, which the writer then owns (or frees, when it cannot be kept);
    // false for NULL, when the encoder is missing or when GDI+ refused it (the frame is
    // kept all the same).
    bool Add(Gdiplus::Bitmap* frame);
    // Closes the file and frees the frames; false when nothing was written or the close failed.
    bool Flush();
    int Count() const { return static_cast<int>(m_frames.size()); }

private:
    std::wstring m_path;
    CLSID m_encoder = {};
    bool m_haveEncoder = false;
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> m_frames;
};
