/*
 * Keeps bitmap pixels in a zeroed buffer of premultiplied B, G, R, A bytes that a GDI+ bitmap
 * draws from directly. That buffer can be filled from PNG bytes or from resource data. Decoding
 * reads the PNG header first and refuses sizes beyond the caps, then lets GDI+ convert the decoded
 * image straight into a new target's buffer. Pixel access can hand out straight alpha: the whole
 * buffer is converted in place when the access is made and converted back when it is destroyed.
 * Saving encodes the GDI+ bitmap to PNG through a memory stream.
 */
#include "platform/vstgui/gdiplus/gdiplus_bitmap.h"

#include "framework/utils.h"

#include <shlwapi.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace VSTGUI {

namespace {

bool within_caps(std::int64_t width, std::int64_t height)
{
    // The product is taken in 64 bits, so large sides cannot wrap before they are compared with
    // the pixel cap.
    return width > 0 && height > 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide &&
           width * height <= kMaxBitmapPixels;
}

// Straight alpha for the caller while the access lives, premultiplied again after.
void unpremultiply(std::uint8_t* data, int width, int height, int stride)
{
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = data + std::size_t(y) * stride;
        for (int x = 0; x < width; ++x, p += 4) {
            const unsigned a = p[3];
            if (a == 255)
                continue;
            for (int c = 0; c < 3; ++c)
                p[c] = a ? static_cast<std::uint8_t>(std::min(255u, (p[c] * 255u + a / 2) / a)) : 0;
        }
    }
}

void premultiply(std::uint8_t* data, int width, int height, int stride)
{
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = data + std::size_t(y) * stride;
        for (int x = 0; x < width; ++x, p += 4) {
            const unsigned a = p[3];
            if (a == 255)
                continue;
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>((p[c] * a + 127) / 255);
        }
    }
}

class GdiplusPixelAccess : public IPlatformBitmapPixelAccess {
public:
    GdiplusPixelAccess(SharedPointer<GdiplusBitmap> bitmap, bool premultiplied)
        : bitmap_(std::move(bitmap)), premultiplied_(premultiplied)
    {
        // The buffer changes in place, so until this access is destroyed the bitmap itself holds
        // straight alpha.
        if (!premultiplied_)
            unpremultiply(bitmap_->pixels(), width(), height(), bitmap_->stride());
    }
    ~GdiplusPixelAccess() noexcept override
    {
        if (!premultiplied_)
            premultiply(bitmap_->pixels(), width(), height(), bitmap_->stride());
    }
    std::uint8_t* getAddress() const override { return bitmap_->pixels(); }
    std::uint32_t getBytesPerRow() const override { return static_cast<std::uint32_t>(bitmap_->stride()); }
    // PixelFormat32bppPARGB: B, G, R, A bytes in memory.
    PixelFormat getPixelFormat() const override { return kBGRA; }

private:
    int width() const { return static_cast<int>(bitmap_->getSize().x); }
    int height() const { return static_cast<int>(bitmap_->getSize().y); }

    SharedPointer<GdiplusBitmap> bitmap_;
    bool premultiplied_;
};

// Width and height from a PNG's signature and IHDR chunk; false when the
// bytes do not start like a PNG.
bool png_header_size(const std::uint8_t* bytes, std::uint32_t size, std::uint32_t& width, std::uint32_t& height)
{
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Twenty-four bytes cover the signature, the first chunk's length and type, and the width and
    // height that follow them.
    if (size < 24 || std::memcmp(bytes, signature, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    auto be32 = [bytes](int at) {
        return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
               std::uint32_t(bytes[at + 2]) << 8 | std::uint32_t(bytes[at + 3]);
    };
    // IHDR data is 13 bytes long in a PNG; any other length means these bytes are not a usable
    // header.
    if (be32(8) != 13)
        return false;
    width = be32(16);
    height = be32(20);
    return true;
}

bool png_encoder(CLSID& clsid)
{
    UINT count = 0, bytes = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0)
        return false;
    // The reported byte size covers the codec array and the data its entries point to, so the
    // whole buffer stays alive through the loop.
    std::vector<std::uint8_t> buffer(bytes);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].FormatID == Gdiplus::ImageFormatPNG) {
            clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

struct StreamRelease {
    void operator()(IStream* s) const { s->Release(); }
};
using StreamPtr = std::unique_ptr<IStream, StreamRelease>;

} // namespace

// Four bytes per pixel, with rows packed without padding.
GdiplusBitmap::GdiplusBitmap(int width, int height) : size_(width, height), stride_(width * 4) {}

// Members are destroyed in reverse declaration order: the GDI+ bitmap goes before the pixels it
// points into, and the session goes last.
GdiplusBitmap::~GdiplusBitmap() noexcept = default;

