#pragma once

#include <QString>

#include <optional>

/// The pages a browser shows during a sign-in: complete UTF-8 HTML documents
/// with inline styles.
namespace sign_in_pages {

/// Answered to the callback when an authorization code arrived.
extern const QString WAIT_HTML;
/// Answered when the provider reported an error or the callback was unusable.
extern const QString CANCEL_HTML;
/// Answered to a callback that does not belong to the sign-in in progress.
extern const QString STRAY_HTML;
/// The success page before filling; build_success_html fills it.
extern const QString SUCCESS_TEMPLATE;

/// The success page showing name, handle (prefixed "@") and avatar, all
/// HTML-escaped, with a script that tries to close the tab after 3.2 s.
QString build_success_html(const QString &name, const QString &username, const std::optional<QString> &avatar_url);

/// & < > " ' as entities.
QString html_escape(const QString &text);

} // namespace sign_in_pages
