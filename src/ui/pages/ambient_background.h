#pragma once

#include "ui/widgets/layered_backdrop.h"

/// The login page's still backdrop: a near-black fill with soft indigo and violet
/// glows, a faint floor light and a vignette. Painted only when Qt asks.
class AmbientBackground final : public LayeredBackdrop
{
    Q_OBJECT

public:
    explicit AmbientBackground(QWidget *parent = nullptr);
};
