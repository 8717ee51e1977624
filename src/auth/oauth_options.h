#pragma once

#include "auth/callback_listener.h"

#include <QString>
#include <QUrl>

#include <functional>

/// How a browser sign-in reaches the outside world. The defaults are the real
/// ones; tests point the endpoints at a stand-in provider and shorten the wait.
struct OAuthOptions
{
    /// Scheme and host of each endpoint; empty means the provider's own host.
    QUrl authorize_base;
    QUrl token_base;
    QUrl user_base;

    /// Opens an address in the user's browser (the interface passes
    /// QDesktopServices::openUrl). Its result is ignored.
    std::function<void(const QUrl &)> open_browser;
    /// A plain sentence about the wait (a stray answer was ignored); optional.
    std::function<void(const QString &)> on_progress;

    int max_polls = 180;
    int poll_interval_ms = 1000;
    int token_timeout_ms = 20000;
    int profile_timeout_ms = 15000;
    CallbackListener::Limits listener;

    /// Where the success page file goes; empty means the system's temporary folder.
    QString success_dir;
    /// Listener port in place of a client's fixed one (0: keep it).
    quint16 port = 0;
};
