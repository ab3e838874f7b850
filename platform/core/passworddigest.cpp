// SPDX-License-Identifier: GPL-2.0-or-later
#include "passworddigest.h"

#include "errors.h"

#include <sodium.h>

namespace PasswordDigest {

// Makes and checks stored passwords with libsodium. make and matches both call initSodium first,
// as the library must be initialised before use; repeating that does no harm. matches lets
// isDigest decide between verifying a digest and comparing plain text.
static void initSodium()
{
    if (sodium_init() < 0)
        throw AppError(QStringLiteral("无法初始化密码库"));
}

QString make(const QString& password)
{
    initSodium();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Each call draws a new salt, so two digests of one password differ: compare through matches,
    // not by text.
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw AppError(QStringLiteral("内存不足，无法保存密码"));
    return QString::fromLatin1(out);
}

bool isDigest(const QString& stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX));
}

bool matches(const QString& stored, const QString& typed)
{
    initSodium();
    const QByteArray entry = typed.toUtf8();
    if (isDigest(stored)) {
        const QByteArray digest = stored.toLatin1();
        // The digest carries its own salt and limits, so older digests still verify if the limits
        // in make change.
        return crypto_pwhash_str_verify(digest.constData(), entry.constData(), quint64(entry.size())) == 0;
    }
    const QByteArray plain = stored.toUtf8();
    // Sizes must agree first, as sodium_memcmp reads the same number of bytes from both.
    return plain.size() == entry.size() && sodium_memcmp(plain.constData(), entry.constData(), size_t(plain.size())) == 0;
}

} // namespace PasswordDigest
