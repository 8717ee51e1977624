#pragma once

#include <QFont>
#include <QLabel>
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>

#include <memory>

class QTextLayout;

/// A label that remembers its sizes and its lines: a restyle makes the layouts
/// ask every label again, and a word-wrapped label answers each question, and
/// paints each time, by laying its text out anew (shaping every word). The
/// answers are kept per font until the text or the margins change; the lines
/// of a plain text are kept for the font and the room they were laid out for,
/// and drawn as the label itself would draw them.
class WrapLabel : public QLabel
{
    Q_OBJECT

public:
    explicit WrapLabel(const QString &text, QWidget *parent = nullptr);
    ~WrapLabel() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    /// Whether the kept lines can stand for the label's own painting: enabled
    /// plain text read left to right, not right-aligned or justified, without
    /// tabs, shortcuts or text selection, and decorated only if it is Latin.
    bool draws_kept_lines() const;
    /// The lines for this text, font, room and alignment, laid out if they are not kept.
    void lay_out(const QString &text, const QRect &room, int flags);

    struct Lines
    {
        std::unique_ptr<QTextLayout> layout;
        QString text;
        QFont font;
        QRect room;
        int flags = 0;
        QRectF bounds; // where the lines fall, as the label's own drawing works it out
    };
    Lines m_lines;

    // Short lists, searched in turn: a label meets a few fonts and widths, and
    // a hash for each would cost more memory than all its answers (there are
    // hundreds of labels).
    struct Sizes
    {
        QFont font;
        QSize hint;
        QSize minimum;
        QList<QPoint> heights; // (width, height)
    };
    /// The sizes kept for the font now; all are forgotten when the text, the
    /// margins or the way the text is set have changed.
    Sizes &kept() const;

    mutable QString m_text;
    mutable QMargins m_margins;
    mutable int m_frame = 0;
    mutable QList<Sizes> m_sizes;
};
