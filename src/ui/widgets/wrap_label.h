#pragma once

#include <QLabel>
#include <QMargins>

/// A label that remembers its sizes: a restyle makes the layouts ask every
/// label again, and a word-wrapped label answers each question by laying its
/// text out anew. The answers are kept until the text, the font or the margins change.
class WrapLabel : public QLabel
{
    Q_OBJECT

public:
    explicit WrapLabel(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    /// Forgets the kept sizes when what they were measured for has changed.
    void check_kept() const;

    mutable QString m_text;
    mutable QString m_font;
    mutable QMargins m_margins;
    mutable int m_frame = 0;
    mutable QSize m_hint;
    mutable QSize m_minimum;
    mutable int m_width = -1; // the width m_height was measured at
    mutable int m_height = 0;
};
