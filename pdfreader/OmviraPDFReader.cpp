#include "OmviraPDFReader.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "DebugLine.h"
#include "image.h"

namespace {

// GDI addresses DIB bits with 32-bit signed sizes.
constexpr int64_t kMaxDibBytes = 0x7FFFFFFF;

// What the getters give when the reader could not even allocate its state.
char g_noState[1] = {'\0'};

void Trace(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    DebugLine("pdfreader", "%s", line);
}

// MuPDF's own errors and warnings go to the debug output, not to the host's stderr.
void TraceMuPdf(void*, const char* message)
{
    Trace("MuPDF: %s", message);
}

// text from code page `from` to code page `to`, through UTF-16; false when a step fails.
bool ConvertCodePage(const char* text, UINT from, UINT to, std::string& out)
{
    out.clear();
    if (!*text)
        return true;
    try {
        const int wide = MultiByteToWideChar(from, 0, text, -1, NULL, 0);
        if (wide <= 0)
            return false;
        std::wstring utf16(size_t(wide), L'\0');
        if (MultiByteToWideChar(from, 0, text, -1, &utf16[0], wide) != wide)
            return false;
        const int bytes = WideCharToMultiByte(to, 0, utf16.c_str(), -1, NULL, 0, NULL, NULL);
        if (bytes <= 0)
            return false;
        out.assign(size_t(bytes), '\0');
        if (WideCharToMultiByte(to, 0, utf16.c_str(), -1, &out[0], bytes, NULL, NULL) != bytes)
            return false;
        out.resize(size_t(bytes) - 1);
        return true;
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
}

// A 24-bit top-down DIB section of width x height with its rows 4-byte aligned.
HBITMAP CreateTopDownDib(int width, int height, void** bits)
{
    BITMAPINFO info;
    ZeroMemory(&info, sizeof(info));
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    HBITMAP bitmap = CreateDIBSection(NULL, &info, DIB_RGB_COLORS, bits, NULL, 0);
    if (!bitmap || !*bits) {
        Trace("CreateDIBSection of %d x %d pixels failed (error %lu)", width, height, GetLastError());
        if (bitmap)
            DeleteObject(bitmap);
        return NULL;
    }
    return bitmap;
}

// MuPDF's allocator. Blocks of a page's size (decoded images, scaled copies, pixmaps)
// are kept for reuse when freed: Windows' heap gives every large block back to the
// system, so each page would otherwise fault its buffers in afresh, which more than
// doubles the time of a render. The cache is bounded and emptied with the reader.
class BlockCache
{
public:
    BlockCache() = default;
    BlockCache(const BlockCache&) = delete;
    BlockCache& operator=(const BlockCache&) = delete;
    ~BlockCache()
    {
        for (int i = 0; i < m_count; ++i)
            std::free(m_blocks[i]);
    }

    fz_alloc_context* Allocator() { return &m_allocator; }

private:
    // Before each block: its capacity, in 16 bytes so that the block stays aligned.
    struct alignas(16) Header
    {
        size_t capacity;
    };
    static constexpr size_t kLarge = size_t(256) << 10;
    static constexpr size_t kGranule = size_t(64) << 10;
    static constexpr int kMaxBlocks = 8;
    static constexpr size_t kMaxBytes = size_t(96) << 20;

    static void* Malloc(void* user, size_t size) { return static_cast<BlockCache*>(user)->Allocate(size); }
    static void Free(void* user, void* block) { static_cast<BlockCache*>(user)->Release(block); }
    static void* Realloc(void* user, void* block, size_t size)
    {
        return static_cast<BlockCache*>(user)->Reallocate(block, size);
    }

    static Header* HeaderOf(void* block) { return static_cast<Header*>(block) - 1; }

    void* Allocate(size_t size)
    {
        if (size >= kLarge) {
            // The smallest kept block that fits without wasting more than the request.
            int best = -1;
            for (int i = 0; i < m_count; ++i) {
                const size_t capacity = m_blocks[i]->capacity;
                if (capacity >= size && capacity / 2 <= size &&
                    (best < 0 || capacity < m_blocks[best]->capacity))
                    best = i;
            }
            if (best >= 0)
                return Take(best) + 1;
            if (size > SIZE_MAX - kGranule - sizeof(Header))
                return nullptr;
            size = (size + kGranule - 1) / kGranule * kGranule;
        } else if (size > SIZE_MAX - sizeof(Header)) {
            return nullptr;
        }
        Header* header = static_cast<Header*>(std::malloc(sizeof(Header) + size));
        if (!header)
            return nullptr;
        header->capacity = size;
        return header + 1;
    }

    void Release(void* block)
    {
        if (!block)
            return;
        Header* header = HeaderOf(block);
        if (header->capacity < kLarge || header->capacity > kMaxBytes) {
            std::free(header);
            return;
        }
        // The oldest kept blocks make room for the newest.
        while (m_count > 0 && (m_count == kMaxBlocks || m_bytes + header->capacity > kMaxBytes))
            std::free(Take(0));
        m_blocks[m_count++] = header;
        m_bytes += header->capacity;
    }

    void* Reallocate(void* block, size_t size)
    {
        if (!block)
            return Allocate(size);
        Header* header = HeaderOf(block);
        if (size <= header->capacity)
            return block;
        if (header->capacity < kLarge && size < kLarge) {
            Header* grown = static_cast<Header*>(std::realloc(header, sizeof(Header) + size));
            if (!grown)
                return nullptr;
            grown->capacity = size;
            return grown + 1;
        }
        void* moved = Allocate(size);
        if (!moved)
            return nullptr;
        std::memcpy(moved, block, header->capacity);
        Release(block);
        return moved;
    }

    Header* Take(int index)
    {
        Header* header = m_blocks[index];
        m_bytes -= header->capacity;
        for (int i = index + 1; i < m_count; ++i)
            m_blocks[i - 1] = m_blocks[i];
        --m_count;
        return header;
    }

    Header* m_blocks[kMaxBlocks] = {};
    int m_count = 0;
    size_t m_bytes = 0;
    fz_alloc_context m_allocator = {this, Malloc, Realloc, Free};
};

}  // namespace

struct OmviraPDFReader::State
{
    BlockCache m_blocks;
    fz_context* m_ctx = nullptr;
    fz_document* m_doc = nullptr;
    fz_page* m_page = nullptr;
    int m_pageIndex = -1;
    int m_pageCount = 0;
    char m_empty[1] = {'\0'};
    std::string m_keyword, m_author, m_title, m_subject, m_producer, m_creationDate, m_modifyDate;

