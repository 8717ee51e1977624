#include "ui/pages/tweak_info_text.h"

#include "core/engine/evidence.h"
#include "core/i18n.h"
#include "core/plan/plan_text.h"
#include "ui/widgets/preview_dialog.h"

namespace {

QString t(const char *key, const QVariantHash &values = {})
{
    return i18n::t(QString::fromLatin1(key), values);
}

QString yes_no(bool value) { return value ? t("tw_yes") : t("tw_no"); }

// "<b>Label:</b> text", the label in the current language.
QString field(const char *key, const QString &text)
{
    return QStringLiteral("<b>%1:</b> %2").arg(t(key).toHtmlEscaped(), text);
}

} // namespace

QString TweakInfoText::describe(const TweakMeta &meta, bool preference_only, const QStringList &namesakes)
{
    QString head = QStringLiteral("<b>%1</b><br><br>").arg(meta.name.toHtmlEscaped());
    if (!meta.distinction.isEmpty())
        head += meta.distinction.toHtmlEscaped() + QStringLiteral("<br><br>");
    if (!namesakes.isEmpty()) {
        QStringList quoted;
        for (const QString &name : namesakes)
            quoted << QStringLiteral("\u201C%1\u201D").arg(name);
        head += field("tw_info_same", t("tw_info_same_text", {{QStringLiteral("names"), quoted.join(QStringLiteral(", "))}})
                                          .toHtmlEscaped())
                + QStringLiteral("<br><br>");
    }
    if (preference_only)
        head += field("tw_preference_badge", t("tw_preference_detail").toHtmlEscaped()) + QStringLiteral("<br><br>");
    head += evidence_html(meta);
    return head + field("tw_info_what", meta.description.toHtmlEscaped()) + QStringLiteral("<br><br>")
           + field("tw_info_why", meta.why_it_exists.toHtmlEscaped()) + QStringLiteral("<br><br>")
           + field("tw_info_changes", meta.what_it_changes.toHtmlEscaped()) + QStringLiteral("<br><br>")
           + field("tw_info_benefit", meta.expected_benefit.toHtmlEscaped()) + QStringLiteral("<br><br>")
           + field("tw_info_downside", meta.potential_downside.toHtmlEscaped()) + QStringLiteral("<br><br>")
           + field("tw_info_admin", yes_no(meta.requires_admin)) + QStringLiteral("<br>")
           + field("tw_info_restart", yes_no(meta.restart_required)) + QStringLiteral("<br>")
           + field("tw_info_reversible", yes_no(meta.reversible));
}

QString TweakInfoText::evidence_html(const TweakMeta &meta)
{
    if (meta.evidence_grade.isEmpty() || meta.evidence_grade == evidence::PreferenceOnly)
        return QString();
    QString html = QStringLiteral("<b>%1:</b> %2").arg(i18n::t(QStringLiteral("evidence")).toHtmlEscaped(),
                                                       i18n::t(QStringLiteral("evidence_") + meta.evidence_grade).toHtmlEscaped());
    if (!meta.evidence_note.isEmpty())
        html += QStringLiteral(" \u2014 ") + meta.evidence_note.toHtmlEscaped();
    if (!meta.evidence_builds.isEmpty())
        html += QStringLiteral("<br><b>%1:</b> %2").arg(i18n::t(QStringLiteral("evidence_builds")).toHtmlEscaped(),
                                                        meta.evidence_builds.toHtmlEscaped());
    // Only a web address becomes a link; the catalog refuses any other form.
    if (meta.evidence_source.startsWith(QLatin1String("https://")))
        html += QStringLiteral("<br><b>%1:</b> <a href=\"%2\">%3</a>")
                    .arg(i18n::t(QStringLiteral("evidence_source")).toHtmlEscaped(), meta.evidence_source.toHtmlEscaped(),
                         meta.evidence_source.toHtmlEscaped());
    return html + QStringLiteral("<br><br>");
}

QString TweakInfoText::plan_html(const TweakPlan &plan)
{
    QString html =
        QStringLiteral("<br><br>") + field("tw_info_machine", PreviewDialog::heading_text(plan).toHtmlEscaped());
    for (const PlannedValue &value : plan.values)
        html += QStringLiteral("<br>%1: %2 \u2192 %3")
                    .arg(value.key_text().toHtmlEscaped(), plan_data_text(value.now).toHtmlEscaped(),
                         value.changes() ? plan_data_text(value.then).toHtmlEscaped() : t("tw_unchanged").toHtmlEscaped());
    for (const PlannedService &service : plan.services)
        html += QStringLiteral("<br>%1: %2 \u2192 %3")
                    .arg(t("tw_info_service", {{QStringLiteral("name"), service.service}}).toHtmlEscaped(),
                         service.start_type_now.toHtmlEscaped(),
                         service.changes() ? service.start_type_then.toHtmlEscaped() : t("tw_unchanged").toHtmlEscaped());
    for (const PlannedScript &script : plan.scripts)
        html += QStringLiteral("<br>%1: <code>%2</code>")
                    .arg(t("tw_info_script").toHtmlEscaped(), script.apply_script.trimmed().toHtmlEscaped());
    return html;
}
