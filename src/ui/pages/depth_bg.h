#pragma once

#include "ui/widgets/layered_backdrop.h"

/// The welcome page's still background: a near-black ground with soft
/// radial light, a faint floor glow and a vignette.
class DepthBG : public LayeredBackdrop
{
    Q_OBJECT

public:
    explicit DepthBG(QWidget *parent = nullptr);
};
