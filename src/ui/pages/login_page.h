#pragma once

#include "auth/discord_auth.h"
#include "auth/user_record.h"

#include <QWidget>

#include <memory>

class AmbientBackground;
class ConfigManager;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SessionManager;

/// The first screen when sign-in is enabled: a local name sign-in, the Discord
/// sign-in and a guest link, with a language list. The chosen user is saved to
/// the session before login_success is emitted. Destroying the page stops a
/// Discord sign-in still running: nothing is saved and nothing is emitted.
class LoginPage final : public QWidget
{
    Q_OBJECT

public:
    LoginPage(ConfigManager &config, SessionManager &session, QWidget *parent = nullptr);
    ~LoginPage() override;

    /// Called right after the page is first shown; the page has no entrance animation.
    void start_intro() {}

    /// Where the Discord sign-in goes and which port it listens on (tests use a
    /// stand-in provider and browser). By default the real service and the
    /// desktop's browser.
    void set_discord_options(const OAuthOptions &options, quint16 port = DiscordAuth::DEFAULT_PORT);

signals:
    void login_success(const UserPtr &user);
    void skip_login();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    /// A Discord client id is set, so the Discord sign-in can start.
    bool discord_ready() const;
    enum class Tone { Info, Error, Success };

    void _build();
    void _prefill();
    void _on_lang(int index);
    void _refresh_texts();
    void _local_login();
    void _emit_login(const UserPtr &user);
    void _start_discord();
    void _on_discord_ok();
    void _on_discord_err(const QString &message);
    void _continue_as_guest();
    static QString _field_qss();
    void _show_status(const QString &text, Tone tone);

    ConfigManager &m_config;
    SessionManager &m_session;
    std::unique_ptr<DiscordAuth> m_auth;
    UserPtr m_pending_user;
    OAuthOptions m_discord_options;
    quint16 m_discord_port = DiscordAuth::DEFAULT_PORT;

    AmbientBackground *m_background = nullptr;
    QLabel *m_language_label = nullptr;
    QComboBox *m_language = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_name_label = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_name_error = nullptr; // under the field it is about
    QLabel *m_password_label = nullptr;
    QLabel *m_optional = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_sign_in = nullptr;
    QLabel *m_or = nullptr;
    QPushButton *m_discord = nullptr;
    QLabel *m_guest_question = nullptr;
    QPushButton *m_guest = nullptr;
    QLabel *m_status = nullptr;
};
