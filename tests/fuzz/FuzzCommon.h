#pragma once
// One-time set-up shared by the fuzz targets: the toolkit's base layer, a private key folder, no log windows.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qfuzz {
void InitOnce();
std::string Bytes(const uint8_t* data, size_t size);
} // namespace qfuzz
