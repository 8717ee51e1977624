#include "ui/pages/tweaks_header.h"

#include "core/i18n.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/wrap_label.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TweaksHeader::TweaksHeader(QWidget *parent) : QWidget(parent)
{
    // A selector, so that the buttons inside keep their own backgrounds.
    setObjectName(QStringLiteral("TweaksHeader"));
    setStyleSheet(QStringLiteral("#TweaksHeader { background: transparent; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(28, 22, 28, 12);
    row->setSpacing(12);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *eyebrow = new QLabel(i18n::t(QStringLiteral("tw_eyebrow")), this);
    eyebrow->setStyleSheet(QStringLiteral(
        "color: #737373; font-size: 12px; font-weight: 600; letter-spacing: 0.4px; background: transparent;"));
    m_title = new WrapLabel(i18n::t(QStringLiteral("tw_title_all")), this);
    m_title->setObjectName(QStringLiteral("TweaksTitle"));
    m_title->setWordWrap(true); // a long title in another language wraps rather than widen the window
    m_title->setStyleSheet(QStringLiteral(
        "font-size: 28px; font-weight: 800; color: #F5F5F5; letter-spacing: -0.6px; background: transparent;"));
    m_subtitle = new WrapLabel(i18n::t(QStringLiteral("tw_subtitle_start")), this);
    m_subtitle->setObjectName(QStringLiteral("TweaksSubtitle"));
    m_subtitle->setStyleSheet(QStringLiteral("color: #A3A3A3; font-size: 13px; background: transparent;"));
    m_subtitle->setWordWrap(true); // lets the page fit the narrowest window
    texts->addWidget(eyebrow);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    auto *controls = new QVBoxLayout;
    controls->setSpacing(8);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    controls->addLayout(actions);
    controls->addStretch();
    row->addLayout(controls);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("TweakSearch"));
    m_search->setPlaceholderText(i18n::t(QStringLiteral("tw_search_placeholder")));
    m_search->setAccessibleName(i18n::t(QStringLiteral("tw_search_name")));
    m_search->setMinimumWidth(160);
    m_search->setMaximumWidth(240);
    m_search->setFixedHeight(40);
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        // The clear button shows only with text, so it comes with the first:
        // made at start-up, its icon would be read at once, and the first
        // image read loads all of Qt's image format readers.
        if (!m_search->isClearButtonEnabled() && !m_search->text().isEmpty())
            m_search->setClearButtonEnabled(true);
    });
    actions->addWidget(m_search);

    m_apply_selected = new ModernButton(i18n::t(QStringLiteral("tw_apply_selected")), this, true);
    m_apply_selected->setFixedHeight(40);
    actions->addWidget(m_apply_selected);

    m_quick = new ModernButton(i18n::t(QStringLiteral("tw_quick")), this, false);
    m_quick->setFixedHeight(40);
    m_quick->setToolTip(i18n::t(QStringLiteral("quick_optimize_tip")));
    actions->addWidget(m_quick);

    m_presets = new ModernButton(i18n::t(QStringLiteral("tw_presets")), this, false);
    m_presets->setFixedHeight(40);
    m_presets->setToolTip(i18n::t(QStringLiteral("tw_presets_tip")));
    actions->addWidget(m_presets);

    m_hide_no_effect = new QCheckBox(i18n::t(QStringLiteral("hide_no_effect")), this);
    m_hide_no_effect->setObjectName(QStringLiteral("HideNoEffect"));
    m_hide_no_effect->setToolTip(i18n::t(QStringLiteral("hide_no_effect_tip")));
    m_hide_no_effect->setStyleSheet(QStringLiteral("font-size: 12px; background: transparent;")); // the theme colours it
    connect(m_hide_no_effect, &QCheckBox::toggled, this, &TweaksHeader::filters_changed);
    m_hide_preferences = new QCheckBox(i18n::t(QStringLiteral("tw_hide_preferences")), this);
    m_hide_preferences->setObjectName(QStringLiteral("HidePreferences"));
    m_hide_preferences->setToolTip(i18n::t(QStringLiteral("tw_preference_detail")));
    m_hide_preferences->setStyleSheet(m_hide_no_effect->styleSheet());
    connect(m_hide_preferences, &QCheckBox::toggled, this, &TweaksHeader::filters_changed);
    auto *filters = new QHBoxLayout;
    filters->setSpacing(16);
    filters->addStretch();
    filters->addWidget(m_hide_no_effect);
    filters->addWidget(m_hide_preferences);
    controls->insertLayout(1, filters);
}

bool TweaksHeader::hides_preferences() const { return m_hide_preferences->isChecked(); }

bool TweaksHeader::hides_no_effect() const { return m_hide_no_effect->isChecked(); }
