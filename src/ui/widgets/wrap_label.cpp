#include "ui/widgets/wrap_label.h"

namespace {

// A restyle may switch a label's font back and forth; a few fonts and widths are enough.
constexpr int KeptFonts = 4;
constexpr int KeptWidths = 8;

} // namespace

WrapLabel::WrapLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

WrapLabel::Sizes &WrapLabel::kept() const
{
    const int frame = margin() * 1000 + indent() * 10 + (wordWrap() ? 1 : 0) + int(alignment()) * 100000;
    if (m_text != text() || m_margins != contentsMargins() || m_frame != frame) {
        m_text = text();
        m_margins = contentsMargins();
        m_frame = frame;
        m_sizes.clear();
    }
    const QFont &now = font();
    for (Sizes &sizes : m_sizes) {
        if (sizes.font == now)
            return sizes;
    }
    if (m_sizes.size() >= KeptFonts)
        m_sizes.clear();
    m_sizes.append(Sizes{now, {}, {}, {}});
    return m_sizes.last();
}

QSize WrapLabel::sizeHint() const
{
    Sizes &sizes = kept();
    if (!sizes.hint.isValid())
        sizes.hint = QLabel::sizeHint();
    return sizes.hint;
}

QSize WrapLabel::minimumSizeHint() const
{
    Sizes &sizes = kept();
    if (!sizes.minimum.isValid())
        sizes.minimum = QLabel::minimumSizeHint();
    return sizes.minimum;
}

int WrapLabel::heightForWidth(int width) const
{
    Sizes &sizes = kept();
    for (const QPoint &known : std::as_const(sizes.heights)) {
        if (known.x() == width)
            return known.y();
    }
    if (sizes.heights.size() >= KeptWidths)
        sizes.heights.clear();
    const int height = QLabel::heightForWidth(width);
    sizes.heights.append(QPoint(width, height));
    return height;
}
