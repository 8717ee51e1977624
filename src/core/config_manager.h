#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <nlohmann/json_fwd.hpp>

#include <memory>

/// The user's settings: one ordered map seeded from DEFAULTS and kept in
/// config/settings.json below the program root. Every change is written at once.
/// No operation throws; failures are logged on "Config".
class ConfigManager
{
public:
    using Pairs = QList<QPair<QString, QVariant>>;

    /// The defaults table, in file order.
    static const Pairs &DEFAULTS();

    ConfigManager();                             // config/settings.json below the program root
    explicit ConfigManager(const QString &path); // a settings file elsewhere
    ~ConfigManager();

    ConfigManager(const ConfigManager &) = delete;
    ConfigManager &operator=(const ConfigManager &) = delete;

    void load();
    void save();

    /// The stored value (even a stored null); else fallback, else the default, else null.
    QVariant get(const QString &key, const QVariant &fallback = {}) const;
    bool contains(const QString &key) const;

    void set(const QString &key, const QVariant &value);
    void update(const Pairs &values);
    void reset();

    /// A copy of the whole map, in order.
    Pairs data() const;

    QString path() const { return m_path; }

    /// The exact bytes save() writes for the current map.
    QByteArray serialized() const;

    // Typed reads with the conversions the pages apply: wrong types and
    // empty or null values give the fallback.
    bool get_bool(const QString &key, bool fallback) const;
    int get_int(const QString &key, int fallback) const;
    double get_real(const QString &key, double fallback) const;
    QString get_text(const QString &key, const QString &fallback) const;

private:
    void resetToDefaults();

    QString m_path;
    std::unique_ptr<nlohmann::ordered_json> m_data;
};
