#pragma once

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

/// The signed-in user, whatever the sign-in kind. Consumers use only these
/// fields and operations and never ask which kind they hold.
class UserRecord
{
public:
    /// An ordered map (key order matters when written to disk).
    using Dict = QList<QPair<QString, QVariant>>;

    virtual ~UserRecord() = default;

    QString id;
    QString username;
    QString discriminator = QStringLiteral("0");
    std::optional<QString> global_name;
    std::optional<QString> avatar;
    QString access_token; // held in memory only; never written anywhere
    QString provider;     // fixed per kind: "discord", "google", "local"
    QString email;        // only a local sign-in fills it

    /// global_name when present and non-empty, otherwise username.
    QString display_name() const;
    /// The picture to show, or absent.
    virtual std::optional<QString> avatar_url() const = 0;
    /// id, username, discriminator, global_name, avatar, access_token (always ""), provider.
    virtual Dict to_dict() const;

protected:
    explicit UserRecord(const QString &fixedProvider) : provider(fixedProvider) {}
    /// The shared from_dict rules; "provider" is not read.
    void read_dict(const QVariantMap &map);
};

using UserPtr = std::shared_ptr<UserRecord>;

Q_DECLARE_METATYPE(UserPtr)
