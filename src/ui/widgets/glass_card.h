#pragma once

#include <QFrame>

class QLayout;
class QVBoxLayout;

/// The rounded translucent card that groups content on every page; its look
/// comes from the theme's "#GlassCard" rules.
class GlassCard : public QFrame
{
    Q_OBJECT

public:
    /// glow is accepted for callers that pass it; it changes nothing.
    explicit GlassCard(QWidget *parent = nullptr, bool glow = true);

    void add_widget(QWidget *widget);
    void add_layout(QLayout *layout);

    QVBoxLayout *card_layout() const { return _layout; }

protected:
    QVBoxLayout *_layout = nullptr;
};
