#include "ui/pages/card_states.h"

#include "core/tweaks/shared_values.h"
#include "ui/widgets/tweak_card.h"

#include <QSet>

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
