/*
 * Decodes HTTP chunked framing in two ways. IsChunkSizeLine checks one whole size line.
 * ChunkDecoder is a byte-at-a-time state machine that can be fed a body in any number of pieces
 * and keeps its place between calls. DecodeChunkedBody runs it once over a complete body.
 */
#include "core/ChunkFraming.h"

#include <algorithm>

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool IsChunkSizeLine(const std::string& line, uint64_t* size) {
    if (line.size() < 3 || line.compare(line.size() - 2, 2, "\r\n") != 0)
        return false;
    size_t i = 0;
    *size = 0;
    for (; i < line.size() - 2 && HexValue(line[i]) >= 0; ++i) {
        // A 16th digit is refused, so at most 15 hex digits (60 bits) go into *size, which
        // therefore cannot overflow.
        if (i == 15)
            return false;
        *size = *size * 16 + static_cast<uint64_t>(HexValue(line[i]));
    }
    if (i == 0)
        return false;
    if (i == line.size() - 2)
        return true;
    if (line[i] != ';' && line[i] != ' ' && line[i] != '\t')
        return false;
    // An extension may hold anything but CR or LF before the final pair; for example "1a;x=y\r\n"
    // gives 26.
    return line.find_first_of("\r\n", i) == line.size() - 2;
}

void ChunkDecoder::Reset(uint64_t firstChunk, bool atSizeLine) {
    state = atSizeLine ? SIZE : (firstChunk == 0 ? TRAILER : DATA);
    left = firstChunk;
    digits = 0;
    value = 0;
    lineEmpty = true;
    framing = 0;
    broken = false;
}

bool ChunkDecoder::Feed(const char* data, size_t size, std::vector<char>* out) {
    size_t at = 0;
    while (!broken && at < size) {
        if (state == DATA) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(left, size - at));
            out->insert(out->end(), data + at, data + at + n);
            at += n;
            left -= n;
            framing = 0;  // the framing between data goes
            if (left == 0)
                state = DATA_CR;
            continue;
        }
        const char c = data[at++];
        ++framing;
        bool ok = true;
        switch (state) {
        case DATA_CR:
            ok = c == '\r';
            state = DATA_LF;
            break;
        case DATA_LF:
            ok = c == '\n';
            state = SIZE;
            digits = 0;
            value = 0;
            break;
        case SIZE:
            // The same 15-digit cap as IsChunkSizeLine applies: a 16th digit falls to the last
            // branch and breaks the framing.
            if (HexValue(c) >= 0 && digits < 15) {
                value = value * 16 + static_cast<uint64_t>(HexValue(c));
                ++digits;
            } else if (digits > 0 && (c == ';' || c == ' ' || c == '\t')) {
                state = SIZE_EXT;
            } else if (digits > 0 && c == '\r') {
                state = SIZE_LF;
            } else {
                ok = false;
            }
            break;
        case SIZE_EXT:
            if (c == '\r')
                state = SIZE_LF;
            else
                ok = c != '\n';
            break;
        case SIZE_LF:
            ok = c == '\n';
            left = value;
            // Trace of "3\r\nabc\r\n0\r\n\r\n": size 3 leads to DATA and abc is copied, then CR LF
            // follows. Size 0 then leads to TRAILER, and the empty line to DONE.
            state = value == 0 ? TRAILER : DATA;
            lineEmpty = true;
            break;
        case TRAILER:
            if (c == '\r')
                state = TRAILER_LF;
            else
                lineEmpty = false;
            break;
        case TRAILER_LF:
            ok = c == '\n';
            // lineEmpty tells the blank line that ends the trailer from a field line, after which
            // more lines may follow.
            state = lineEmpty ? DONE : TRAILER;
            lineEmpty = true;
            break;
        case DONE:  // nothing may follow the last chunk
        case DATA:
            ok = false;
            break;
        }
        // The loop stops on broken and only Reset clears it, so later calls return false without
        // reading.
        broken = !ok;
    }
    return !broken;
}

bool DecodeChunkedBody(const std::string& raw, std::string* body) {
    ChunkDecoder decoder;
    decoder.Reset(0, true);
    std::vector<char> out;
    // Requiring Done rejects a body cut off before its closing chunk; bytes after that chunk have
    // already broken the framing.
    if (!decoder.Feed(raw.data(), raw.size(), &out) || !decoder.Done())
        return false;
    body->assign(out.begin(), out.end());
    return true;
}
