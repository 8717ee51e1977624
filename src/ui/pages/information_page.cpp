#include "ui/pages/information_page.h"

#include "core/engine/tweak_engine.h"
#include "core/tweaks/preference_only.h"
#include "core/i18n.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/wrap_label.h"

#include <QComboBox>
#include <QListView>
#include <QCompleter>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

InformationPage::InformationPage(TweakEngine *engine, QWidget *parent)
    : QWidget(parent), m_engine(engine)
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(28, 24, 28, 24);
    root->setSpacing(16);

    auto *header = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    auto *title = new WrapLabel(i18n::t(QStringLiteral("information")), this);
    title->setObjectName(QStringLiteral("SectionTitle"));
    auto *subtitle = new WrapLabel(i18n::t(QStringLiteral("info_sub")), this);
    subtitle->setObjectName(QStringLiteral("SectionSubtitle"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    header->addLayout(texts, 1);

    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("TweakPicker"));
    const auto tweaks = m_engine->get_all();
    for (const TweakPtr &tweak : tweaks)
        m_combo->addItem(tweak->meta.category + QStringLiteral(" \u2014 ") + tweak->meta.name
                           + (tweak->meta.distinction.isEmpty()
                                  ? QString()
                                  : QStringLiteral(" (%1)").arg(tweak->meta.distinction.section(u':', 0, 0))),
                       tweak->meta.id);
    // Hundreds of entries: typed words find a tweak anywhere in its name or category.
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->lineEdit()->setPlaceholderText(i18n::t(QStringLiteral("info_search")));
    m_combo->lineEdit()->setAccessibleName(i18n::t(QStringLiteral("info_search_name")));
    m_combo->setAccessibleName(i18n::t(QStringLiteral("info_picker")));
    m_combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
    m_combo->completer()->setFilterMode(Qt::MatchContains);
    m_combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    m_combo->setMaxVisibleItems(14);
    // Every entry is one line of the same font: one measured stands for all,
    // instead of hundreds measured again at every restyle.
    for (QAbstractItemView *list : {m_combo->view(), m_combo->completer()->popup()}) {
        if (auto *listView = qobject_cast<QListView *>(list))
            listView->setUniformItemSizes(true);
    }
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(28);
    m_combo->setMaximumWidth(520);
    connect(m_combo->completer(), qOverload<const QModelIndex &>(&QCompleter::activated), this,
            [this](const QModelIndex &index) {
                const QVariant id = index.data(Qt::UserRole);
                if (id.isValid())
                    show_tweak(id.toString());
            });
    root->addLayout(header);
    // On a row of its own, below the titles: clear of the toasts at the top.
    auto *pickerRow = new QHBoxLayout;
    pickerRow->addWidget(m_combo, 1);
    pickerRow->addStretch(1);
    root->addLayout(pickerRow);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    m_content = new QWidget(scroll);
    m_content->setObjectName(QStringLiteral("InformationContent"));
    // A selector, so that the cards inside keep their own backgrounds.
    m_content->setStyleSheet(QStringLiteral("#InformationContent { background: transparent; }"));
    m_content_layout = new QVBoxLayout(m_content);
    m_content_layout->setSpacing(12);
    scroll->setWidget(m_content);
    root->addWidget(scroll, 1);

    // Filled before connecting, so filling shows nothing; the first tweak is shown directly.
    connect(m_combo, &QComboBox::currentIndexChanged, this, &InformationPage::_on_select);
    if (!tweaks.isEmpty())
        show_tweak(tweaks.first()->meta.id);
}

void InformationPage::_on_select()
{
    const QVariant id = m_combo->currentData();
    if (id.isValid())
        show_tweak(id.toString());
}

GlassCard *InformationPage::section(const QString &title, const QString &body)
{
    auto *card = new GlassCard(m_content);
    auto *title_lbl = new WrapLabel(title, card);
    title_lbl->setTextFormat(Qt::PlainText);
    title_lbl->setObjectName(QStringLiteral("CardTitle"));
    auto *body_lbl = new WrapLabel(body, card); // keeps its sizes across a restyle
    body_lbl->setTextFormat(Qt::PlainText);
    body_lbl->setObjectName(QStringLiteral("SectionSubtitle"));
    body_lbl->setWordWrap(true);
    card->add_widget(title_lbl);
    card->add_widget(body_lbl);
    return card;
}

void InformationPage::show_tweak(const QString &id)
{
    while (QLayoutItem *item = m_content_layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const TweakPtr tweak = m_engine->get(id);
    if (!tweak)
        return;
    const TweakMeta &m = tweak->meta;
    if (is_preference_only(*tweak))
        m_content_layout->addWidget(section(i18n::t(QStringLiteral("tw_preference_badge")),
                                            i18n::t(QStringLiteral("tw_preference_detail"))));
    const QList<QPair<QString, QString>> sections = {
        {i18n::t(QStringLiteral("info_what")), m.description},
        {i18n::t(QStringLiteral("info_why")), m.why_it_exists},
        {i18n::t(QStringLiteral("info_benefit")), m.expected_benefit},
        {i18n::t(QStringLiteral("info_downside")), m.potential_downside},
        {i18n::t(QStringLiteral("info_modifies")), m.what_it_changes},
        {i18n::t(QStringLiteral("info_admin")),
         i18n::t(m.requires_admin ? QStringLiteral("info_admin_yes") : QStringLiteral("info_admin_no"))},
        {i18n::t(QStringLiteral("info_safe")), i18n::t(QStringLiteral("info_safe_text"))},
        {i18n::t(QStringLiteral("info_revert")),
         i18n::t(m.reversible ? QStringLiteral("info_revert_yes") : QStringLiteral("info_revert_no"))},
        {i18n::t(QStringLiteral("info_restart")),
         i18n::t(m.restart_required ? QStringLiteral("info_restart_yes") : QStringLiteral("info_restart_no"))},
    };
    for (const auto &s : sections)
        m_content_layout->addWidget(section(s.first, s.second));
    m_content_layout->addStretch();
}
