#include "ui/pages/login_page.h"

#include "auth/local_user.h"
#include "auth/session_manager.h"
#include "core/config_manager.h"
#include "core/i18n.h"
#include "core/logger.h"
#include "core/program_version.h"
#include "core/system/system_info.h"
#include "ui/pages/ambient_background.h"
#include "ui/widgets/link_button.h"
#include "ui/widgets/logo_label.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using i18n::t;

namespace {

QLabel *make_label(const QString &style, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("background: transparent; ") + style);
    return label;
}

QFrame *make_rule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.1); border: none;"));
    return line;
}

// The first line of a message, at most 160 characters.
QString first_line(const QString &message)
{
    return message.section(QLatin1Char('\n'), 0, 0).left(160);
}

} // namespace

LoginPage::LoginPage(ConfigManager &config_, SessionManager &session_, QWidget *parent)
    : QWidget(parent), m_config(config_), m_session(session_)
{
    setObjectName(QStringLiteral("LoginWindow"));

    QString language = m_config.get_text(QStringLiteral("language"), QStringLiteral("en"));
    i18n::set_language(language.isEmpty() ? QStringLiteral("en") : language);

    m_discord_options.open_browser = [](const QUrl &url) { QDesktopServices::openUrl(url); };

    _build();
    _prefill();
}

// m_auth goes with the page: a running sign-in is stopped and calls nothing.
LoginPage::~LoginPage() = default;

void LoginPage::set_discord_options(const OAuthOptions &options, quint16 port)
{
    m_discord_options = options;
    m_discord_port = port;
}

QString LoginPage::_field_qss()
{
    return QStringLiteral(
        "QLineEdit { background: rgba(255,255,255,0.05); border: 1px solid rgba(255,255,255,0.12);"
        " border-radius: 12px; padding: 0 16px; color: #F4F4F5; font-size: 13px; }"
        "QLineEdit:focus { border: 2px solid #8B93F8; padding: 0 15px; background: rgba(255,255,255,0.07); }");
}

