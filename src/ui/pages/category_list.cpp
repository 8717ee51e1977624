#include "ui/pages/category_list.h"

#include "core/i18n.h"
#include "ui/pages/batch_report.h"
#include "ui/pages/tweak_filter.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A category's name as the side bar shows it: the catalog's, or "All" in the current language.
QString shown_name(const QString &key)
{
    return key == TweakFilter::all() ? i18n::t(QStringLiteral("tw_category_all")) : key;
}

} // namespace

CategoryList::CategoryList(const QStringList &keys, QWidget *parent) : QWidget(parent), m_keys(keys)
{
    setObjectName(QStringLiteral("TweakCategorySidebar"));
    setFixedWidth(200);
    setAttribute(Qt::WA_StyledBackground, true); // colours: the theme's sheet
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 8, 14, 16);
    column->setSpacing(4);

    auto *heading = new QLabel(i18n::t(QStringLiteral("tw_categories")), this);
    heading->setStyleSheet(QStringLiteral("color: #737373; font-size: 11px; font-weight: 700; letter-spacing: 1px;"
                                          " padding: 8px 10px 10px 10px; background: transparent;"));
    column->addWidget(heading);

    // The buttons scroll when the window is too short for all of them.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the buttons
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    auto *list = new QWidget(scroll);
    auto *buttons = new QVBoxLayout(list);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    for (const QString &key : m_keys) {
        auto *button = new QPushButton(list);
        button->setCheckable(true);
        button->setAutoExclusive(true); // one category at a time: a screen reader hears a choice of one
        button->setCursor(Qt::PointingHandCursor);
        button->setProperty("cat_key", key);
        button->setAccessibleName(shown_name(key)); // the text alone, without its padding and count
        connect(button, &QPushButton::clicked, this, [this, key] { emit chosen(key); });
        buttons->addWidget(button);
        m_buttons.insert(key, button);
    }
    buttons->addStretch();
}

void CategoryList::set_active(const QString &key)
{
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setChecked(it.key() == key);
}

void CategoryList::update_counts(const std::function<int(const QString &)> &count)
{
    for (const QString &key : std::as_const(m_keys)) {
        const int number = count(key);
        QPushButton *button = m_buttons.value(key);
        button->setText(QStringLiteral("  %1    %2").arg(shown_name(key)).arg(number));
        button->setAccessibleDescription(BatchReport::tweak_count(number));
    }
}
