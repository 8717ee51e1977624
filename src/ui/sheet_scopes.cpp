#include "ui/sheet_scopes.h"

#include <QMetaObject>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {

// The rules a part had before it first carried the theme's sheet.
constexpr const char *OwnRules = "_sheet_scopes_own";

struct Present
{
    QSet<QString> types;
    QSet<QString> names;

    void note(const QWidget *widget)
    {
        names.insert(widget->objectName());
        for (const QMetaObject *meta = widget->metaObject(); meta; meta = meta->superClass())
            types.insert(QString::fromLatin1(meta->className()));
    }

    // Whether one compound selector ("Type#name:state::sub-control[attribute]")
    // can be one of these widgets: its type and name are checked.
    bool may_be(QString compound) const
    {
        for (int i = 0; i < compound.size(); ++i) {
            if (compound.at(i) == QLatin1Char(':') || compound.at(i) == QLatin1Char('[')) {
                compound.truncate(i);
                break;
            }
        }
        const int hash = compound.indexOf(QLatin1Char('#'));
        const QString type = hash < 0 ? compound : compound.left(hash);
        const QString name = hash < 0 ? QString() : compound.mid(hash + 1);
        return (type.isEmpty() || type == QLatin1String("*") || types.contains(type))
               && (name.isEmpty() || names.contains(name));
    }
};

// Whether a selector can style a widget of the part: its subject is one of the
// part's widgets, and every compound before it one of those or of its ancestors.
bool may_match(const QString &selector, const Present &inside, const Present &around)
{
    QStringList compounds = selector.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    compounds.removeAll(QStringLiteral(">")); // a child is a descendant too
    if (compounds.isEmpty() || !inside.may_be(compounds.last()))
        return false;
    return std::all_of(compounds.cbegin(), compounds.cend() - 1,
                       [&](const QString &compound) { return inside.may_be(compound) || around.may_be(compound); });
}

} // namespace

QString SheetScopes::fitted(const QWidget *part) const
{
    Present inside, around;
    inside.note(part);
    for (const QWidget *child : part->findChildren<QWidget *>())
        inside.note(child);
    for (const QWidget *above = part->parentWidget(); above; above = above->parentWidget())
        around.note(above);
    // The sheet holds one rule per line.
    QStringList kept;
    for (const QString &rule : m_sheet.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList selectors = rule.section(QLatin1Char('{'), 0, 0).split(QLatin1Char(','));
        if (std::any_of(selectors.cbegin(), selectors.cend(),
                        [&](const QString &selector) { return may_match(selector, inside, around); }))
            kept << rule;
    }
    return kept.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool SheetScopes::apply(QWidget *part, Rules rules) const
{
    if (!part)
        return false;
    if (!part->property(OwnRules).isValid())
        part->setProperty(OwnRules, part->styleSheet());
    const QString own = part->property(OwnRules).toString();
    const QString theme = m_inherited ? QString() : rules == Rules::Fitted ? fitted(part) : m_sheet;
    const QString sheet = own.isEmpty() || theme.isEmpty() ? theme + own : theme + QLatin1Char('\n') + own;
    if (part->styleSheet() == sheet)
        return false;
    part->setStyleSheet(sheet);
    return true;
}
