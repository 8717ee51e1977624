#pragma once

#include <QLabel>
#include <QString>

/// A fixed-size label showing the circular logo in an accent colour.
class LogoLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LogoLabel(int size = 72, QWidget *parent = nullptr);

    void refresh(const QString &accent = QStringLiteral("#3B82F6"), bool tint = true);

    int logo_size() const { return _size; }
    const QString &accent() const { return _accent; }

private:
    int _size;
    QString _accent = QStringLiteral("#3B82F6");
};
