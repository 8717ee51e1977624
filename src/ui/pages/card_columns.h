#pragma once

/// Tweak cards read best between about MinCardWidth and MaxCardWidth pixels.
namespace card_columns {

inline constexpr int MinCardWidth = 360;
inline constexpr int MaxCardWidth = 520;

/// How many columns of cards a grid of width pixels holds with spacing
/// between them: as many as keep every card at least MinCardWidth wide, and
/// at least one.
int for_width(int width, int spacing);

} // namespace card_columns
