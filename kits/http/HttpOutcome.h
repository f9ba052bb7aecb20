#pragma once
// How a request of the HTTP kit ended, as a value: what went wrong and its details. Text() gives the
// kit's own words for it; the words a user reads are made from the same value in core/Messages.
#include <wx/string.h>

#include <cstdint>

enum class wxHTTPError {
    None,           // the reply was stored (1xx-3xx, or a reply without status line)
    BadAddress,     // the address cannot be sent
    HostNotFound,   // the server's name did not resolve
    ProxyNotFound,  // no proxy host, or its name did not resolve
    ConnectFailed,  // no connection to the server
    ProxyRefused,   // no connection to the proxy
    SendFailed,     // the request could not be sent
    TimedOut,       // the transfer took too long (detail: libcurl's words)
    HttpStatus,     // the server answered with a failing status (status)
    BadStatusLine,  // the answer's status line names no status (detail: the line)
    BodyNotSent,    // the server answered (status) before it had taken the whole request body
    ReplyCut,       // the link broke before the whole reply had come (detail: libcurl's words)
    ReadFailed,     // a file of the request body could not be read (detail: the file, when known;
                    // fileProblem: why, when known)
    WriteFailed,    // the reply could not be stored
    Cancelled,      // ended because stop was set
    TooLarge,       // the reply body would pass the builder's limit (replyLimit): stopped as it came
    InitFailed,     // libcurl could not be set up
    Other           // anything else (detail: libcurl's words)
};

struct wxHTTPOutcome {
    bool succeeded = false;   // error is None
    bool cancelled = false;   // error is Cancelled
    long status = 0;          // HTTP status, 0 when none was received
    int curlResult = 0;       // CURLcode of the transfer (0 = CURLE_OK)
    wxHTTPError error = wxHTTPError::None;
    wxString detail;
    wxString fileProblem;     // ReadFailed: what kept the file from being sent ("it is not a regular file")
    wxString server;          // host of the address, with ":port" when it names one
    wxString proxy;           // "host:port" of the proxy, when the request went through one
    long long bodySize = 0;   // bytes of the request body
    long long bodySent = 0;   // of them, written to the server's connection
    bool replyComplete = false;  // a whole reply was read, whatever its status
    bool replyStored = false;    // that reply replaced the target file
    uint64_t replyLimit = 0;     // the limit a TooLarge reply passed, or the head a truncated one kept
    bool replyTruncated = false; // only the first replyLimit bytes of a longer reply were read (KeepHead)

    // Every byte of the request body went to the server (true for a request without body).
    bool BodyComplete() const { return bodySent >= bodySize; }

    // "" on success; otherwise one of "Parsing URL", "Resolving host name", "Resolving proxy host
    // name", "Connecting to server" (to the server or its proxy), "Sending Request", "Cancelled",
    // "HTTP status <n>", "Bad status line", "Request body incomplete (<sent> of <size> bytes sent)", "Reading file"
    // (with " <file>" and ": <fileProblem>" when known), "Writing file", "Initialising", "Reply larger than <n> bytes", or
    // libcurl's own words.
    wxString Text() const;
};
