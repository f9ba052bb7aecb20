#pragma once
// HTTP chunk framing, decoded as the bytes come: the request builder stores chunked replies as they
// arrive (size lines, data, closing chunk), and the template install and the template list read them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A chunk-size line: hexadecimal digits (at most 15), maybe white space or an extension after them, then
// CR LF. Its size in *size.
bool IsChunkSizeLine(const std::string& line, uint64_t* size);

class ChunkDecoder {
public:
    // Starts in the data of a first chunk of firstChunk bytes whose size line has been read (a size of 0:
    // at the closing chunk's trailer), or, with atSizeLine, before the first size line.
    void Reset(uint64_t firstChunk, bool atSizeLine = false);
    // Appends the chunks' data in data[0, size) to out; false once the framing is broken (then always).
    bool Feed(const char* data, size_t size, std::vector<char>* out);
    // The closing chunk and its trailer have come: nothing may follow.
    bool Done() const { return state == DONE; }
    // Framing bytes read since the last data byte.
    uint64_t FramingSinceData() const { return framing; }

private:
    enum State { DATA, DATA_CR, DATA_LF, SIZE, SIZE_EXT, SIZE_LF, TRAILER, TRAILER_LF, DONE };
    State state = SIZE;
    uint64_t left = 0;
    int digits = 0;
    uint64_t value = 0;
    bool lineEmpty = true;
    uint64_t framing = 0;
    bool broken = false;
};

// The data of a whole chunked body; false (body untouched) when raw is not one whole chunked body.
bool DecodeChunkedBody(const std::string& raw, std::string* body);
