#pragma once
// What a picture file says of itself in its headers, read before anything decodes it: its kind, its
// size, and the pixels the toolkit's decoders allocate for it (each frame of a GIF, each icon of an icon
// file, each one's own header rather than the directory's claim). Only the kinds a form may show are
// read: PNG, GIF, JPEG, BMP and ICO/CUR, told by their first bytes as the toolkit tells them.
//
//     PictureHeader h = ReadPictureHeader(bytes.data(), bytes.size());
//     if (h.type == PictureType::Unknown) ... no picture of these kinds, or a header cut short
#include <cstddef>
#include <cstdint>

enum class PictureType { Unknown, Png, Gif, Jpeg, Bmp, Icon };

struct PictureHeader {
    PictureType type = PictureType::Unknown;
    uint32_t width = 0, height = 0;  // of its largest frame or icon (and of a GIF's screen)
    uint32_t frames = 0;             // frames of a GIF, icons of an icon file; 1 for the others
    uint64_t pixels = 0;             // what decoding it takes at most, in pixels
};

PictureHeader ReadPictureHeader(const unsigned char* data, size_t size);
