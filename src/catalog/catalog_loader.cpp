#include "catalog/catalog_loader.h"

#include "catalog/catalog_row.h"
#include "core/logger.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

static int register_catalog_resources()
{
    // The data lives in a static library: its resources must be pulled in by hand.
    Q_INIT_RESOURCE(catalog);
    return 0;
}

static void init_catalog_resources()
{
    static const int once = register_catalog_resources();
    Q_UNUSED(once);
}

namespace {

Logger &log() { return get_logger(QStringLiteral("Catalog")); }

} // namespace

QStringList CatalogLoader::catalog_names()
{
    return {QStringLiteral("system"),  QStringLiteral("performance"), QStringLiteral("gaming"),
            QStringLiteral("input"),   QStringLiteral("privacy"),     QStringLiteral("windows_ui"),
            QStringLiteral("power"),   QStringLiteral("storage"),     QStringLiteral("network"),
            QStringLiteral("bulk"),    QStringLiteral("extra")};
}

QString CatalogLoader::resource_path(const QString &catalog)
{
    return QStringLiteral(":/catalog/%1.json").arg(catalog);
}

CatalogLoad CatalogLoader::load(const QString &catalog)
{
    return load_file(resource_path(catalog));
}

CatalogLoad CatalogLoader::load_file(const QString &path)
{
    init_catalog_resources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        CatalogLoad load;
        load.problems << QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString());
        log().error("Catalog file %s cannot be read: %s", path, file.errorString());
        return load;
    }
    return load_json(file.readAll(), path);
}

CatalogLoad CatalogLoader::load_json(const QByteArray &json, const QString &source)
{
    CatalogLoad load;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    const QJsonValue rows = doc.isObject() ? doc.object().value(QStringLiteral("tweaks")) : QJsonValue();
    if (!rows.isArray()) {
        const QString reason = error.error != QJsonParseError::NoError
                                   ? error.errorString()
                                   : QStringLiteral("no \"tweaks\" array");
        load.problems << QStringLiteral("%1: %2").arg(source, reason);
        log().error("Catalog file %s refused: %s", source, reason);
        return load;
    }

    QSet<QString> ids;
    const QJsonArray array = rows.toArray();
    for (int index = 0; index < array.size(); ++index) {
        const QJsonValue value = array.at(index);
        const QString id = value.toObject().value(QStringLiteral("id")).toString();
        QString reason;
        TweakPtr tweak;
        if (!id.isEmpty() && ids.contains(id))
            reason = QStringLiteral("repeated id");
        else
            tweak = CatalogRow::build(value, &reason);
        if (!tweak) {
            const QString where = id.isEmpty() ? QStringLiteral("row %1").arg(index + 1)
                                               : QStringLiteral("row %1 (%2)").arg(index + 1).arg(id);
            load.problems << QStringLiteral("%1 %2: %3").arg(source, where, reason);
            log().warning("Catalog file %s, %s refused: %s", source, where, reason);
            continue;
        }
        ids.insert(id);
        load.tweaks.append(std::move(tweak));
    }
    return load;
}
