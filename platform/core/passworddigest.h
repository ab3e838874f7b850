// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

// Stored passwords: a salted one-way digest (Argon2id through libsodium), self-describing text.
namespace PasswordDigest {

QString make(const QString& password);
bool isDigest(const QString& stored);
// True when `typed` is the password of `stored`. A stored value that is no digest is taken as
// the password in plain text, as an earlier installation wrote it; compared in constant time.
bool matches(const QString& stored, const QString& typed);

} // namespace PasswordDigest
