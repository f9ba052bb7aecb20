#pragma once
// The template check of bytes held in memory, handed to it in the pieces it asks for as a file's are.
// Header only: for the tests and fuzz targets that link core.
#include "core/TemplateCheck.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qtest {

// CheckTemplate over bytes; consumed, when given, is how much of them the check read.
inline TemplateCheck CheckTemplateBytes(const std::string& bytes, wxXmlDocument* tree = nullptr,
                                        const std::atomic<bool>* stop = nullptr,
                                        const TemplatePictures* pictures = nullptr, size_t* consumed = nullptr) {
    size_t at = 0;
    const TemplateCheck check = CheckTemplate(
        [&](char* buffer, size_t size) -> long {
            const size_t n = std::min(size, bytes.size() - at);
            std::memcpy(buffer, bytes.data() + at, n);
            at += n;
            return static_cast<long>(n);
        },
        tree, stop, pictures);
    if (consumed)
        *consumed = at;
    return check;
}

} // namespace qtest
