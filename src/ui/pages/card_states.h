#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class SharedValues;
class TweakCard;
class TweakEngine;

/// What the tweaks page's header counts among the cards shown: tweaks that
/// change Windows and are on, and, apart from them, preferences recorded.
struct CardCounts
{
    int active = 0;
    int preferences = 0;      // preference-only tweaks that are on
    int preference_cards = 0; // preference-only tweaks shown, on or off

    static CardCounts of(const QList<TweakCard *> &cards);
    /// Counts one more tweak.
    void add(bool preference_only, bool on);
    /// "7 active, 2 preferences"; "7 active" when no preference-only tweak is shown.
    QString text() const;
};

/// Checks again every changed tweak and every tweak that sets one of the same
/// registry values, each once, through refresh (its card, or the page's states).
void refresh_changed_cards(const SharedValues &shared, const QStringList &changed_ids,
                           const std::function<void(const QString &)> &refresh);

/// Whether the tweak reads applied only because another tweak this program
/// holds applied sets the same value (the tweak itself is not held).
bool held_by_another(const TweakEngine *engine, const SharedValues &shared, const QString &tweak_id);

/// Whether this program holds the tweak applied, or one writing the same value:
/// a card's origin check. The engine and the index outlive the card.
std::function<bool()> applied_by_program_check(const TweakEngine *engine, const SharedValues *shared,
                                               const QString &tweak_id);
