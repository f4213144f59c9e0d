/*
 * Write chooses the encoder step from m_first: with no first frame it saves the bitmap to the path
 * with the multi-frame flag, and otherwise it adds the bitmap as a page through the first frame.
 * Add records the first frame only after its write succeeded, so after a failed first write the
 * next Add tries again as first. Flush ends the file with the flush flag and drops the first
 * frame.
 */
#include "TiffFrameWriter.h"

#include "EncoderLookup.h"

CTiffFrameParameters::CTiffFrameParameters(ULONG compression, ULONG colorDepth, Gdiplus::EncoderValue saveFlag)
{
    m_parameters.Add(Gdiplus::EncoderCompression, compression);
    m_parameters.Add(Gdiplus::EncoderColorDepth, colorDepth);
    m_parameters.Add(Gdiplus::EncoderSaveFlag, static_cast<ULONG>(saveFlag));
}

CTiffFrameWriter::CTiffFrameWriter(const CString& path, ULONG compression, ULONG colorDepth)
    : m_path(CA2W(path)), m_compression(compression), m_colorDepth(colorDepth),
      m_haveEncoder(GetEncoderClsidByMime(L"image/tiff", &m_encoder) == 1)
{
}

CTiffFrameWriter::~CTiffFrameWriter()
{
    Flush();
}

bool CTiffFrameWriter::Add(Gdiplus::Bitmap& frame)
{
    if (!Write(frame))
        return false;
    if (m_first == nullptr)
        m_first = &frame;
    return true;
}

bool CTiffFrameWriter::Add(std::unique_ptr<Gdiplus::Bitmap> frame)
{
    if (frame == nullptr || !Write(*frame))
        return false;
    if (m_first == nullptr) {
        m_first = frame.get();
        m_ownedFirst = std::move(frame);
    }
    return true;
}

bool CTiffFrameWriter::Write(Gdiplus::Bitmap& frame)
{
    if (!m_haveEncoder)
        return false;
    if (m_first == nullptr) {
        CTiffFrameParameters first(m_compression, m_colorDepth, Gdiplus::EncoderValueMultiFrame);
        return frame.Save(m_path.c_str(), &m_encoder, first.Get()) == Gdiplus::Ok;
    }
    CTiffFrameParameters next(m_compression, m_colorDepth, Gdiplus::EncoderValueFrameDimensionPage);
    return m_first->SaveAdd(&frame, next.Get()) == Gdiplus::Ok;
}

bool CTiffFrameWriter::Flush()
{
    if (m_first == nullptr)
        return false;
    CTiffFrameParameters flush(m_compression, m_colorDepth, Gdiplus::EncoderValueFlush);
    const bool ok = m_first->SaveAdd(flush.Get()) == Gdiplus::Ok;
    // Cleared even when the close failed, so a second Flush returns false and a later Add saves
    // anew to the same path.
    m_first = nullptr;
    m_ownedFirst.reset();
    return ok;
}
