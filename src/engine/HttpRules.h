#pragma once
// What both HTTP clients (libcurl on the desktop, the browser's fetch on the web) agree on: which
// addresses are spoken to, how a too long answer is reported, how header lines are read.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::http_rules {

// Only http and https (scheme case-blind) with a host; anything else is refused before sending.
bool SchemeAllowed(std::string_view url);
// The error of a call whose answer is longer than `maxBytes`.
std::string TooLargeError(size_t maxBytes);
// A length announced or received so far already breaks the cap.
inline bool OverCap(uint64_t bytes, size_t maxBytes) { return bytes > uint64_t(maxBytes); }
// "Name: value" into its parts (both trimmed); false for a line without a name or colon.
bool SplitHeader(std::string_view line, std::string& name, std::string& value);
// The Content-Type value among raw response header lines ("Name: value" separated by CR LF or LF).
std::string ContentTypeOf(std::string_view rawHeaders);

}  // namespace engine::http_rules