void LoginPage::_build()
{
    m_background = new AmbientBackground(this);
    m_background->setGeometry(rect());
    m_background->lower();

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(28, 28, 28, 24);
    root->setSpacing(0);

    // Language row
    auto *langRow = new QHBoxLayout;
    langRow->setSpacing(10);
    langRow->addStretch();
    m_language_label = make_label(QStringLiteral("color: #71717A; font-size: 12px; padding-right: 2px;"), this);
    m_language_label->setMinimumWidth(70);
    m_language_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    langRow->addWidget(m_language_label);
    m_language = new QComboBox(this);
    m_language->setObjectName(QStringLiteral("LanguageCombo"));
    m_language->setFixedWidth(140);
    m_language->setStyleSheet(QStringLiteral(
        "QComboBox { background: rgba(255,255,255,0.06); color: #F4F4F5; border: 1px solid rgba(255,255,255,0.12);"
        " border-radius: 10px; padding: 7px 12px; font-size: 12px; }"
        "QComboBox:focus { border: 2px solid #8B93F8; padding: 6px 11px; }"
        "QComboBox::drop-down { width: 22px; border: none; }"
        "QComboBox QAbstractItemView { background: #121216; color: #F4F4F5; selection-background-color: #5865F2;"
        " border-radius: 8px; }"));
    for (const QString &code : i18n::SUPPORTED)
        m_language->addItem(i18n::LANG_NAMES.value(code, code), code);
    const QString current = m_config.get_text(QStringLiteral("language"), QStringLiteral("en"));
    const int index = m_language->findData(i18n::SUPPORTED.contains(current) ? current : QStringLiteral("en"));
    m_language->setCurrentIndex(std::max(index, 0));
    connect(m_language, qOverload<int>(&QComboBox::currentIndexChanged), this, &LoginPage::_on_lang);
    langRow->addWidget(m_language);
    root->addLayout(langRow);
    root->addStretch(1);

    // Card
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("LoginCard"));
    card->setFixedWidth(400);
    card->setStyleSheet(QStringLiteral(
        "QFrame#LoginCard { background: rgba(22, 22, 28, 0.92); border: 1px solid rgba(255,255,255,0.12);"
        " border-radius: 24px; }"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(36, 36, 36, 32);
    col->setSpacing(0);

    auto *brand = new QHBoxLayout;
    brand->setSpacing(12);
    brand->addStretch();
    auto *logo = new LogoLabel(40, card);
    logo->refresh(QStringLiteral("#FFFFFF"), false);
    brand->addWidget(logo);
    m_title = make_label(QStringLiteral("color: #FAFAFA; font-size: 20px; font-weight: 800;"), card);
    QFont titleFont = m_title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    m_title->setFont(titleFont);
    brand->addWidget(m_title);
    brand->addStretch();
    col->addLayout(brand);

    col->addSpacing(8);
    m_subtitle = make_label(QStringLiteral("color: #A1A1AA; font-size: 13px;"), card);
    m_subtitle->setAlignment(Qt::AlignCenter);
    col->addWidget(m_subtitle);

    const QString fieldLabelStyle = QStringLiteral("color: #71717A; font-size: 11px; font-weight: 700;");
    auto spaced = [](QLabel *label) {
        QFont f = label->font();
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.9);
        label->setFont(f);
        return label;
    };

    col->addSpacing(28);
    m_name_label = spaced(make_label(fieldLabelStyle, card));
    col->addWidget(m_name_label);
    col->addSpacing(6);
    m_name = new QLineEdit(card);
    m_name->setObjectName(QStringLiteral("LoginName"));
    m_name->setFixedSize(328, 46);
    m_name->setPlaceholderText(QStringLiteral("you@example.com"));
    m_name->setStyleSheet(_field_qss());
    QPalette namePalette = m_name->palette();
    namePalette.setColor(QPalette::PlaceholderText, QColor(QStringLiteral("#52525B")));
    m_name->setPalette(namePalette);
    connect(m_name, &QLineEdit::returnPressed, this, &LoginPage::_local_login);
    m_name_label->setBuddy(m_name);
    col->addWidget(m_name);
    m_name_error = make_label(QStringLiteral("color: #F87171; font-size: 12px; padding-top: 6px;"), card);
    m_name_error->setObjectName(QStringLiteral("LoginNameError"));
    m_name_error->setWordWrap(true);
    m_name_error->hide();
    col->addWidget(m_name_error);
    connect(m_name, &QLineEdit::textEdited, m_name_error, &QWidget::hide);

    col->addSpacing(14);
    auto *passRow = new QHBoxLayout;
    m_password_label = spaced(make_label(fieldLabelStyle, card));
    passRow->addWidget(m_password_label);
    passRow->addStretch();
    m_optional = make_label(QStringLiteral("color: #8A8A93; font-size: 11px;"), card);
    passRow->addWidget(m_optional);
    col->addLayout(passRow);
    col->addSpacing(6);
    m_password = new QLineEdit(card);
    m_password->setObjectName(QStringLiteral("LoginPassword"));
    m_password->setFixedSize(328, 46);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(_field_qss());
    m_password->setPalette(namePalette);
    m_password_label->setBuddy(m_password);
    col->addWidget(m_password);

    col->addSpacing(18);
    m_sign_in = new QPushButton(card);
    m_sign_in->setObjectName(QStringLiteral("SignInButton"));
    m_sign_in->setFixedSize(328, 48);
    m_sign_in->setCursor(Qt::PointingHandCursor);
    m_sign_in->setStyleSheet(QStringLiteral(
        "QPushButton { background: #FAFAFA; color: #0A0A0A; border: none; border-radius: 12px;"
        " font-size: 14px; font-weight: 700; }"
        "QPushButton:hover { background: #FFFFFF; }"
        "QPushButton:pressed { background: #E4E4E7; }"
        "QPushButton:disabled { background: #27272A; color: #71717A; }"
        "QPushButton:focus { border: 2px solid #8B93F8; }"));
    connect(m_sign_in, &QPushButton::clicked, this, &LoginPage::_local_login);
    col->addWidget(m_sign_in);

    col->addSpacing(16);
    auto *divider = new QHBoxLayout;
    divider->addWidget(make_rule(card), 1);
    m_or = make_label(QStringLiteral("color: #8A8A93; font-size: 11px; font-weight: 700;"), card);
    m_or->setAlignment(Qt::AlignCenter);
    divider->addWidget(m_or);
    divider->addWidget(make_rule(card), 1);
    col->addLayout(divider);

    col->addSpacing(16);
    m_discord = new QPushButton(card);
    m_discord->setObjectName(QStringLiteral("DiscordButton"));
    m_discord->setFixedSize(328, 50);
    m_discord->setCursor(Qt::PointingHandCursor);
    m_discord->setStyleSheet(QStringLiteral(
        "QPushButton#DiscordButton { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #5865F2, stop:1 #4752C4);"
        " color: white; border: none; border-radius: 14px; font-size: 14px; font-weight: 700; }"
        "QPushButton#DiscordButton:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #6B75F5, stop:1 #5865F2); }"
        "QPushButton#DiscordButton:pressed { background: #3C45A5; }"
        "QPushButton#DiscordButton:disabled { background: #3F3F46; color: #A1A1AA; }"
        "QPushButton#DiscordButton:focus { border: 2px solid #FAFAFA; }"));
    connect(m_discord, &QPushButton::clicked, this, &LoginPage::_start_discord);
    col->addWidget(m_discord);

    col->addSpacing(20);
    auto *guestRow = new QHBoxLayout;
    guestRow->setSpacing(0);
    guestRow->addStretch();
    m_guest_question = make_label(QStringLiteral("color: #71717A; font-size: 12px;"), card);
    guestRow->addWidget(m_guest_question);
    guestRow->addSpacing(6);
    m_guest = new LinkButton(QString(), card);
    m_guest->setObjectName(QStringLiteral("GuestLink"));
    m_guest->setStyleSheet(QStringLiteral(
        "QPushButton { background: transparent; color: #FAFAFA; font-size: 12px; font-weight: 600;"
        " text-decoration: underline; border: 2px solid transparent; border-radius: 6px; padding: 1px 4px; }"
        "QPushButton:focus { border-color: #8B93F8; }"));
    connect(m_guest, &QPushButton::clicked, this, &LoginPage::_continue_as_guest);
    guestRow->addWidget(m_guest);
    guestRow->addStretch();
    col->addLayout(guestRow);

    col->addSpacing(10);
    m_status = make_label(QString(), card);
    m_status->setObjectName(QStringLiteral("LoginStatus"));
    m_status->setTextFormat(Qt::PlainText); // provider errors and user names are outside text
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    _show_status(QString(), Tone::Info);
    col->addWidget(m_status);

    auto *cardRow = new QHBoxLayout;
    cardRow->addStretch(1);
    cardRow->addWidget(card);
    cardRow->addStretch(1);
    root->addLayout(cardRow);
    root->addStretch(2);

    auto *footer = make_label(QStringLiteral("color: #8A8A93; font-size: 11px;"), this);
    const bool simulated = SystemInfo().simulated();
    const QString version = QStringLiteral("v" TOVIK_PROGRAM_VERSION " · ");
    footer->setText(version + (simulated ? t(QStringLiteral("simulated_badge")) : QStringLiteral("Windows")));
    if (simulated)
        footer->setToolTip(t(QStringLiteral("simulated_hint")));
    footer->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *footerRow = new QHBoxLayout;
    footerRow->addWidget(footer);
    footerRow->addStretch();
    root->addLayout(footerRow);

    _refresh_texts();
}

