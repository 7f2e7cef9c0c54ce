/*
 * Wraps an OpenSSL EVP context set up for MD5 so that data can be fed in pieces and the digest
 * read at any point without ending the running state. Each OpenSSL call that reports failure
 * becomes a std::runtime_error naming that call.
 */
#include "md5Digest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace {

[[noreturn]] void fail(const char *what)
{
    throw std::runtime_error(std::string("MD5 digest: ") + what + " failed");
}

EVP_MD_CTX *newContext()
{
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    if (!ctx)
        fail("EVP_MD_CTX_new");
    return ctx;
}

} // namespace

md5Digest::md5Digest()
    : m_ctx(newContext())
{
    if (EVP_DigestInit_ex(m_ctx, EVP_md5(), nullptr) != 1) {
        // A throwing constructor never runs the destructor, so the context is freed here before
        // the throw.
        EVP_MD_CTX_free(m_ctx);
        fail("EVP_DigestInit_ex");
    }
}

md5Digest::md5Digest(const md5Digest &other)
    : m_ctx(newContext())
{
    if (EVP_MD_CTX_copy_ex(m_ctx, other.m_ctx) != 1) {
        EVP_MD_CTX_free(m_ctx);
        fail("EVP_MD_CTX_copy_ex");
    }
}

md5Digest::~md5Digest()
{
    EVP_MD_CTX_free(m_ctx);
}

void md5Digest::update(const void *data, std::size_t length)
{
    if (length > 0 && EVP_DigestUpdate(m_ctx, data, length) != 1)
        fail("EVP_DigestUpdate");
}

std::string md5Digest::finishCopy() const
{
    // Finalising a copy leaves this context open for later update() calls.
    md5Digest copy(*this);
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(copy.m_ctx, out, &length) != 1)
        fail("EVP_DigestFinal_ex");
    return std::string(reinterpret_cast<const char *>(out), length);
}
