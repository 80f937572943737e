#pragma once
#include <string>

// The manual page pelloria(6) in roff, made from the same option and automation tables as --help, so
// the two never disagree. `date` is the release date shown in the footer (YYYY-MM-DD).
std::string AppManPage(const std::string& version, const std::string& date);