void LoginPage::_prefill()
{
    const UserPtr previous = m_session.user();
    if (!previous)
        return;
    const QString name = previous->display_name().isEmpty() ? previous->username : previous->display_name();
    _show_status(t(QStringLiteral("login_prev"), {{QStringLiteral("name"), name}}), Tone::Info);
    m_name->setText(previous->email.isEmpty() ? name : previous->email);
}

void LoginPage::_refresh_texts()
{
    m_language_label->setText(t(QStringLiteral("language")));
    m_language->setAccessibleName(m_language_label->text());
    m_name->setAccessibleName(t(QStringLiteral("login_email")));
    m_password->setAccessibleName(t(QStringLiteral("login_password")));
    m_password->setAccessibleDescription(t(QStringLiteral("login_optional")));
    m_title->setText(t(QStringLiteral("login_title")));
    m_subtitle->setText(t(QStringLiteral("login_subtitle")));
    m_name_label->setText(t(QStringLiteral("login_email")));
    m_password_label->setText(t(QStringLiteral("login_password")));
    m_optional->setText(t(QStringLiteral("login_optional")));
    m_sign_in->setText(t(QStringLiteral("login_sign_in")));
    m_sign_in->setAccessibleName(m_sign_in->text().remove(QChar(0x2192)).simplified()); // without the arrow
    m_or->setText(t(QStringLiteral("login_or")));
    // Without a client id there is no Discord sign-in to offer: the button says so.
    m_discord->setText(t(discord_ready() ? QStringLiteral("login_discord") : QStringLiteral("login_discord_off")));
    m_discord->setEnabled(discord_ready() && m_sign_in->isEnabled());
    m_discord->setToolTip(discord_ready() ? QString() : t(QStringLiteral("login_discord_off_hint")));
    m_guest_question->setText(t(QStringLiteral("login_guest_q")));
    m_guest->setText(t(QStringLiteral("login_guest")));
}

void LoginPage::_show_status(const QString &text, Tone tone)
{
    const char *colour = tone == Tone::Error ? "#F87171" : tone == Tone::Success ? "#4ADE80" : "#A1A1AA";
    m_status->setStyleSheet(QStringLiteral("background: transparent; font-size: 12px; color: %1;").arg(QLatin1String(colour)));
    m_status->setText(text);
}

