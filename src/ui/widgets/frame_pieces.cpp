#include "ui/widgets/frame_pieces.h"

#include <QApplication>
#include <QCache>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

constexpr int Corner = FramePieces::Corner;
constexpr int Tile = FramePieces::Tile;
constexpr int Side = 2 * Corner + Tile; // the one rendering the pieces come from

// The raster engine hands a fill of more than about a hundred spans (rows,
// for a blit) to its thread pool and waits for it: on a machine where waking
// a thread is slow, that costs more than the fill. Bands of this many rows
// stay on this thread.
constexpr int Band = 64;

// Lines of one colour next to each other in a piece: rows of a top or bottom
// edge, columns of a side.
struct Run
{
    int from = 0;
    int length = 0;
    QColor colour;
};
using Runs = std::optional<QList<Run>>;

struct Pieces
{
    QPixmap whole;                   // Side x Side: corners are blitted from it
    QPixmap top, bottom, left, right; // the middle of each edge, to repeat
    QPixmap middle;                  // Tile x Tile
    // The middle's one colour, where it has one (a solid background): a fill
    // of it paints the very pixels a blit of the middle would, for less.
    std::optional<QColor> middle_colour;
    // The same for the edges, where each of their lines has one colour.
    Runs top_runs, bottom_runs, left_runs, right_runs;
};

QColor unpremultiplied(QRgb pixel)
{
    return QColor::fromRgba(qUnpremultiply(pixel)); // the pieces are premultiplied
}

std::optional<QColor> one_colour(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return std::nullopt;
        }
    }
    return unpremultiplied(first);
}

// The piece's rows (or columns) as runs of one colour; none unless every
// line is of one colour along the edge.
Runs runs_of(const QImage &piece, Qt::Orientation lines)
{
    const bool rows = lines == Qt::Horizontal;
    const int count = rows ? piece.height() : piece.width();
    const int along = rows ? piece.width() : piece.height();
    QList<Run> runs;
    for (int line = 0; line < count; ++line) {
        const auto at = [&](int i) { return rows ? piece.pixel(i, line) : piece.pixel(line, i); };
        const QRgb first = at(0);
        for (int i = 1; i < along; ++i) {
            if (at(i) != first)
                return std::nullopt;
        }
        if (!runs.isEmpty() && runs.last().colour == unpremultiplied(first))
            ++runs.last().length;
        else
            runs.append(Run{line, 1, unpremultiplied(first)});
    }
    return runs;
}

QCache<size_t, Pieces> &cache()
{
    // A look has one or two states on screen (hovered or not); a dozen looks
    // cover every page's cards across a theme switch.
    static QCache<size_t, Pieces> pieces(24);
    return pieces;
}

const Pieces *pieces_for(const QStyleOption &option, const QWidget *widget, size_t look)
{
    const size_t key = qHashMulti(0, look, uint(option.state), int(option.direction));
    if (const Pieces *found = cache().object(key))
        return found;
    QImage rendering(Side, Side, QImage::Format_ARGB32_Premultiplied);
    rendering.fill(Qt::transparent);
    {
        QPainter painter(&rendering);
        QStyleOption at = option;
        at.rect = QRect(0, 0, Side, Side);
        widget->style()->drawPrimitive(QStyle::PE_Widget, &at, &painter, widget);
    }
    auto *made = new Pieces;
    made->whole = QPixmap::fromImage(rendering);
    const QImage top = rendering.copy(Corner, 0, Tile, Corner);
    const QImage bottom = rendering.copy(Corner, Side - Corner, Tile, Corner);
    const QImage left = rendering.copy(0, Corner, Corner, Tile);
    const QImage right = rendering.copy(Side - Corner, Corner, Corner, Tile);
    made->top = QPixmap::fromImage(top);
    made->bottom = QPixmap::fromImage(bottom);
    made->left = QPixmap::fromImage(left);
    made->right = QPixmap::fromImage(right);
    made->top_runs = runs_of(top, Qt::Horizontal);
    made->bottom_runs = runs_of(bottom, Qt::Horizontal);
    made->left_runs = runs_of(left, Qt::Vertical);
    made->right_runs = runs_of(right, Qt::Vertical);
    const QImage middle = rendering.copy(Corner, Corner, Tile, Tile);
    made->middle = QPixmap::fromImage(middle);
    made->middle_colour = one_colour(middle);
    cache().insert(key, made, 1);
    return made;
}

