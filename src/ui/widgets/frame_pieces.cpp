#include "ui/widgets/frame_pieces.h"

#include <QApplication>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int Corner = FramePieces::Corner;
constexpr int Tile = FramePieces::Tile;
constexpr int Side = 2 * Corner + Tile; // the one rendering the pieces come from

// The raster engine hands a fill of more than about a hundred spans (rows,
// for a blit) to its thread pool and waits for it: on a machine where waking
// a thread is slow, that costs more than the fill. Bands of this many rows
// stay on this thread.
constexpr int Band = 64;

struct Pieces
{
    QPixmap whole;                   // Side x Side: corners are blitted from it
    QPixmap top, bottom, left, right; // the middle of each edge, to repeat
    QPixmap middle;                  // Tile x Tile
};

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
    made->top = QPixmap::fromImage(rendering.copy(Corner, 0, Tile, Corner));
    made->bottom = QPixmap::fromImage(rendering.copy(Corner, Side - Corner, Tile, Corner));
    made->left = QPixmap::fromImage(rendering.copy(0, Corner, Corner, Tile));
    made->right = QPixmap::fromImage(rendering.copy(Side - Corner, Corner, Corner, Tile));
    made->middle = QPixmap::fromImage(rendering.copy(Corner, Corner, Tile, Tile));
    cache().insert(key, made, 1);
    return made;
}

// Repeats tile over target, a band of rows at a time.
void tile_in_bands(QPainter *painter, const QRect &target, const QPixmap &tile)
{
    for (int y = target.top(); y <= target.bottom(); y += Band) {
        const QRect band(target.left(), y, target.width(), std::min(Band, target.bottom() + 1 - y));
        painter->drawTiledPixmap(band, tile, QPoint(0, (y - target.top()) % tile.height()));
    }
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
    // Edges and the middle.
    painter->drawTiledPixmap(QRect(r.left() + Corner, r.top(), inner_w, Corner), p->top);
    painter->drawTiledPixmap(QRect(r.left() + Corner, bottom, inner_w, Corner), p->bottom);
    tile_in_bands(painter, QRect(r.left(), r.top() + Corner, Corner, inner_h), p->left);
    tile_in_bands(painter, QRect(right, r.top() + Corner, Corner, inner_h), p->right);
    tile_in_bands(painter, QRect(r.left() + Corner, r.top() + Corner, inner_w, inner_h), p->middle);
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
