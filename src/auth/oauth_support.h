#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

/// Small pieces shared by the OAuth clients.
namespace oauth {

using FormFields = QList<QPair<QString, QString>>;

/// byteCount secure random bytes as Base64url without padding.
QString random_urlsafe(int byteCount);

/// PKCE pair: an 86-character verifier (64 random bytes) and its S256 challenge.
QPair<QString, QString> make_pkce();
QString s256_challenge(const QString &verifier);

/// application/x-www-form-urlencoded: spaces as "+", everything but A-Z a-z 0-9 - . _ ~ percent-encoded.
QByteArray form_encode(const FormFields &fields);

/// Decodes a query or form body; pairs with an empty value are dropped.
FormFields form_decode(const QByteArray &query);
/// The first value of key, if any.
std::optional<QString> first_value(const FormFields &fields, const QString &key);

} // namespace oauth
