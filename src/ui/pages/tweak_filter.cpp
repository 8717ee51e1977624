#include "ui/pages/tweak_filter.h"

#include "core/engine/evidence.h"
#include "core/i18n.h"

#include <utility>

const QString &TweakFilter::all()
{
    static const QString key = QStringLiteral("All");
    return key;
}

TweakFilter::TweakFilter(QSet<QString> preference_ids) : m_preference_ids(std::move(preference_ids)) { }

bool TweakFilter::matches_search(const TweakMeta &meta) const
{
    if (m_search.isEmpty())
        return true;
    for (const QString *field : {&meta.name, &meta.description, &meta.id, &meta.category}) {
        if (field->contains(m_search, Qt::CaseInsensitive))
            return true;
    }
    // "documented", "no effect" ... find the tweaks of that evidence.
    return !meta.evidence_grade.isEmpty()
           && i18n::t(QStringLiteral("evidence_") + meta.evidence_grade).contains(m_search, Qt::CaseInsensitive);
}

bool TweakFilter::is_listed(const TweakMeta &meta, const QString &category) const
{
    if (m_hide_preferences && m_preference_ids.contains(meta.id))
        return false;
    if (m_hide_no_effect && meta.evidence_grade == evidence::NoEffect)
        return false;
    return (category == all() || meta.category == category) && matches_search(meta);
}

int TweakFilter::count(const QList<TweakPtr> &tweaks, const QString &category) const
{
    int count = 0;
    for (const TweakPtr &tweak : tweaks)
        count += is_listed(tweak->meta, category) ? 1 : 0;
    return count;
}

QList<int> TweakFilter::listed(const QList<TweakPtr> &tweaks, const QString &category) const
{
    QList<int> out;
    for (int i = 0; i < tweaks.size(); ++i)
        if (is_listed(tweaks.at(i)->meta, category))
            out.append(i);
    return out;
}