    // The seam every MuPDF call goes through: call runs inside fz_try, and a failure is
    // traced with what was attempted and MuPDF's message. call must own no C++ object
    // with a destructor, since MuPDF leaves it by longjmp.
    template <typename Call>
    bool Mu(const char* what, Call call)
    {
        if (!m_ctx)
            return false;
        fz_try(m_ctx)
            call();
        fz_catch(m_ctx)
        {
            Trace("%s failed: %s", what, fz_caught_message(m_ctx));
            return false;
        }
        return true;
    }

    void DropPage()
    {
        fz_page* page = m_page;
        m_page = nullptr;
        m_pageIndex = -1;
        if (page)
            Mu("fz_drop_page", [&] { fz_drop_page(m_ctx, page); });
    }

    // The value of an Info entry, UTF-8 as MuPDF gives it, converted to ANSI into out.
    char* Info(const char* key, std::string& out)
    {
        out.clear();
        if (!m_doc)
            return m_empty;
        int size = -1;
        Mu(key, [&] { size = fz_lookup_metadata(m_ctx, m_doc, key, NULL, 0); });
        if (size <= 1)
            return m_empty;
        std::string utf8;
        try {
            utf8.assign(size_t(size), '\0');
        } catch (const std::bad_alloc&) {
            return m_empty;
        }
        char* buffer = &utf8[0];
        if (!Mu(key, [&] { fz_lookup_metadata(m_ctx, m_doc, key, buffer, size); }))
            return m_empty;
        utf8.resize(std::strlen(buffer));
        if (!ConvertCodePage(utf8.c_str(), CP_UTF8, CP_ACP, out)) {
            Trace("%s is not valid UTF-8", key);
            return m_empty;
        }
        return &out[0];
    }
};

OmviraPDFReader::OmviraPDFReader()
    : m_state(new (std::nothrow) State)
{
    if (!m_state)
        return;
    // The context itself cannot be made or dropped inside fz_try: there is none yet.
    m_state->m_ctx = fz_new_context(m_state->m_blocks.Allocator(), NULL, FZ_STORE_DEFAULT);
    if (!m_state->m_ctx) {
        Trace("fz_new_context failed");
        return;
    }
    fz_context* ctx = m_state->m_ctx;
    fz_set_error_callback(ctx, TraceMuPdf, NULL);
    fz_set_warning_callback(ctx, TraceMuPdf, NULL);
    if (!m_state->Mu("fz_register_document_handlers", [&] { fz_register_document_handlers(ctx); })) {
        fz_drop_context(ctx);
        m_state->m_ctx = nullptr;
    }
}

OmviraPDFReader::~OmviraPDFReader()
{
    if (!m_state)
        return;
    closeDocument();
    if (m_state->m_ctx)
        fz_drop_context(m_state->m_ctx);
    delete m_state;
}

bool OmviraPDFReader::openDocument(const char* path, const char* password)
{
    closeDocument();
    if (!m_state || !m_state->m_ctx || !path)
        return false;
    State& s = *m_state;
    std::string utf8Path, utf8Password;
    if (!ConvertCodePage(path, CP_ACP, CP_UTF8, utf8Path) ||
        !ConvertCodePage(password ? password : "", CP_ACP, CP_UTF8, utf8Password)) {
        Trace("open \"%s\": the path or password does not convert from the ANSI code page", path);
        return false;
    }

    fz_document* doc = nullptr;
    if (!s.Mu("fz_open_document", [&] { doc = fz_open_document(s.m_ctx, utf8Path.c_str()); }) || !doc)
        return false;
    s.m_doc = doc;
    int needsPassword = 0, authenticated = 1, pages = 0;
    bool ok = s.Mu("fz_needs_password", [&] { needsPassword = fz_needs_password(s.m_ctx, doc); });
    // Only a document that asks for a password checks it: MuPDF refuses any other
    // password of an owner-only document, which opens without one.
    if (ok && needsPassword)
        ok = s.Mu("fz_authenticate_password",
                  [&] { authenticated = fz_authenticate_password(s.m_ctx, doc, utf8Password.c_str()); });
    if (ok && authenticated)
        ok = s.Mu("fz_count_pages", [&] { pages = fz_count_pages(s.m_ctx, doc); });
    Trace("open \"%s\": %s, %d pages", path,
          !ok ? "failed" : !authenticated ? "wrong password" : needsPassword ? "password accepted" : "open",
          pages);
    if (!ok || !authenticated || pages < 0) {
        closeDocument();
        return false;
    }
    s.m_pageCount = pages;
    return true;
}

int OmviraPDFReader::getPageCount()
{
    return m_state && m_state->m_doc ? m_state->m_pageCount : 0;
}

void OmviraPDFReader::Go(int index)
{
    if (!m_state)
        return;
    State& s = *m_state;
    if (s.m_page && s.m_pageIndex == index)
        return;
    s.DropPage();
    if (!s.m_doc || index < 0 || index >= s.m_pageCount)
        return;
    fz_page* page = nullptr;
    if (s.Mu("fz_load_page", [&] { page = fz_load_page(s.m_ctx, s.m_doc, index); }) && page) {
        s.m_page = page;
        s.m_pageIndex = index;
    }
}

HBITMAP OmviraPDFReader::getPDFHBITMAP(int index, float dpi)
{
    if (!m_state || !m_state->m_doc)
        return NULL;
    State& s = *m_state;
    if (!std::isfinite(dpi) || dpi < 1) {
        Trace("page %d: no render at %g dpi", index, double(dpi));
        return NULL;
    }
    if (index < 0 || index >= s.m_pageCount) {
        Trace("page %d: outside the %d pages", index, s.m_pageCount);
        return NULL;
    }
    Go(index);
    if (!s.m_page)
        return NULL;

    // The pixel box as mutool draw -r dpi computes it: the page bounds scaled by
    // dpi/72 and rounded outwards.
    fz_page* page = s.m_page;
    fz_matrix ctm;
    fz_irect box;
    if (!s.Mu("fz_bound_page", [&] {
            const float zoom = dpi / 72.0f;
            ctm = fz_scale(zoom, zoom);
            box = fz_round_rect(fz_transform_rect(fz_bound_page(s.m_ctx, page), ctm));
        }))
        return NULL;
    const int64_t width = int64_t(box.x1) - box.x0, height = int64_t(box.y1) - box.y0;
    const uint64_t limit = CxImage::GetPixelLimit();
    if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > limit) {
        Trace("page %d at %g dpi is %lld x %lld pixels, outside the limit of %llu pixels", index,
              double(dpi), (long long)width, (long long)height, (unsigned long long)limit);
        return NULL;
    }
    const int64_t stride = (width * 3 + 3) & ~int64_t(3);
    if (stride * height > kMaxDibBytes) {
        Trace("page %d at %g dpi: %lld x %lld pixels do not fit a DIB section", index, double(dpi),
              (long long)width, (long long)height);
        return NULL;
    }

