#pragma once
// Turning a downloaded reply into an installed template (".t"): the cleaning of transfer framing,
// the check that a template came, and the move into place.
#include "core/ChunkFraming.h"
#include "core/TemplateCheck.h"

#include <wx/string.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

// The cleaning rule, applied to a reply stored as it came (chunk framing included):
// - what precedes the first "<" is cut, when that "<" lies within the first 8192 bytes and is not the
//   first byte (otherwise the reply is taken as it is, unchanged);
// - when what was cut is a chunk-size line (hexadecimal digits, maybe an extension, CR LF), the reply is
//   chunked: the data of every chunk is kept and the framing between chunks dropped; the framing after
//   the last data (CR LF, the closing "0" chunk, its trailer and CR LF) becomes as many blanks. A reply
//   whose framing does not hold to its end is taken as not chunked. One chunk thus gives the document
//   followed by seven blanks, as a reply cleaned without decoding does;
// - of the last 128 bytes of the reply so read (the cut bytes before it), those after the last ">"
//   (searched from the last byte down to the second of the 128) are blanked, never more than were kept;
//   a reply shorter than 128 bytes is searched whole.
//
// CleanedReply reads a reply file through that rule, in blocks, holding back only its last 128 bytes:
//     CleanedReply reply;
//     if (reply.Open(path)) while ((n = reply.Read(buffer, size)) > 0) ...;
//     if (reply.FramingBroken()) { reply.Restart(false); ... read again, not chunked ... }
class CleanedReply {
public:
    CleanedReply() = default;
    ~CleanedReply();
    CleanedReply(const CleanedReply&) = delete;
    CleanedReply& operator=(const CleanedReply&) = delete;

    // False when the file cannot be opened (why says so).
    bool Open(const wxString& path, wxString* why = nullptr);
    // Up to size cleaned bytes: their count, 0 at the end, -1 when the file cannot be read or (chunked)
    // its framing broke.
    long Read(char* buffer, size_t size);
    // Reads again from the start; chunked: whether chunk framing is decoded (when the reply looks chunked).
    bool Restart(bool chunked);

    // The reply needs no cleaning: it is read as it is (first "<" at its first byte, or none early enough).
    bool AsIs() const { return cut == 0; }
    bool Chunked() const { return chunked; }
    bool FramingBroken() const { return framingBroken; }
    bool ReadFailed() const { return readFailed; }

private:
    bool Scan();
    // Decoded bytes appended to held: false at the end of the file (or on a failure).
    bool Pull();
    long RawRead(char* buffer, size_t size);
    size_t BlanksAtEnd() const;

    FILE* file = nullptr;
    std::string prefix;        // what the cut takes off
    size_t cut = 0;            // bytes before the first "<"
    bool looksChunked = false; // the cut bytes are a chunk-size line
    bool chunked = false;
    uint64_t firstChunk = 0;   // size of the first chunk
    bool framingBroken = false;
    bool readFailed = false;
    bool ended = false;        // the raw file is read to its end
    bool finished = false;     // the tail is blanked, everything held may go
    uint64_t kept = 0;         // cleaned bytes produced so far
    std::vector<char> raw;     // raw bytes read, not yet decoded
    size_t rawPos = 0;
    std::vector<char> held;    // cleaned bytes not yet handed out
    size_t heldPos = 0;
    ChunkDecoder chunks;
};

// Cleans a downloaded reply in place (the cleaned copy replaces it whole). When the cleaned copy cannot
// be written whole, file stays as it was and the result is false (true when the file was cleaned or
// needed no cleaning).
bool CleanDownloadedTemplate(const wxString& file);

enum class TemplateInstall {
    Installed,   // target now holds the cleaned template
    NoTemplate,  // the reply was missing, empty or no XML resource after cleaning; target untouched
    Refused,     // the reply is a template that breaks a rule of the template check; target untouched
    NotMoved,    // the reply could not be read or the template not written (folder not writable,
                 // disk full); target untouched
    Cancelled    // stop was set before the install was done; target untouched
};

// Cleans the downloaded reply, checks it as a template and writes it over target (whole or not at all),
// in one pass over the reply that stops at the first thing refused. The downloaded file is gone
// afterwards, whatever the result. why (when given) gets the check's outcome. stop (when given) is
// looked at between blocks. The pictures the template names that are in target's folder already are
// checked as at opening.
TemplateInstall InstallDownloadedTemplate(const wxString& downloaded, const wxString& target,
                                          TemplateCheck* why = nullptr, const std::atomic<bool>* stop = nullptr);
