#include "ui/theme_contrast.h"

#include "ui/theme_manager.h"

#include <QColor>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>

namespace theme_contrast {

namespace {

constexpr const char *OriginalSheet = "_contrast_original_sheet";
constexpr const char *AdjustedSheet = "_contrast_adjusted_sheet";

const QRegularExpression &colourDeclaration()
{
    // "color: #xxxxxx" but not "background-color" or "border-color".
    static const QRegularExpression re(QStringLiteral("(^|[;{\\s])color\\s*:\\s*(#[0-9A-Fa-f]{6})"));
    return re;
}

QString withTextColour(const QString &sheet, const QString &textColour, bool *changed)
{
    QString out;
    qsizetype last = 0;
    auto it = colourDeclaration().globalMatch(sheet);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (!is_near_white(m.captured(2)))
            continue;
        out += sheet.mid(last, m.capturedStart(2) - last);
        out += textColour;
        last = m.capturedEnd(2);
        *changed = true;
    }
    out += sheet.mid(last);
    return out;
}

} // namespace

bool is_near_white(const QString &colour)
{
    const QColor c(colour);
    return c.isValid() && c.lightnessF() >= 0.9;
}

void apply(QWidget *root, const ThemeManager &theme)
{
    if (!root)
        return;
    const QString textColour = theme.get(QStringLiteral("text_primary"), QStringLiteral("#F4F4F5"));
    const bool darkText = QColor(textColour).isValid() && QColor(textColour).lightnessF() < 0.5;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        // A sheet its owner has set since the last pass is the new original.
        QVariant saved = label->property(OriginalSheet);
        if (saved.isValid() && label->styleSheet() != label->property(AdjustedSheet).toString())
            saved = QVariant();
        const QString original = saved.isValid() ? saved.toString() : label->styleSheet();
        if (!darkText) {
            if (saved.isValid())
                label->setStyleSheet(original);
            label->setProperty(OriginalSheet, QVariant());
            label->setProperty(AdjustedSheet, QVariant());
            continue;
        }
        bool changed = false;
        const QString adjusted = withTextColour(original, textColour, &changed);
        if (!changed)
            continue;
        label->setProperty(OriginalSheet, original);
        label->setProperty(AdjustedSheet, adjusted);
        if (label->styleSheet() != adjusted)
            label->setStyleSheet(adjusted);
    }
}

} // namespace theme_contrast
