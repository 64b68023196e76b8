// The clip banks the game downloads beside its data file: the radio voices and the film voices.
// Each bank is described on the game server by a short text (its magic, its length and its
// SHA-256) and kept in the game's application-data folder. A loader thread asks the server which
// bank is current and downloads it when the local copy is another; the local copy is replaced
// only by a verified download, and stays the bank played when the download fails.
#pragma once
#include <cstdint>

enum {
  // The description is at most 198 bytes; a body that fills this buffer is no description.
  BANK_DESCRIPTION_CAP = 199,
  // A download is received into its length plus this many spare bytes, so a longer answer is
  // noticed instead of cut.
  BANK_DOWNLOAD_SPARE = 4096,
};

// One bank: where it lives and how it is described and checked.
struct DataBankKind {
  const char* local_name;        // the file in the app-data folder ("voice.dat")
  const char* description_path;  // on the server ("/client/voice.txt")
  const char* bank_path;         // on the server ("/client/voice.dat")
  char magic[4];                 // the description's first four characters ("DVVC")
  uint32_t min_length, max_length;  // the lengths a description may announce
  uint32_t max_local;               // a local file longer than this is not read
  // 1 when the image is a bank of this kind whose every offset and count lies inside it.
  int32_t (*check)(const uint8_t* image, uint32_t size);
};

// Reads 64 hexadecimal digits (either case) at text into a SHA-256 digest; 1 on success. The
// text must be zero-terminated (a digit is never read past the end mark).
int32_t data_parse_hex_digest(const char* text, uint8_t digest[32]);

// Reads a description: the magic, the length as an unsigned decimal within this kind's range,
// blanks, and 64 hexadecimal digits of the SHA-256. 1 with the length and digest filled, else 0.
int32_t data_bank_parse_description(const DataBankKind* kind, const char* text, uint32_t len, uint32_t* length,
                                    uint8_t digest[32]);

// The loader's whole work, on a download thread. Returns the bank to use (allocated with
// std::malloc, the caller owns it) and its size, or nullptr when there is none:
// - the local file is used when it passes the check and either the description cannot be had
//   (no network, a bad description) or it matches the description's length and digest;
// - otherwise the described bank is downloaded, accepted only when exactly its length arrived,
//   it passes the check and its digest matches; it is then stored atomically over the local file
//   (a failed store still leaves the bank in memory for this run). A rejected download is never
//   kept, and the local file, untouched, is used when it passes the check.
uint8_t* data_bank_load(const DataBankKind* kind, uint32_t* size);