    void* bits = nullptr;
    HBITMAP bitmap = CreateTopDownDib(int(width), int(height), &bits);
    if (!bitmap)
        return NULL;
    // MuPDF draws straight into the section's rows: BGR is the byte order of a 24-bit DIB.
    fz_pixmap* pixmap = nullptr;
    fz_device* device = nullptr;
    const bool drawn = s.Mu("render", [&] {
        pixmap = fz_new_pixmap_with_data(s.m_ctx, fz_device_bgr(s.m_ctx), int(width), int(height), NULL, 0,
                                         int(stride), static_cast<unsigned char*>(bits));
        pixmap->x = box.x0;
        pixmap->y = box.y0;
        fz_clear_pixmap_with_value(s.m_ctx, pixmap, 255);
        device = fz_new_draw_device(s.m_ctx, fz_identity, pixmap);
        fz_run_page(s.m_ctx, page, device, ctm, NULL);
        fz_close_device(s.m_ctx, device);
    });
    s.Mu("drop render", [&] {
        fz_drop_device(s.m_ctx, device);
        fz_drop_pixmap(s.m_ctx, pixmap);
    });
    if (!drawn) {
        DeleteObject(bitmap);
        return NULL;
    }
    return bitmap;
}

char* OmviraPDFReader::getKeyword()
{
    return m_state ? m_state->Info(FZ_META_INFO_KEYWORDS, m_state->m_keyword) : g_noState;
}

