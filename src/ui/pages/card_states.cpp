#include "ui/pages/card_states.h"

#include "core/engine/tweak_engine.h"
#include "core/i18n.h"
#include "core/tweaks/shared_values.h"
#include "ui/widgets/tweak_card.h"

#include <QSet>

#include <algorithm>

CardCounts CardCounts::of(const QList<TweakCard *> &cards)
{
    CardCounts counts;
    for (const TweakCard *card : cards)
        counts.add(card->is_preference_only(), card->is_active() || card->is_selected());
    return counts;
}

void CardCounts::add(bool preference_only, bool on)
{
    if (preference_only) {
        ++preference_cards;
        preferences += on ? 1 : 0;
    } else {
        active += on ? 1 : 0;
    }
}

QString CardCounts::text() const
{
    QString out = i18n::t(QStringLiteral("tw_active"), {{QStringLiteral("count"), active}});
    if (preference_cards > 0)
        out += QStringLiteral(", ")
               + (preferences == 1 ? i18n::t(QStringLiteral("tw_preferences_one"))
                                   : i18n::t(QStringLiteral("tw_preferences_many"), {{QStringLiteral("count"), preferences}}));
    return out;
}

void refresh_changed_cards(const SharedValues &shared, const QStringList &changed_ids,
                           const std::function<void(const QString &)> &refresh)
{
    QSet<QString> done;
    for (const QString &id : changed_ids) {
        for (const QString &each : QStringList{id} + shared.sharing_with(id)) {
            if (done.contains(each))
                continue;
            done.insert(each);
            refresh(each);
        }
    }
}

std::function<bool()> applied_by_program_check(const TweakEngine *engine, const SharedValues *shared,
                                               const QString &tweak_id)
{
    return [engine, shared, tweak_id] {
        // What the program holds now: a tweak restored since, or one whose target was
        // already the machine's own, reads as set by Windows.
        if (engine->holds_applied(tweak_id))
            return true;
        const QStringList others = shared->sharing_with(tweak_id);
        return std::any_of(others.cbegin(), others.cend(),
                           [engine](const QString &other) { return engine->holds_applied(other); });
    };
}

bool held_by_another(const TweakEngine *engine, const SharedValues &shared, const QString &tweak_id)
{
    const QStringList others = shared.sharing_with(tweak_id);
    if (others.isEmpty() || engine->holds_applied(tweak_id))
        return false;
    return std::any_of(others.cbegin(), others.cend(),
                       [engine](const QString &other) { return engine->holds_applied(other); });
}
