#pragma once
// The upload's outcome from end to end, for the fuzz target and the test that runs its corpus: a form
// of the incomplete forms (6 MB with a 2 MB signature) is frozen and sent, as the forms manager's Submit
// does, to a loopback server that takes as much of the body as the input says, then answers with the
// input's bytes as they are; the form moves to the submitted forms only when the upload rule says the
// server took it.
//
// Input: byte 0 is how much of the body the server reads before it answers (255: all of it; n < 255:
// n/256 of it, after which it reads nothing more until the client is done); the rest is the answer,
// after which the server closes its side.
#include "kits/http/HttpOutcome.h"

#include <string>

namespace uploadcheck {

struct Result {
    std::string failure;   // the first broken promise; "" when all held
    bool moved = false;
    wxHTTPOutcome outcome;
    std::string log;       // the transfer log after the upload
    unsigned long long bodyTaken = 0;   // bytes of the body the server read
};

// Runs one input in folder (made on first use, kept between runs). An upload still running after
// stopAfterSeconds is cancelled, as a user would (an answer can leave the client waiting to send into
// a link nobody reads); the promises hold for a cancelled upload too.
Result Run(const std::string& input, const std::string& folder, int stopAfterSeconds = 60);

} // namespace uploadcheck
