#include "core/PictureHeader.h"

#include <algorithm>
#include <cstring>

namespace {

// The most icons or frames read; a file with more is no picture a form shows.
constexpr uint32_t kMostParts = 4096;

uint32_t Be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint32_t Le16(const unsigned char* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t Be16(const unsigned char* p) { return (uint32_t(p[0]) << 8) | uint32_t(p[1]); }

uint32_t Magnitude(uint32_t v) { return static_cast<int32_t>(v) < 0 ? 0u - v : v; }

const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool IsPng(const unsigned char* d, size_t n) { return n >= 8 && std::memcmp(d, kPng, 8) == 0; }

// The size in a PNG's first chunk, which must be its header.
bool PngSize(const unsigned char* d, size_t n, uint32_t* w, uint32_t* h) {
    if (n < 24 || !IsPng(d, n) || std::memcmp(d + 12, "IHDR", 4) != 0)
        return false;
    *w = Be32(d + 16);
    *h = Be32(d + 20);
    return true;
}

PictureHeader One(PictureType type, uint32_t w, uint32_t h) {
    PictureHeader p;
    p.type = type;
    p.width = w;
    p.height = h;
    p.frames = 1;
    p.pixels = uint64_t(w) * h;
    return p;
}

PictureHeader Jpeg(const unsigned char* d, size_t n) {
    // Markers after the start of the image, up to the first frame header.
    size_t i = 2;
    while (i + 4 <= n) {
        if (d[i] != 0xFF)
            return PictureHeader();
        const unsigned char m = d[i + 1];
        if (m == 0xFF) {  // fill
            ++i;
            continue;
        }
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {  // no segment
            i += 2;
            continue;
        }
        if (m == 0xD9 || m == 0xDA)  // end of image or scan data before any frame
            return PictureHeader();
        const size_t length = Be16(d + i + 2);
        if (length < 2)
            return PictureHeader();
        const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (frame) {
            if (i + 9 > n || length < 7)
                return PictureHeader();
            const uint32_t h = Be16(d + i + 5), w = Be16(d + i + 7);
            if (w == 0 || h == 0)  // a height given later in the scan: not told here
                return PictureHeader();
            return One(PictureType::Jpeg, w, h);
        }
        i += 2 + length;
    }
    return PictureHeader();
}

PictureHeader Bmp(const unsigned char* d, size_t n) {
    if (n < 26)
        return PictureHeader();
    const uint32_t info = Le32(d + 14);
    if (info == 12)
        return One(PictureType::Bmp, Le16(d + 18), Le16(d + 20));
    return One(PictureType::Bmp, Magnitude(Le32(d + 18)), Magnitude(Le32(d + 22)));
}

PictureHeader Gif(const unsigned char* d, size_t n) {
    if (n < 13)
        return PictureHeader();
    PictureHeader p;
    p.type = PictureType::Gif;
    const uint32_t sw = Le16(d + 6), sh = Le16(d + 8);
    p.width = sw;
    p.height = sh;
    uint64_t framePixels = 0;
    size_t i = 13;
    if (d[10] & 0x80)
        i += 3u << ((d[10] & 7) + 1);
    const auto skipBlocks = [&](size_t at) -> size_t {
        while (at < n && d[at] != 0)
            at += 1 + d[at];
        return at < n ? at + 1 : 0;  // 0: cut short
    };
    // The decoder reads every frame, whichever it is asked for, passing over bytes that start no block;
    // a file without its end is read as far as it goes.
    while (i < n && d[i] != 0x3B) {
        if (d[i] == 0x21) {
            if (i + 2 > n)
                break;
            i = skipBlocks(i + 2);
            if (!i)
                break;
        } else if (d[i] == 0x2C) {
            if (i + 10 > n)
                break;
            const uint32_t w = Le16(d + i + 5), h = Le16(d + i + 7);
            p.width = std::max(p.width, w);
            p.height = std::max(p.height, h);
            if (++p.frames > kMostParts)
                return PictureHeader();
            framePixels += uint64_t(w) * h;
            size_t at = i + 10;
            if (d[i + 9] & 0x80)
                at += 3u << ((d[i + 9] & 7) + 1);
            i = skipBlocks(at + 1);
            if (!i)
                break;
        } else {
            ++i;
        }
    }
    if (p.frames == 0)
        return PictureHeader();
    // Each frame is made whole on the screen; loading a frame as an icon decodes them all again.
    p.pixels = uint64_t(p.frames) * (framePixels + uint64_t(sw) * sh);
    return p;
}

PictureHeader Icon(const unsigned char* d, size_t n) {
    const uint32_t count = Le16(d + 4);
    if (count == 0 || count > kMostParts || n < 6 + 16 * size_t(count))
        return PictureHeader();
    PictureHeader p;
    p.type = PictureType::Icon;
    p.frames = count;
    for (uint32_t k = 0; k < count; ++k) {
        const unsigned char* entry = d + 6 + 16 * k;
        const uint32_t offset = Le32(entry + 12);
        if (offset >= n)
            return PictureHeader();
        // The icon's own header, not the directory's one-byte sizes, says what the decoder makes.
        uint32_t w, h;
        if (IsPng(d + offset, n - offset)) {
            if (!PngSize(d + offset, n - offset, &w, &h))
                return PictureHeader();
        } else {
            if (n - offset < 12)
                return PictureHeader();
            w = Magnitude(Le32(d + offset + 4));
            h = Magnitude(Le32(d + offset + 8)) / 2;  // the picture and its mask
        }
        p.width = std::max(p.width, w);
        p.height = std::max(p.height, h);
        p.pixels += uint64_t(w) * h;
    }
    return p;
}

} // namespace

PictureHeader ReadPictureHeader(const unsigned char* d, size_t n) {
    uint32_t w, h;
    if (IsPng(d, n))
        return PngSize(d, n, &w, &h) ? One(PictureType::Png, w, h) : PictureHeader();
    if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0))
        return Gif(d, n);
    if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF)
        return Jpeg(d, n);
    if (n >= 2 && d[0] == 'B' && d[1] == 'M')
        return Bmp(d, n);
    if (n >= 6 && d[0] == 0 && d[1] == 0 && (d[2] == 1 || d[2] == 2) && d[3] == 0)
        return Icon(d, n);
    return PictureHeader();
}
