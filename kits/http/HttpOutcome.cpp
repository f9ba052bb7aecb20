/*
 * Turns a request's outcome into the kit's short text by switching on its error kind and filling
 * in whatever that kind carries: the status, the byte counts, the reply limit or the file details.
 */
#include "kits/http/HttpOutcome.h"

wxString wxHTTPOutcome::Text() const {
    switch (error) {
    case wxHTTPError::None: return wxString();
    case wxHTTPError::BadAddress: return "Parsing URL";
    case wxHTTPError::HostNotFound: return "Resolving host name";
    case wxHTTPError::ProxyNotFound: return "Resolving proxy host name";
    // A refused proxy shares the server's wording, so the text alone does not tell the two apart;
    // the error value does.
    case wxHTTPError::ConnectFailed:
    case wxHTTPError::ProxyRefused: return "Connecting to server";
    case wxHTTPError::SendFailed: return "Sending Request";
    case wxHTTPError::HttpStatus: return wxString::Format("HTTP status %ld", status);
    case wxHTTPError::BadStatusLine: return "Bad status line";
    case wxHTTPError::BodyNotSent:
        return wxString::Format("Request body incomplete (%lld of %lld bytes sent)", bodySent, bodySize);
    case wxHTTPError::ReadFailed: {
        // With detail "a.txt" and fileProblem "it is not a regular file" this gives "Reading file
        // a.txt: it is not a regular file"; with both empty it gives just "Reading file".
        wxString text = detail.empty() ? wxString("Reading file") : "Reading file " + detail;
        return fileProblem.empty() ? text : text + ": " + fileProblem;
    }
    case wxHTTPError::WriteFailed: return "Writing file";
    case wxHTTPError::Cancelled: return "Cancelled";
    case wxHTTPError::InitFailed: return "Initialising";
    case wxHTTPError::TooLarge:
        return wxString::Format("Reply larger than %llu bytes", static_cast<unsigned long long>(replyLimit));
    case wxHTTPError::ReplyCut:
        return detail.empty() ? wxString("Reading reply") : detail;
    case wxHTTPError::TimedOut:
    case wxHTTPError::Other: return detail;
    }
    // Every listed kind returns above, so only a value outside them, such as a cast integer, gets
    // here and falls back to the detail.
    return detail;
}
