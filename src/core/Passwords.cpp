/*
 * Hashes passwords with libsodium and checks typed ones against the stored text. Both sides encode
 * as UTF-8, so accented letters give the same bytes each time.
 */
#include "Passwords.h"

#include <sodium.h>

#include <stdexcept>

namespace passwords {

namespace {
void ensureSodium()
{
    // Runs once, on first use; sodium_init answers 1 when the library is already initialised,
    // which counts as ready.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

QString hash(const QString& password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The salt is drawn inside, so hashing one password twice gives different texts: compare
    // through verify.
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2id$")) || stored.startsWith(QLatin1String("$argon2i$"));
}

bool verify(const QString& storedHash, const QString& typed)
{
    ensureSodium();
    const QByteArray h = storedHash.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

} // namespace passwords
