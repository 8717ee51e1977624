#pragma once

#include "core/engine/base_tweak.h"

#include <QList>
#include <QSet>
#include <QString>

/// Which tweaks the tweaks page lists: those of the chosen category ("All"
/// for every one) that pass the search text, less the preference-only tweaks
/// and the tweaks with no effect here when those are hidden.
class TweakFilter
{
public:
    /// The category key that lists every tweak.
    static const QString &all();

    explicit TweakFilter(QSet<QString> preference_ids = {});

    bool is_preference(const QString &id) const { return m_preference_ids.contains(id); }
    void set_search(const QString &text) { m_search = text.trimmed(); }
    const QString &search() const { return m_search; }
    void set_hide_preferences(bool hide) { m_hide_preferences = hide; }
    void set_hide_no_effect(bool hide) { m_hide_no_effect = hide; }

    /// Whether the tweak passes the search text (always, when it is empty).
    bool matches_search(const TweakMeta &meta) const;
    /// In the category, passing the search, and not hidden.
    bool is_listed(const TweakMeta &meta, const QString &category) const;
    /// How many of the tweaks the category lists.
    int count(const QList<TweakPtr> &tweaks, const QString &category) const;
    /// The indexes of the tweaks the category lists, in their order.
    QList<int> listed(const QList<TweakPtr> &tweaks, const QString &category) const;

private:
    QSet<QString> m_preference_ids;
    QString m_search;
    bool m_hide_preferences = false;
    bool m_hide_no_effect = false;
};
