// Sealing small secrets for this user on this machine, the stand-in for the system's data
// protection: AES-256-GCM under a random key of the user's own, kept in a file only the user
// may read, inside a folder only the user may enter. A sealed blob opens only with that key and
// only unaltered; copied to another user or machine it opens nowhere.
#include "platform/plat.h"

#include <errno.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

enum {
  SEAL_KEY_BYTES = 32,
  SEAL_NONCE_BYTES = 12,
  SEAL_TAG_BYTES = 16,
  SEAL_VERSION = 1,
};
static_assert(PLAT_SEAL_OVERHEAD == 1 + SEAL_NONCE_BYTES + SEAL_TAG_BYTES, "version, nonce and tag");

// Bound to the blob: a blob made for another purpose or by another version does not open.
static const unsigned char k_seal_label[] = "Dunvarrowick sealed blob v1";

static std::atomic<uint32_t> s_key_temp_counter{0};

// "<folder>/seal.key" (the folder made private first).
static bool seal_key_path(const char* folder, char* out, size_t cap) {
  if (!folder || !folder[0] || !plat_make_private_dir(folder)) return false;
  int n = std::snprintf(out, cap, "%s/seal.key", folder);
  return n > 0 && (size_t)n < cap;
}

// The key file: a regular file of this user (no link), closed to everyone else, of exactly the
// key's size. 1 read, 0 missing, -1 present but not acceptable (never replaced: it may seal
// something).
static int32_t seal_read_key(const char* path, unsigned char key[SEAL_KEY_BYTES]) {
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : -1;
  struct stat st;
  int32_t result = -1;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0 &&
      st.st_size == SEAL_KEY_BYTES) {
    size_t got = 0;
    while (got < SEAL_KEY_BYTES) {
      ssize_t r = read(fd, key + got, SEAL_KEY_BYTES - got);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += (size_t)r;
    }
    if (got == SEAL_KEY_BYTES) result = 1;
  }
  close(fd);
  if (result != 1) OPENSSL_cleanse(key, SEAL_KEY_BYTES);
  return result;
}

// Makes a new random key file. Written into a private temporary file and linked into place, so
// that two copies of the game making it at once end with one key, and a half-written key is
// never seen. Then reads whichever key stands.
static bool seal_make_key(const char* path, unsigned char key[SEAL_KEY_BYTES]) {
  unsigned char fresh[SEAL_KEY_BYTES];
  if (RAND_bytes(fresh, sizeof fresh) != 1) return false;
  char tmp[PLAT_PATH_MAX];
  int n = std::snprintf(tmp, sizeof tmp, "%s.%ld-%u.tmp", path, (long)getpid(), s_key_temp_counter.fetch_add(1));
  bool ok = n > 0 && (size_t)n < sizeof tmp;
  int fd = ok ? open(tmp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600) : -1;
  ok = fd >= 0;
  if (ok) {
    size_t put = 0;
    while (ok && put < sizeof fresh) {
      ssize_t w = write(fd, fresh + put, sizeof fresh - put);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) ok = false;
      else put += (size_t)w;
    }
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    // link() never replaces: a key another copy made first stays, and ours is dropped.
    if (ok && link(tmp, path) != 0 && errno != EEXIST) ok = false;
    unlink(tmp);
  }
  OPENSSL_cleanse(fresh, sizeof fresh);
  return ok && seal_read_key(path, key) == 1;
}

int64_t plat_seal(const char* key_folder, const void* plain, size_t len, void* out, size_t cap) {
  if (!plain || !out || len > (size_t)1 << 20 || cap < len + PLAT_SEAL_OVERHEAD) return -1;
  char path[PLAT_PATH_MAX];
  unsigned char key[SEAL_KEY_BYTES];
  if (!seal_key_path(key_folder, path, sizeof path)) return -1;
  int32_t have = seal_read_key(path, key);
  if (have < 0 || (have == 0 && !seal_make_key(path, key))) return -1;

  unsigned char* o = (unsigned char*)out;
  o[0] = SEAL_VERSION;
  unsigned char* nonce = o + 1;
  unsigned char* body = nonce + SEAL_NONCE_BYTES;
  bool ok = RAND_bytes(nonce, SEAL_NONCE_BYTES) == 1;
  EVP_CIPHER_CTX* ctx = ok ? EVP_CIPHER_CTX_new() : nullptr;
  int outl = 0, finl = 0;
  ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
       EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, SEAL_NONCE_BYTES, nullptr) == 1 &&
       EVP_EncryptInit_ex(ctx, nullptr, nullptr, key, nonce) == 1 &&
       EVP_EncryptUpdate(ctx, nullptr, &outl, k_seal_label, (int)sizeof k_seal_label) == 1 &&
       EVP_EncryptUpdate(ctx, body, &outl, (const unsigned char*)plain, (int)len) == 1 &&
       EVP_EncryptFinal_ex(ctx, body + outl, &finl) == 1 &&
       EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, SEAL_TAG_BYTES, body + len) == 1;
  EVP_CIPHER_CTX_free(ctx);
  OPENSSL_cleanse(key, sizeof key);
  if (!ok) {
    OPENSSL_cleanse(out, cap);
    return -1;
  }
  return (int64_t)(len + PLAT_SEAL_OVERHEAD);
}

int64_t plat_unseal(const char* key_folder, const void* sealed, size_t len, void* out, size_t cap) {
  if (!sealed || !out || len < PLAT_SEAL_OVERHEAD || len > ((size_t)1 << 20) + PLAT_SEAL_OVERHEAD) return -1;
  size_t n = len - PLAT_SEAL_OVERHEAD;
  const unsigned char* s = (const unsigned char*)sealed;
  if (s[0] != SEAL_VERSION || cap < n) return -1;
  char path[PLAT_PATH_MAX];
  unsigned char key[SEAL_KEY_BYTES];
  if (!seal_key_path(key_folder, path, sizeof path) || seal_read_key(path, key) != 1) return -1;

  const unsigned char* nonce = s + 1;
  const unsigned char* body = nonce + SEAL_NONCE_BYTES;
  unsigned char tag[SEAL_TAG_BYTES];
  std::memcpy(tag, body + n, sizeof tag);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int outl = 0, finl = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, SEAL_NONCE_BYTES, nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx, nullptr, nullptr, key, nonce) == 1 &&
            EVP_DecryptUpdate(ctx, nullptr, &outl, k_seal_label, (int)sizeof k_seal_label) == 1 &&
            EVP_DecryptUpdate(ctx, (unsigned char*)out, &outl, body, (int)n) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, SEAL_TAG_BYTES, tag) == 1 &&
            EVP_DecryptFinal_ex(ctx, (unsigned char*)out + outl, &finl) == 1;
  EVP_CIPHER_CTX_free(ctx);
  OPENSSL_cleanse(key, sizeof key);
  // An altered blob decrypts into garbage before the tag says so: none of it is handed back.
  if (!ok) {
    OPENSSL_cleanse(out, n);
    return -1;
  }
  return (int64_t)n;
}

void plat_wipe(void* data, size_t len) {
  if (data && len) OPENSSL_cleanse(data, len);
}
