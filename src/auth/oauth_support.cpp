#include "auth/oauth_support.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace oauth {

QString random_urlsafe(int byteCount)
{
    QByteArray bytes(byteCount, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString s256_challenge(const QString &verifier)
{
    const QByteArray digest = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QPair<QString, QString> make_pkce()
{
    const QString verifier = random_urlsafe(64).left(128);
    return {verifier, s256_challenge(verifier)};
}

static QByteArray encode_part(const QString &text)
{
    return text.toUtf8().toPercentEncoding(QByteArray(" ")).replace(' ', '+');
}

QByteArray form_encode(const FormFields &fields)
{
    QByteArray out;
    for (const auto &[key, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += encode_part(key) + '=' + encode_part(value);
    }
    return out;
}

static QString decode_part(QByteArray part)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part.replace('+', ' ')));
}

FormFields form_decode(const QByteArray &query)
{
    FormFields fields;
    for (const QByteArray &pair : query.split('&')) {
        const int eq = pair.indexOf('=');
        if (eq < 0)
            continue;
        const QString value = decode_part(pair.mid(eq + 1));
        if (!value.isEmpty())
            fields.append({decode_part(pair.left(eq)), value});
    }
    return fields;
}

std::optional<QString> first_value(const FormFields &fields, const QString &key)
{
    for (const auto &[k, v] : fields) {
        if (k == key)
            return v;
    }
    return std::nullopt;
}

} // namespace oauth
