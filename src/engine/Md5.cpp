/*
 * Computes MD5 digests as lowercase hex text, using the library that the build macros select.
 */
#include "engine/Md5.h"

#if PELLORIA_HAVE_OPENSSL
#include <openssl/evp.h>
#endif
#if PELLORIA_HAVE_LIBMD
#include <md5.h>
#endif

namespace engine {
namespace {
std::string Hex(const unsigned char* digest, size_t length) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    // High four bits first, then the low four: byte 0xAF becomes "af".
    for (size_t i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}
}  // namespace

std::string Md5HexOpenSsl(std::string_view bytes) {
#if PELLORIA_HAVE_OPENSSL
    // Large enough for any OpenSSL digest; length receives the size written, and only that much
    // becomes text.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    return Hex(digest, length);
#else
    (void)bytes;
    return {};
#endif
}

std::string Md5HexLibmd(std::string_view bytes) {
#if PELLORIA_HAVE_LIBMD
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    unsigned char digest[MD5_DIGEST_LENGTH];
    MD5Final(digest, &context);
    return Hex(digest, sizeof digest);
#else
    (void)bytes;
    return {};
#endif
}

// OpenSSL wins when both are built in; otherwise the libmd wrapper answers, with an empty string
// if that library is absent too.
std::string Md5Hex(std::string_view bytes) {
#if PELLORIA_HAVE_OPENSSL
    return Md5HexOpenSsl(bytes);
#else
    return Md5HexLibmd(bytes);
#endif
}

}  // namespace engine
