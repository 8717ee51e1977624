#include "ui/widgets/logo_label.h"

#include "ui/widgets/logo.h"

LogoLabel::LogoLabel(int size, QWidget *parent)
    : QLabel(parent), _size(size)
{
    setFixedSize(_size, _size);
    setAlignment(Qt::AlignCenter);
    refresh(QStringLiteral("#3B82F6"));
}

void LogoLabel::refresh(const QString &accent, bool tint)
{
    _accent = accent;
    setPixmap(make_circular_logo(_size, accent, tint));
    setStyleSheet(QStringLiteral("background: transparent; border: none;"));
}
