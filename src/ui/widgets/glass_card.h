#pragma once

#include <QFrame>

#include <optional>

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
    /// Draws the card's frame from pieces kept per look (FramePieces) rather
    /// than having the sheet rasterise it on every paint: for cards whose
    /// frame is the theme's plain one, made by the hundred.
    void set_frame_from_pieces(bool on);

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    QVBoxLayout *_layout = nullptr;

private:
    bool m_frame_from_pieces = false;
    std::optional<size_t> m_look; // until it is next painted
};
