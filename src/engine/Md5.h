#pragma once
// MD5 digests for names (the picture cache files are named by the MD5 of their address). The desktop
// takes it from OpenSSL, the browser build from libmd; both give the same 32 lowercase hex digits.
#include <string>
#include <string_view>

namespace engine {

// 32 lowercase hexadecimal digits of the MD5 of `bytes`.
std::string Md5Hex(std::string_view bytes);

// Each library on its own, where the build has it (empty when it does not), so a test can hold them
// to one another.
std::string Md5HexOpenSsl(std::string_view bytes);
std::string Md5HexLibmd(std::string_view bytes);

}  // namespace engine