// Calls paint for each band of target's rows.
template<typename Paint>
void in_bands(const QRect &target, Paint paint)
{
    for (int y = target.top(); y <= target.bottom(); y += Band)
        paint(QRect(target.left(), y, target.width(), std::min(Band, target.bottom() + 1 - y)), y - target.top());
}

// Repeats tile over target, a band of rows at a time.
void tile_in_bands(QPainter *painter, const QRect &target, const QPixmap &tile)
{
    in_bands(target, [&](const QRect &band, int from_top) {
        painter->drawTiledPixmap(band, tile, QPoint(0, from_top % tile.height()));
    });
}

} // namespace

bool FramePieces::draw(QPainter *painter, const QStyleOption &option, const QWidget *widget, size_t look)
{
    const QRect r = option.rect;
    if (!widget || r.width() < Side || r.height() < Side)
        return false;
    // Pieces are device pixels: a scaled device or painter would place them between pixels.
    if (painter->device()->devicePixelRatioF() != 1.0 || painter->transform().type() > QTransform::TxTranslate)
        return false;
    const Pieces *p = pieces_for(option, widget, look);
    const int inner_w = r.width() - 2 * Corner;
    const int inner_h = r.height() - 2 * Corner;
    const int right = r.right() + 1 - Corner;
    const int bottom = r.bottom() + 1 - Corner;
    // Corners.
    painter->drawPixmap(r.topLeft(), p->whole, QRect(0, 0, Corner, Corner));
    painter->drawPixmap(QPoint(right, r.top()), p->whole, QRect(Side - Corner, 0, Corner, Corner));
    painter->drawPixmap(QPoint(r.left(), bottom), p->whole, QRect(0, Side - Corner, Corner, Corner));
    painter->drawPixmap(QPoint(right, bottom), p->whole, QRect(Side - Corner, Side - Corner, Corner, Corner));
    // Edges: a fill for each run of lines of one colour, or else the piece repeated.
    const auto edge = [&](const QRect &target, const QPixmap &piece, const Runs &runs, Qt::Orientation lines) {
        if (!runs) {
            tile_in_bands(painter, target, piece);
            return;
        }
        for (const Run &run : *runs) {
            const QRect part = lines == Qt::Horizontal
                                   ? QRect(target.left(), target.top() + run.from, target.width(), run.length)
                                   : QRect(target.left() + run.from, target.top(), run.length, target.height());
            in_bands(part, [&](const QRect &band, int) { painter->fillRect(band, run.colour); });
        }
    };
    edge(QRect(r.left() + Corner, r.top(), inner_w, Corner), p->top, p->top_runs, Qt::Horizontal);
    edge(QRect(r.left() + Corner, bottom, inner_w, Corner), p->bottom, p->bottom_runs, Qt::Horizontal);
    edge(QRect(r.left(), r.top() + Corner, Corner, inner_h), p->left, p->left_runs, Qt::Vertical);
    edge(QRect(right, r.top() + Corner, Corner, inner_h), p->right, p->right_runs, Qt::Vertical);
    // And the middle.
    const QRect middle(r.left() + Corner, r.top() + Corner, inner_w, inner_h);
    if (p->middle_colour)
        in_bands(middle, [&](const QRect &band, int) { painter->fillRect(band, *p->middle_colour); });
    else
        tile_in_bands(painter, middle, p->middle);
    return true;
}

size_t FramePieces::look_of(const QWidget *widget)
{
    // Not the palette: the sheet sets one on every widget it polishes, and the
    // frame's colours come from the sheet's rules anyway.
    size_t look = qHashMulti(0, qApp->styleSheet(), QLatin1String(widget->metaObject()->className()),
                             widget->objectName());
    for (const QWidget *w = widget; w; w = w->parentWidget())
        look = qHashMulti(look, w->styleSheet());
    return look;
}