char* OmviraPDFReader::getAuthor()
{
    return m_state ? m_state->Info(FZ_META_INFO_AUTHOR, m_state->m_author) : g_noState;
}

char* OmviraPDFReader::getTitle()
{
    return m_state ? m_state->Info(FZ_META_INFO_TITLE, m_state->m_title) : g_noState;
}

char* OmviraPDFReader::getSubject()
{
    return m_state ? m_state->Info(FZ_META_INFO_SUBJECT, m_state->m_subject) : g_noState;
}

char* OmviraPDFReader::getProducer()
{
    return m_state ? m_state->Info(FZ_META_INFO_PRODUCER, m_state->m_producer) : g_noState;
}

char* OmviraPDFReader::getCreationDate()
{
    return m_state ? m_state->Info(FZ_META_INFO_CREATIONDATE, m_state->m_creationDate) : g_noState;
}

char* OmviraPDFReader::getModifyDate()
{
    return m_state ? m_state->Info(FZ_META_INFO_MODIFICATIONDATE, m_state->m_modifyDate) : g_noState;
}

bool OmviraPDFReader::IsEncrypted()
{
    if (!m_state || !m_state->m_doc)
        return false;
    State& s = *m_state;
    bool encrypted = false;
    s.Mu("pdf_specifics", [&] {
        pdf_document* pdf = pdf_specifics(s.m_ctx, s.m_doc);
        encrypted = pdf && pdf->crypt;
    });
    return encrypted;
}

double OmviraPDFReader::getVersionNo()
{
    if (!m_state || !m_state->m_doc)
        return 0;
    State& s = *m_state;
    // MuPDF keeps the header's "%PDF-1.7" as 17; XPS and OXPS have no PDF side.
    int version = 0;
    s.Mu("pdf_specifics", [&] {
        pdf_document* pdf = pdf_specifics(s.m_ctx, s.m_doc);
        version = pdf ? pdf->version : 0;
    });
    return version > 0 ? version / 10.0 : 0;
}

void OmviraPDFReader::closeDocument()
{
    if (!m_state)
        return;
    State& s = *m_state;
    s.DropPage();
    fz_document* doc = s.m_doc;
    s.m_doc = nullptr;
    s.m_pageCount = 0;
    if (doc)
        s.Mu("fz_drop_document", [&] { fz_drop_document(s.m_ctx, doc); });
}
