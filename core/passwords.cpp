/*
 * Makes and checks password hashes with libsodium, turning the text into UTF-8 on both sides so
 * that the same password gives the same bytes.
 */
#include "core/passwords.h"

#include <sodium.h>

#include <stdexcept>

namespace {

void ensureSodium()
{
    // sodium_init gives 1 when already started, so only a negative result is a failure; the static
    // keeps it for the whole run.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not start");
}

} // namespace

// A fresh random salt goes into each hash, so equal passwords give different strings and must be
// compared through VerifyPassword.
QString HashPassword(const QString &password)
{
    ensureSodium();
    const QByteArray plain = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, plain.constData(), static_cast<unsigned long long>(plain.size()),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return QString::fromLatin1(out);
}

bool IsPasswordHash(const QString &stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

bool VerifyPassword(const QString &password, const QString &storedHash)
{
    ensureSodium();
    const QString hash = storedHash.trimmed();
    if (!IsPasswordHash(hash))
        return false;
    const QByteArray h = hash.toLatin1();
    // crypto_pwhash_STRBYTES counts the ending null, so a real hash is shorter.
    if (h.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray plain = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), plain.constData(),
                                    static_cast<unsigned long long>(plain.size()))
           == 0;
}
