#include "core/config_manager.h"

#include "core/logger.h"
#include "core/json_convert.h"
#include "platform/program_root.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

namespace {

Logger &logger()
{
    return get_logger(QStringLiteral("Config"));
}

} // namespace

const ConfigManager::Pairs &ConfigManager::DEFAULTS()
{
    static const Pairs defaults = {
        {QStringLiteral("theme"), QStringLiteral("dark")},
        {QStringLiteral("accent_color"), QStringLiteral("#3B82F6")},
        {QStringLiteral("animations_enabled"), true},
        {QStringLiteral("animation_intensity"), 1.0},
        {QStringLiteral("rounded_corners"), true},
        {QStringLiteral("glow_effects"), true},
        {QStringLiteral("background_effects"), true},
        {QStringLiteral("confirm_before_apply"), true},
        {QStringLiteral("auto_backup"), true},
        {QStringLiteral("auto_restore_point"), true},
        {QStringLiteral("show_detailed_output"), true},
        {QStringLiteral("check_admin_on_start"), true},
        {QStringLiteral("start_minimized"), false},
        {QStringLiteral("remember_window_size"), true},
        {QStringLiteral("window_width"), 1280},
        {QStringLiteral("window_height"), 800},
        {QStringLiteral("window_x"), QVariant()},
        {QStringLiteral("window_y"), QVariant()},
        {QStringLiteral("sidebar_collapsed"), false},
        {QStringLiteral("discord_client_id"), QString()},
        {QStringLiteral("discord_client_secret"), QString()},
        {QStringLiteral("google_client_id"), QString()},
        {QStringLiteral("google_client_secret"), QString()},
        {QStringLiteral("show_login"), true},
        {QStringLiteral("language"), QStringLiteral("en")},
        {QStringLiteral("show_welcome"), true},
        {QStringLiteral("tutorial_done"), false},
        {QStringLiteral("show_loading_message"), true},
        {QStringLiteral("notification_duration_sec"), 4},
        {QStringLiteral("smooth_scroll"), true},
        {QStringLiteral("hover_effects"), true},
        {QStringLiteral("page_animations"), true},
        {QStringLiteral("use_theme_accent"), true},
        {QStringLiteral("force_animations"), true},
    };
    return defaults;
}

ConfigManager::ConfigManager()
    : ConfigManager(QDir(platform::program_root()).filePath(QStringLiteral("config/settings.json")))
{
}

ConfigManager::ConfigManager(const QString &path)
    : m_path(path), m_data(std::make_unique<ordered_json>(ordered_json::object()))
{
    resetToDefaults();
    load();
}

ConfigManager::~ConfigManager() = default;

void ConfigManager::resetToDefaults()
{
    *m_data = ordered_json::object();
    for (const auto &[key, value] : DEFAULTS())
        (*m_data)[key.toStdString()] = json_convert::to_json(value);
}

void ConfigManager::load()
{
    if (!QFileInfo::exists(m_path)) {
        save();
        return;
    }
    try {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        const QByteArray bytes = file.readAll();
        const ordered_json parsed = ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size());
        if (!parsed.is_object())
            throw std::runtime_error("the top level of the settings file is not an object");
        for (auto it = parsed.begin(); it != parsed.end(); ++it)
            (*m_data)[it.key()] = it.value();
        logger().info("Settings loaded from %s", QDir::toNativeSeparators(m_path));
    } catch (const std::exception &e) {
        logger().error("Failed to load settings: %s", QString::fromUtf8(e.what()));
        resetToDefaults();
    }
}

QByteArray ConfigManager::serialized() const
{
    const std::string text = json_convert::to_text(*m_data);
    return QByteArray(text.data(), qsizetype(text.size()));
}

void ConfigManager::save()
{
    try {
        const QFileInfo info(m_path);
        if (!QDir().mkpath(info.absolutePath()))
            throw std::runtime_error(QStringLiteral("cannot create %1").arg(info.absolutePath()).toStdString());
        // Written to a temporary file and renamed into place: a crash or a full
        // disk never leaves a half-written settings file behind.
        QSaveFile file(m_path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error(file.errorString().toStdString());
        const QByteArray bytes = serialized();
        if (file.write(bytes) != bytes.size() || !file.commit())
            throw std::runtime_error(file.errorString().toStdString());
        logger().debug("Settings saved.");
    } catch (const std::exception &e) {
        logger().error("Failed to save settings: %s", QString::fromUtf8(e.what()));
    }
}

bool ConfigManager::contains(const QString &key) const
{
    return m_data->contains(key.toStdString());
}

QVariant ConfigManager::get(const QString &key, const QVariant &fallback) const
{
    const auto it = m_data->find(key.toStdString());
    if (it != m_data->end())
        return json_convert::to_variant(*it);
    if (!fallback.isNull())
        return fallback;
    for (const auto &[k, v] : DEFAULTS()) {
        if (k == key)
            return v;
    }
    return {};
}

void ConfigManager::set(const QString &key, const QVariant &value)
{
    (*m_data)[key.toStdString()] = json_convert::to_json(value);
    save();
}

void ConfigManager::update(const Pairs &values)
{
    for (const auto &[key, value] : values)
        (*m_data)[key.toStdString()] = json_convert::to_json(value);
    save();
}

void ConfigManager::reset()
{
    resetToDefaults();
    save();
    logger().info("Settings reset to defaults.");
}

ConfigManager::Pairs ConfigManager::data() const
{
    Pairs out;
    for (auto it = m_data->begin(); it != m_data->end(); ++it)
        out.append({QString::fromStdString(it.key()), json_convert::to_variant(it.value())});
    return out;
}

bool ConfigManager::get_bool(const QString &key, bool fallback) const
{
    const QVariant v = get(key, fallback);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.isNull())
        return fallback;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("1"))
            return true;
        if (s == QLatin1String("false") || s == QLatin1String("0"))
            return false;
        return s.isEmpty() ? fallback : true;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d != 0.0 : fallback;
}

int ConfigManager::get_int(const QString &key, int fallback) const
{
    const QVariant v = get(key, fallback);
    if (v.isNull() || v.typeId() == QMetaType::Bool)
        return fallback;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? int(d) : fallback;
}

double ConfigManager::get_real(const QString &key, double fallback) const
{
    const QVariant v = get(key, fallback);
    if (v.isNull() || v.typeId() == QMetaType::Bool)
        return fallback;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : fallback;
}

QString ConfigManager::get_text(const QString &key, const QString &fallback) const
{
    const QVariant v = get(key, fallback);
    if (v.isNull() || v.typeId() != QMetaType::QString || v.toString().isEmpty())
        return fallback;
    return v.toString();
}
