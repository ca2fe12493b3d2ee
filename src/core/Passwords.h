#pragma once

#include <QString>

// Salted slow hash of the users' passwords (argon2id). The stored text describes itself
// ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"), which tells a hash from a clear password
// written by an older release.
namespace passwords {

QString hash(const QString& password);
bool isHash(const QString& stored);
// True when `typed` is the password of the stored hash.
bool verify(const QString& storedHash, const QString& typed);

} // namespace passwords
