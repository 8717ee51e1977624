#pragma once

#include <QtGlobal>

class QPainter;
class QStyleOption;
class QWidget;

/// A widget's styled frame (what the style paints as its PE_Widget: the
/// sheet's background and border) drawn from one small rendering of it, kept
/// per look and state. The sheet rasterises a rounded, translucent frame anew
/// on every paint, which for a card costs a third of a millisecond. From the
/// rendering, the corners are blitted and the edges and middle filled with
/// their own colours (or repeated, where a line is not of one colour), in
/// bands short enough that the raster engine draws them straight rather than
/// handing them to its thread pool and waiting.
///
/// Only for frames whose edges and middle repeat along their length (solid
/// colours, no gradient or image), which the caller vouches for.
class FramePieces
{
public:
    /// Draws widget's frame for option at option.rect; false when the pieces
    /// cannot stand in for it (a rect smaller than the pieces, a scaled or
    /// transformed painter) and the caller is to have the style draw it.
    /// look names everything besides option.state that the frame's looks
    /// depend on (the sheets that reach the widget); the same look and state
    /// reuse the same pieces, across widgets too.
    static bool draw(QPainter *painter, const QStyleOption &option, const QWidget *widget, size_t look);

    /// The look of widget as far as its sheets go: the application's and
    /// those of the widget and every widget above it, its class and name.
    static size_t look_of(const QWidget *widget);

    /// Corners as wide and tall as this hold every rounded corner the
    /// sheets draw (radius and border together).
    static constexpr int Corner = 32;
    /// The length of the repeated middle piece of each edge.
    static constexpr int Tile = 32;
};