SharedPointer<GdiplusBitmap> GdiplusBitmap::create(int width, int height)
{
    if (!within_caps(width, height))
        return nullptr;
    SharedPointer<GdiplusBitmap> b = owned(new (std::nothrow) GdiplusBitmap(width, height));
    if (!b || !b->session_.ok())
        return nullptr;
    // The trailing () zeroes the buffer, so a new bitmap is fully transparent.
    b->pixels_.reset(new (std::nothrow) std::uint8_t[std::size_t(b->stride_) * height]());
    if (!b->pixels_)
        return nullptr;
    // This GDI+ bitmap reads and writes pixels_ instead of memory of its own, which is why the
    // buffer must outlive it.
    b->bitmap_.reset(new Gdiplus::Bitmap(width, height, b->stride_, PixelFormat32bppPARGB,
                                           b->pixels_.get()));
    if (!b->bitmap_ || b->bitmap_->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    return b;
}

SharedPointer<IPlatformBitmapPixelAccess> GdiplusBitmap::lockPixels(bool alphaPremultiplied)
{
    // The access holds a shared reference, so this bitmap lives at least as long as the access.
    return owned<IPlatformBitmapPixelAccess>(new GdiplusPixelAccess(shared(this), alphaPremultiplied));
}

bool GdiplusBitmap::createMemoryPNGRepresentation(std::vector<std::uint8_t>& png)
{
    png.clear();
    CLSID clsid;
    IStream* raw = nullptr;
    // TRUE lets the stream free its memory when it is released.
    if (!png_encoder(clsid) || CreateStreamOnHGlobal(nullptr, TRUE, &raw) != S_OK)
        return false;
    StreamPtr stream(raw);
    if (bitmap_->Save(stream.get(), &clsid, nullptr) != Gdiplus::Ok)
        return false;
    STATSTG stat{};
    // The size must fit the ULONG count that Read takes below.
    if (stream->Stat(&stat, STATFLAG_NONAME) != S_OK || stat.cbSize.QuadPart == 0 ||
        stat.cbSize.QuadPart > 0x7FFFFFFF)
        return false;
    png.resize(static_cast<std::size_t>(stat.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    ULONG read = 0;
    // Save leaves the stream at its end, so reading starts again from the beginning; a short read
    // leaves png empty.
    if (stream->Seek(zero, STREAM_SEEK_SET, nullptr) != S_OK ||
        stream->Read(png.data(), static_cast<ULONG>(png.size()), &read) != S_OK || read != png.size()) {
        png.clear();
        return false;
    }
    return true;
}

PlatformBitmapPtr IPlatformBitmap::create(CPoint* size)
{
    if (!size)
        return nullptr;
    // Fractional sizes are cut off by the int cast, and create refuses results that are not
    // positive.
    return GdiplusBitmap::create(static_cast<int>(size->x), static_cast<int>(size->y));
}

PlatformBitmapPtr IPlatformBitmap::createFromMemory(const void* ptr, std::uint32_t memSize)
{
    if (!ptr || memSize == 0)
        return nullptr;
    const auto* bytes = static_cast<const std::uint8_t*>(ptr);
    // The header says how large the image is: beyond the caps nothing is decoded.
    std::uint32_t width = 0, height = 0;
    if (!png_header_size(bytes, memSize, width, height) || !within_caps(width, height))
        return nullptr;
    // The target first: it holds the GDI+ session the decoder needs.
    auto target = GdiplusBitmap::create(static_cast<int>(width), static_cast<int>(height));
    if (!target)
        return nullptr;
    StreamPtr stream(SHCreateMemStream(bytes, memSize));
    if (!stream)
        return nullptr;
    Gdiplus::Bitmap decoded(stream.get(), FALSE);
    // The decoded size must match the header that passed the caps, and the decoded data must
    // really be PNG.
    if (decoded.GetLastStatus() != Gdiplus::Ok || decoded.GetWidth() != width || decoded.GetHeight() != height)
        return nullptr;
    GUID format{};
    if (decoded.GetRawFormat(&format) != Gdiplus::Ok || format != Gdiplus::ImageFormatPNG)
        return nullptr;
    // GDI+ converts straight into the target's premultiplied pixels.
    Gdiplus::BitmapData data{};
    data.Width = width;
    data.Height = height;
    data.Stride = target->stride();
    data.PixelFormat = PixelFormat32bppPARGB;
    data.Scan0 = target->pixels();
    Gdiplus::Rect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    // With ImageLockModeUserInputBuf, GDI+ fills data.Scan0, which is the target's own buffer,
    // instead of a buffer of its own; UnlockBits completes the transfer.
    if (decoded.LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                         PixelFormat32bppPARGB, &data) != Gdiplus::Ok)
        return nullptr;
    if (decoded.UnlockBits(&data) != Gdiplus::Ok)
        return nullptr;
    return target;
}

PlatformBitmapPtr IPlatformBitmap::createFromResource(UTF8StringPtr name)
{
    if (!name || !*name)
        return nullptr;
    vx1::byte_vector bytes;
    if (!vx1::get_utils()->load_resource_data(name, bytes) || bytes.empty())
        return nullptr;
    return createFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

} // namespace VSTGUI
