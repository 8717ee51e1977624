#pragma once

#include "core/engine/base_tweak.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

/// What one catalog file gave: the tweaks of its well-formed rows, in file
/// order, and one line per refused row (or for a file that could not be read).
struct CatalogLoad
{
    QList<TweakPtr> tweaks;
    QStringList problems;
};

/// Turns the catalog's data files (compiled in as resources below
/// ":/catalog/") into tweak objects. A malformed row is refused with a
/// warning naming the file and the row; the other rows still load.
class CatalogLoader
{
public:
    /// Loads the shipped catalog of that name, e.g. "system" or "bulk".
    static CatalogLoad load(const QString &catalog);
    /// The resource path of a shipped catalog.
    static QString resource_path(const QString &catalog);

    /// Loads any file (a resource path or a file on disk).
    static CatalogLoad load_file(const QString &path);
    /// Loads catalog data already in memory; source names it in log lines.
    static CatalogLoad load_json(const QByteArray &json, const QString &source);

    /// The shipped catalogs in assembly order.
    static QStringList catalog_names();
};
