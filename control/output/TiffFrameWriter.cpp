#include "TiffFrameWriter.h"

#include <new>

#include "EncoderLookup.h"

CTiffFrameParameters::CTiffFrameParameters(Gdiplus::EncoderValue saveFlag)
{
    m_parameters.Add(Gdiplus::EncoderCompression, Gdiplus::EncoderValueCompressionLZW);
    m_parameters.Add(Gdiplus::EncoderColorDepth, 24);
    m_parameters.Add(Gdiplus::EncoderSaveFlag, static_cast<ULONG>(saveFlag));
}

CTiffFrameWriter::CTiffFrameWriter(const CString& path)
    : m_path(CA2W(path)), m_haveEncoder(GetEncoderClsidByMime(L"image/tiff", &m_encoder) == 1)
{
}

CTiffFrameWriter::~CTiffFrameWriter()
{
    Flush();
}

bool CTiffFrameWriter::Add(Gdiplus::Bitmap* frame)
{
    if (frame == nullptr)
        return false;
    std::unique_ptr<Gdiplus::Bitmap> owned(frame);
    try {
        m_frames.push_back(std::move(owned));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!m_haveEncoder)
        return false;
    if (m_frames.size() == 1) {
        CTiffFrameParameters first(Gdiplus::EncoderValueMultiFrame);
        return frame->Save(m_path.c_str(), &m_encoder, first.Get()) == Gdiplus::Ok;
    }
    CTiffFrameParameters next(Gdiplus::EncoderValueFrameDimensionPage);
    return m_frames.front()->SaveAdd(frame, next.Get()) == Gdiplus::Ok;
}

bool CTiffFrameWriter::Flush()
{
    if (m_frames.empty())
        return false;
    CTiffFrameParameters flush(Gdiplus::EncoderValueFlush);
    const bool ok = m_frames.front()->SaveAdd(flush.Get()) == Gdiplus::Ok;
    m_frames.clear();
    return ok;
}
