#pragma once
// Passwords are kept only as Argon2id hashes; the plain text never reaches
// the database, a box or a row array.

#include <QString>

// A self-describing Argon2id hash of the password ("$argon2id$...").
// Throws std::runtime_error when the hash cannot be made (out of memory).
QString HashPassword(const QString &password);

// True when the password matches the stored hash. A stored value that is
// not a hash never matches.
bool VerifyPassword(const QString &password, const QString &storedHash);

// True when the stored value is a hash this program can check.
bool IsPasswordHash(const QString &stored);
