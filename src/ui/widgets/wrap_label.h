#pragma once

#include <QFont>
#include <QLabel>
#include <QList>
#include <QMargins>
#include <QPoint>

/// A label that remembers its sizes: a restyle makes the layouts ask every
/// label again, and a word-wrapped label answers each question by laying its
/// text out anew. The answers are kept per font until the text or the margins change.
class WrapLabel : public QLabel
{
    Q_OBJECT

public:
    explicit WrapLabel(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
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
