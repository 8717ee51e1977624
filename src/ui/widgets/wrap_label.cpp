#include "ui/widgets/wrap_label.h"

#include <QCache>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// A restyle may switch a label's font back and forth; a few fonts and widths are enough.
constexpr int KeptFonts = 4;
constexpr int KeptWidths = 8;

// Sizes are shared by every label with the same text, font and frame: a card
// made again as the grid scrolls back finds its labels measured already, and
// so does a label many cards repeat (a category, a risk badge, a state).
struct SharedSizes
{
    QSize hint;
    QSize minimum;
    QList<QPoint> heights;
};

QCache<QString, SharedSizes> &shared_sizes()
{
    // The interface thread's alone; an entry holds its key (the font's
    // description and the text) and a few sizes, under a kilobyte.
    static QCache<QString, SharedSizes> cache(4096);
    return cache;
}

} // namespace

WrapLabel::WrapLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

WrapLabel::~WrapLabel() = default;

WrapLabel::Sizes &WrapLabel::kept() const
{
    // What a label's sizes follow from, besides its text, margins and font.
    const Frame frame{margin(),       indent(),       wordWrap() ? 1 : 0, int(alignment()),  frameWidth(),
                      minimumWidth(), minimumHeight(), maximumWidth(),     int(textFormat())};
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
    QString key = now.toString();
    for (int value : frame)
        key += QLatin1Char(',') + QString::number(value);
    key += QStringLiteral("|%1,%2,%3,%4|").arg(m_margins.left()).arg(m_margins.top()).arg(m_margins.right()).arg(m_margins.bottom());
    key += m_text;
    Sizes sizes{now, {}, {}, {}, key};
    if (const SharedSizes *known = shared_sizes().object(key))
        sizes = Sizes{now, known->hint, known->minimum, known->heights, key};
    m_sizes.append(sizes);
    return m_sizes.last();
}

void WrapLabel::share(const Sizes &sizes) const
{
    shared_sizes().insert(sizes.key, new SharedSizes{sizes.hint, sizes.minimum, sizes.heights});
}

QSize WrapLabel::sizeHint() const
{
    Sizes &sizes = kept();
    if (!sizes.hint.isValid()) {
        sizes.hint = QLabel::sizeHint();
        share(sizes);
    }
    return sizes.hint;
}

QSize WrapLabel::minimumSizeHint() const
{
    Sizes &sizes = kept();
    if (!sizes.minimum.isValid()) {
        sizes.minimum = QLabel::minimumSizeHint();
        share(sizes);
    }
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
    share(sizes);
    return height;
}

bool WrapLabel::draws_kept_lines() const
{
    const QString shown = text();
    const Qt::Alignment align = alignment();
    const QFont &now = font();
    const bool rich = textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(shown));
    // An underline is drawn for each run of one script and font; the label's
    // own drawing joins the runs of a line. In Latin text a line is one run.
    const auto latin = [&shown] {
        return std::all_of(shown.cbegin(), shown.cend(), [](QChar c) { return c.unicode() < 0x250; });
    };
    return !shown.isEmpty() && !rich && !buddy() && !shown.isRightToLeft() && pixmap().isNull()
           && !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard))
           && !(align & (Qt::AlignRight | Qt::AlignJustify))
           && ((!now.underline() && !now.strikeOut() && !now.overline()) || latin())
           // Tabs go to a label's tab stops; 0x9c parts a text with length variants.
           && !shown.contains(u'\t') && !shown.contains(QChar(0x9c));
}

const WrapLabel::Lines &WrapLabel::lines_for(const QRect &room, int flags)
{
    const QString now = text();
    if (m_lines.layout && m_lines.room == room && m_lines.flags == flags && m_lines.text == now
        && m_lines.font == font())
        return m_lines;
    // As QPainter::drawText(rect, flags, text) lays a text out: line breaks
    // as line separators, carriage returns as spaces, whole-pixel line tops
    // with the font's leading between lines, no line below the one that
    // reaches the bottom, and an unwrapped line as long as its text.
    QString shown = now;
    for (QChar &c : shown) {
        if (c == u'\r')
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
    }
    auto layout = std::make_unique<QTextLayout>(shown, font());
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    layout->setTextOption(option);
    layout->setCacheEnabled(true); // the lines are drawn from it, paint after paint
    const QRectF r(room);
    const qreal leading = QFontMetricsF(font()).leading();
    const qreal line_width = (flags & Qt::TextWordWrap) ? qMax<qreal>(0, r.width()) : qreal(0x01000000);
    qreal height = -leading;
    qreal width = 0;
    layout->beginLayout();
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(line_width);
        height += leading;
        height = std::ceil(height);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = qMax(width, line.naturalTextWidth());
        if (height >= r.height())
            break;
    }
    layout->endLayout();
    qreal xoff = 0;
    qreal yoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = r.height() - height;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - height) / 2;
    if (flags & Qt::AlignHCenter)
        xoff = (r.width() - width) / 2;
    m_lines = Lines{std::move(layout), now, font(), room, flags, QRectF(r.x() + xoff, r.y() + yoff, width, height)};
    return m_lines;
}

void WrapLabel::paintEvent(QPaintEvent *event)
{
    if (!isEnabled() || !draws_kept_lines()) {
        QLabel::paintEvent(event);
        return;
    }
    // The room QLabel gives its text: the contents less the margin and the indent.
    QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int align = int(QStyle::visualAlignment(Qt::LeftToRight, alignment()));
    int indent_by = indent();
    if (indent_by < 0 && frameWidth())
        indent_by = fontMetrics().horizontalAdvance(u'x') / 2 - margin();
    if (indent_by > 0) {
        if (align & Qt::AlignLeft)
            room.setLeft(room.left() + indent_by);
        if (align & Qt::AlignTop)
            room.setTop(room.top() + indent_by);
        if (align & Qt::AlignBottom)
            room.setBottom(room.bottom() - indent_by);
    }
    const int flags = align | (wordWrap() ? Qt::TextWordWrap : 0) | Qt::TextForceLeftToRight;
    const Lines &lines = lines_for(room, flags);

    QPainter painter(this);
    drawFrame(&painter);
    painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
    const QRectF r(room);
    if (!r.contains(lines.bounds))
        painter.setClipRect(r, Qt::IntersectClip);
    const qreal yoff = lines.bounds.y() - r.y();
    for (int i = 0; i < lines.layout->lineCount(); ++i) {
        const QTextLine line = lines.layout->lineAt(i);
        const qreal xoff = (flags & Qt::AlignHCenter) ? (r.width() - line.horizontalAdvance()) / 2 : 0;
        line.draw(&painter, QPointF(r.x() + xoff, r.y() + yoff));
    }
}
