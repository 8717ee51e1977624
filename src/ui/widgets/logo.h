#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

/// Logo file names looked up in assets/ below the program root, in order.
const QStringList &LOGO_NAMES();

/// The first file of LOGO_NAMES in assets/ that exists and is larger than
/// 64 bytes; empty when none qualifies. Searched anew on every call.
QString find_logo_path();

/// The logo clipped to a circle with an accent ring; without a logo file, an
/// accent disc with a white "T". tint washes the logo's own pixels with the accent.
QPixmap make_circular_logo(int size = 64, const QString &accent = QStringLiteral("#3B82F6"), bool tint = true);

/// The pixel size of the fallback letter at a logo size.
int logo_letter_pixel_size(int size);
