#include "ui/pages/card_states.h"

#include "core/engine/tweak_engine.h"
#include "core/tweaks/shared_values.h"
#include "ui/widgets/tweak_card.h"

#include <QSet>

#include <algorithm>

CardCounts CardCounts::of(const QList<TweakCard *> &cards)
{
    CardCounts counts;
    for (const TweakCard *card : cards) {
        const bool on = card->is_active() || card->is_selected();
        if (card->is_preference_only()) {
            ++counts.preference_cards;
            counts.preferences += on ? 1 : 0;
        } else {
            counts.active += on ? 1 : 0;
        }
    }
    return counts;
}

QString CardCounts::text() const
{
    QString out = QStringLiteral("%1 active").arg(active);
    if (preference_cards > 0)
        out += preferences == 1 ? QStringLiteral(", 1 preference") : QStringLiteral(", %1 preferences").arg(preferences);
    return out;
}

void refresh_changed_cards(const QHash<QString, TweakCard *> &cards, const SharedValues &shared,
                           const QStringList &changed_ids)
{
    QSet<QString> done;
    for (const QString &id : changed_ids) {
        for (const QString &each : QStringList{id} + shared.sharing_with(id)) {
            if (done.contains(each))
                continue;
            done.insert(each);
            if (TweakCard *card = cards.value(each))
                card->refresh_state();
        }
    }
}

std::function<bool()> applied_by_program_check(const TweakEngine *engine, const SharedValues *shared,
                                               const QString &tweak_id)
{
    return [engine, shared, tweak_id] {
        if (engine->was_applied_by_program(tweak_id))
            return true;
        const QStringList others = shared->sharing_with(tweak_id);
        return std::any_of(others.cbegin(), others.cend(),
                           [engine](const QString &other) { return engine->was_applied_by_program(other); });
    };
}
