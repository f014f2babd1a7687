// How passwords are stored: a salted one-way hash (Argon2id, libsodium's
// crypto_pwhash_str), never the password or anything it can be recovered
// from. A password is up to eight characters, held padded with blanks to
// eight; a stored value of blanks means "no password".
#pragma once

#include <string>
#include <string_view>

namespace kav {

inline constexpr int kPasswordLength = 8;

// The cost of one hash: chosen so that a log-in that checks the manager and
// all ten slots stays well under a second (bench/password_bench.cpp).
inline constexpr unsigned long long kPasswordOpsLimit = 2;
inline constexpr size_t kPasswordMemLimit = size_t{19} << 20;  // 19 MiB

// `typed` without trailing blanks, padded with blanks (or cut) to eight.
std::string PadPassword(std::string_view typed);

// ENCRIPT: the stored form of a password (padded first): a new salt every
// call, so two hashes of one password differ. Throws KavError when the hash
// cannot be made (no memory).
std::string ENCRIPT(std::string_view PW);

// True when `stored` (a table field, trailing blanks allowed) is a hash of
// the password PW (padded first). A blank or damaged value never matches, nor
// does a hash whose cost is beyond what a log-in may spend.
bool PasswordMatches(std::string_view stored, std::string_view PW);

// True when the stored value is blank: an unused slot.
bool IsBlankPassword(std::string_view stored);

// Overwrites the characters of a typed password, then empties it.
void WipePassword(std::string& pw);

}  // namespace kav
