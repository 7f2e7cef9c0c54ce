#pragma once

#include <cstddef>
#include <string>

struct evp_md_ctx_st;

/// A running MD5 state that can hand out the digest of what it consumed so
/// far and keep going.
class md5Digest {
public:
    md5Digest();
    md5Digest(const md5Digest &other);
    md5Digest &operator=(const md5Digest &) = delete;
    ~md5Digest();

    void update(const void *data, std::size_t length);
    /// The 16-byte digest of everything consumed; the state stays usable.
    std::string finishCopy() const;

private:
    evp_md_ctx_st *m_ctx;
};
