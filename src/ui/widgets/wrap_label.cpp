#include "ui/widgets/wrap_label.h"

WrapLabel::WrapLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

void WrapLabel::check_kept() const
{
    const QString font_key = font().toString();
    const int frame = margin() * 1000 + indent() * 10 + (wordWrap() ? 1 : 0) + int(alignment()) * 100000;
    if (m_text == text() && m_font == font_key && m_margins == contentsMargins() && m_frame == frame)
        return;
    m_text = text();
    m_font = font_key;
    m_margins = contentsMargins();
    m_frame = frame;
    m_hint = QSize();
    m_minimum = QSize();
    m_width = -1;
}

QSize WrapLabel::sizeHint() const
{
    check_kept();
    if (!m_hint.isValid())
        m_hint = QLabel::sizeHint();
    return m_hint;
}

QSize WrapLabel::minimumSizeHint() const
{
    check_kept();
    if (!m_minimum.isValid())
        m_minimum = QLabel::minimumSizeHint();
    return m_minimum;
}

int WrapLabel::heightForWidth(int width) const
{
    check_kept();
    if (width != m_width) {
        m_height = QLabel::heightForWidth(width);
        m_width = width;
    }
    return m_height;
}
