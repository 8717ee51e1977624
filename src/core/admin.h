#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// Administrator rights: whether the process has them, and an elevated restart
/// through the UAC prompt. Safe from any thread (nothing is cached).
namespace admin {

bool is_admin();

/// Starts the program again elevated with extra_args (when given and not
/// empty) or this process's arguments. Answers true when already elevated or
/// when the elevated start was launched; with exit_current this process then
/// ends at once with exit code 0.
bool request_admin(const std::optional<QStringList> &extra_args = std::nullopt, bool exit_current = true);

/// request_admin with its defaults unless already elevated; the reason goes to the log.
bool elevate_if_needed(const QString &reason = QString());

QString get_admin_status_message();

/// Replaces the step that ends the process after a launched elevated start
/// (it receives the exit code); an empty function restores the default.
void set_exit_hook(std::function<void(int)> hook);

} // namespace admin
