#include "ui/widgets/admin_dialog.h"

#include "core/admin.h"
#include "core/i18n.h"
#include "ui/widgets/themed_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

ShieldIcon::ShieldIcon(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(44, 44);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ShieldIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(239, 68, 68, 28));
    p.drawRoundedRect(QRectF(0, 0, 44, 44), 12, 12);

    QPainterPath shield;
    shield.moveTo(22, 10);
    shield.lineTo(32, 14);
    shield.lineTo(32, 24);
    shield.quadTo(32, 32, 22, 36);
    shield.quadTo(12, 32, 12, 24);
    shield.lineTo(12, 14);
    shield.closeSubpath();
    p.setPen(QPen(QColor(0xEF, 0x44, 0x44), 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shield);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xEF, 0x44, 0x44));
    p.drawEllipse(QRectF(19, 20, 6, 6));
}

bool show_admin_dialog(QWidget *parent, const QStringList &restart_args, const Palette &colors)
{
    const auto c = [&colors](const char *key, const char *dark) {
        return colors.value(QLatin1String(key), QLatin1String(dark));
    };
    // Frameless and transparent outside its rounded border, so the corners are not filled square.
    ThemedDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("AdminDialog"));
    dialog.setModal(true);
    dialog.setFixedWidth(460);
    dialog.setWindowTitle(i18n::t(QStringLiteral("admin_title")));
    dialog.setStyleSheet(QStringLiteral(
        "#AdminDialog { background-color: %1; border: 1px solid %2; border-radius: 20px; }"
        "#AdminDialog QLabel, #AdminDialog QWidget { background: transparent; border: none; }")
                             .arg(c("bg_secondary", "#121214"), c("border_strong", "#2A2A2E")));

    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(0);

    auto *head = new QHBoxLayout;
    head->setSpacing(14);
    head->addWidget(new ShieldIcon(&dialog));
    auto *title = new QLabel(i18n::t(QStringLiteral("admin_title")), &dialog);
    title->setObjectName(QStringLiteral("AdminTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; color: %1;").arg(c("text_primary", "#FAFAFA")));
    title->setWordWrap(true); // a long title (German) takes a second line instead of being cut
    head->addWidget(title, 1);
    auto *close = new QPushButton(QStringLiteral("×"), &dialog);
    close->setObjectName(QStringLiteral("AdminClose"));
    close->setFixedSize(32, 32);
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(i18n::t(QStringLiteral("close")));
    close->setAccessibleName(close->toolTip());
    close->setStyleSheet(QStringLiteral(
        "QPushButton { background: transparent; color: %1; border: none; border-radius: 8px; font-size: 18px; "
        "min-width: 0px; padding: 0px; }"
        "QPushButton:hover { background: %2; color: %3; }"
        "QPushButton:focus { border: 2px solid %3; }")
                             .arg(c("text_secondary", "#A1A1AA"), c("bg_tertiary", "#1F1F23"), c("text_primary", "#FAFAFA")));
    head->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(head);
    layout->addSpacing(18);

    auto *body = new QLabel(i18n::t(QStringLiteral("admin_body")), &dialog);
    body->setObjectName(QStringLiteral("AdminBody"));
    body->setWordWrap(true);
    // Qt's rich text has no line-height for plain labels; the sheet keeps colour and size.
    body->setStyleSheet(QStringLiteral("color: %1; font-size: 13.5px; line-height: 1.55;").arg(c("text_secondary", "#A1A1AA")));
    layout->addWidget(body);
    layout->addSpacing(12);

    auto *hint = new QLabel(i18n::t(QStringLiteral("admin_hint")), &dialog);
    hint->setObjectName(QStringLiteral("AdminHint"));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(c("text_secondary", "#8A8A93")));
    layout->addWidget(hint);
    layout->addSpacing(22);

    auto *foot = new QHBoxLayout;
    foot->setSpacing(10);
    foot->addStretch(1);
    auto *cont = new QPushButton(i18n::t(QStringLiteral("admin_continue")), &dialog);
    cont->setObjectName(QStringLiteral("AdminContinue"));
    cont->setCursor(Qt::PointingHandCursor);
    cont->setFixedHeight(42);
    cont->setStyleSheet(QStringLiteral(
        "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 11px; "
        "padding: 0 18px; font-weight: 600; font-size: 13px; }"
        "QPushButton:hover { border-color: %4; }"
        "QPushButton:focus { border: 2px solid %4; }")
                            .arg(c("bg_tertiary", "#1C1C1F"), c("text_primary", "#E4E4E7"), c("border_strong", "#2A2A2E"),
                                 c("text_primary", "#FAFAFA")));
    auto *restart = new QPushButton(i18n::t(QStringLiteral("admin_restart")), &dialog);
    restart->setObjectName(QStringLiteral("AdminRestart"));
    restart->setCursor(Qt::PointingHandCursor);
    restart->setFixedHeight(42);
    restart->setStyleSheet(QStringLiteral(
        "QPushButton { background: #DC2626; color: white; border: none; border-radius: 11px; "
        "padding: 0 20px; font-weight: 700; font-size: 13px; }"
        "QPushButton:hover { background: #C81E1E; }"
        "QPushButton:pressed { background: #B91C1C; }"
        "QPushButton:focus { border: 2px solid %1; }").arg(c("text_primary", "#FAFAFA")));
    foot->addWidget(cont);
    foot->addWidget(restart);
    // Enter keeps this window: the restart closes it, so it is chosen on purpose.
    close->setAutoDefault(false);
    restart->setAutoDefault(false);
    cont->setDefault(true);
    cont->setFocus();
    layout->addLayout(foot);

    bool chosen = false;
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(cont, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(restart, &QPushButton::clicked, &dialog, [&dialog, &chosen] {
        chosen = true;
        dialog.accept();
    });

    dialog.adjustSize();
    // Wrapped labels need their height for the fixed width, or the body is clipped.
    if (layout->hasHeightForWidth())
        dialog.setMinimumHeight(layout->totalHeightForWidth(dialog.width()));
    dialog.adjustSize();
    dialog.centre_on_parent();
    dialog.exec();
    if (chosen) {
        // After the dialog has gone and its caller carried on.
        QTimer::singleShot(80, qApp, [restart_args] {
            admin::request_admin(restart_args.isEmpty() ? std::nullopt : std::optional<QStringList>(restart_args), true);
        });
    }
    return chosen;
}
