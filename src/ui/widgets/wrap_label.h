#pragma once

#include <QFont>
#include <QLabel>
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>

#include <array>
#include <memory>

class QTextLayout;

/// A label that remembers its sizes and its lines: a restyle makes the layouts
/// ask every label again, and a word-wrapped label answers each question, and
/// paints each time, by laying its text out anew (shaping every word). The
/// answers are kept per font until the text or the margins change, and shared
/// with every label of the same text, font and frame; the lines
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
    /// Whether the kept lines can stand for the label's own painting: plain
    /// text read left to right, not right-aligned or justified, without tabs,
    /// shortcuts or text selection, and decorated only if it is Latin.
    bool draws_kept_lines() const;

    struct Lines
    {
        std::unique_ptr<QTextLayout> layout;
        QString text;
        QFont font;
        QRect room;
        int flags = 0;
        QRectF bounds; // where the lines fall
    };
    /// The lines of the text for a room, laid out as QPainter::drawText()
    /// lays them out; kept until the text, the font, the room or the
    /// alignment change.
    const Lines &lines_for(const QRect &room, int flags);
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
        QString key;           // the same sizes for every label: its text, font and frame
    };
    /// The sizes kept for the font now; all are forgotten when the text, the
    /// margins or the way the text is set have changed.
    Sizes &kept() const;
    /// Lets other labels with the same key find these sizes.
    void share(const Sizes &sizes) const;

    mutable QString m_text;
    mutable QMargins m_margins;
    using Frame = std::array<int, 9>;
    mutable Frame m_frame{};
    mutable QList<Sizes> m_sizes;
};