void LoginPage::_on_lang(int index)
{
    QString code = m_language->itemData(index).toString();
    if (code.isEmpty())
        code = QStringLiteral("en");
    m_config.set(QStringLiteral("language"), code); // written at once; a failure is logged there
    i18n::set_language(code);
    _refresh_texts();
    _show_status(t(QStringLiteral("login_lang_saved")), Tone::Info);
}

void LoginPage::_local_login()
{
    const QString typed = m_name->text().trimmed();
    if (typed.isEmpty()) {
        // Said under the field, where the eye and the focus are.
        m_name_error->setText(t(QStringLiteral("login_enter_name")));
        m_name_error->show();
        m_name->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_name_error->hide();
    m_sign_in->setEnabled(false);
    // The password field is decorative: nothing is compared or stored.
    const UserPtr user = std::make_shared<LocalUser>(typed);
    m_session.save(user);
    _show_status(t(QStringLiteral("login_welcome"), {{QStringLiteral("name"), user->display_name()}}), Tone::Success);
    QTimer::singleShot(120, this, [this, user] { _emit_login(user); });
}

void LoginPage::_emit_login(const UserPtr &user)
{
    m_sign_in->setEnabled(true);
    try {
        emit login_success(user);
    } catch (const std::exception &e) {
        _show_status(i18n::t(QStringLiteral("pages_login_error")) + QString::fromUtf8(e.what()), Tone::Error);
    }
}

void LoginPage::_continue_as_guest()
{
    m_auth.reset(); // a sign-in still running is dropped
    m_pending_user.reset();
    m_discord->setEnabled(discord_ready());
    m_sign_in->setEnabled(true);
    emit skip_login();
}

void LoginPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The page opens ready to type a name.
    QTimer::singleShot(0, m_name, [name = QPointer<QLineEdit>(m_name)] {
        if (name && name->isVisible())
            name->setFocus(Qt::OtherFocusReason);
    });
}

bool LoginPage::discord_ready() const
{
    return !m_config.get_text(QStringLiteral("discord_client_id"), QString()).trimmed().isEmpty();
}

void LoginPage::_start_discord()
{
    m_discord->setEnabled(false);
    m_sign_in->setEnabled(false);
    _show_status(t(QStringLiteral("login_opening_discord")), Tone::Info);

    const QString clientId = m_config.get_text(QStringLiteral("discord_client_id"), QString()).trimmed();
    const QString clientSecret = m_config.get_text(QStringLiteral("discord_client_secret"), QString()).trimmed();
    if (clientId.isEmpty()) {
        _on_discord_err(i18n::t(QStringLiteral("pages_discord_no_id")));
        return;
    }

    // The callbacks run on this thread; the guard keeps them off a page being torn down.
    const QPointer<LoginPage> self(this);
    OAuthOptions options = m_discord_options;
    options.on_progress = [self](const QString &message) {
        if (self)
            self->_show_status(message, Tone::Info);
    };
    m_auth = std::make_unique<DiscordAuth>(clientId, clientSecret, m_discord_port, options);
    m_pending_user.reset();
    try {
        m_auth->login(
            [self](const DiscordUser &user) {
                if (!self)
                    return;
                self->m_pending_user = std::make_shared<DiscordUser>(user);
                self->_on_discord_ok();
            },
            [self](const QString &message) {
                if (self)
                    self->_on_discord_err(message.isEmpty() ? i18n::t(QStringLiteral("pages_discord_failed")) : message);
            });
    } catch (const std::exception &e) {
        _on_discord_err(QString::fromUtf8(e.what()));
    }
}

void LoginPage::_on_discord_ok()
{
    m_discord->setEnabled(discord_ready());
    m_sign_in->setEnabled(true);
    const UserPtr user = std::move(m_pending_user);
    m_pending_user.reset();
    if (!user) {
        _on_discord_err(i18n::t(QStringLiteral("pages_discord_no_user")));
        return;
    }
    m_session.save(user);
    const QString name = user->display_name().isEmpty() ? user->username : user->display_name();
    _show_status(t(QStringLiteral("login_welcome"), {{QStringLiteral("name"), name}}), Tone::Success);
    QTimer::singleShot(100, this, [this, user] { _emit_login(user); });
}

void LoginPage::_on_discord_err(const QString &message)
{
    m_discord->setEnabled(discord_ready());
    m_sign_in->setEnabled(true);
    _show_status(message.isEmpty() ? i18n::t(QStringLiteral("pages_discord_failed")) : first_line(message), Tone::Error);
}

void LoginPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_background)
        m_background->setGeometry(rect());
}
