// What a screen of tweak cards costs to paint and to restyle, on its own: the
// first twelve cards of the catalog in two columns under the theme's sheet,
// painted again and again, then switched between the dark and light sheets.
// Prints the milliseconds of one full repaint and of one restyle.
//
// Wall-clock figures move with the machine; for a count that does not,
// run it under callgrind and collect only the two loops:
//   valgrind --tool=callgrind --toggle-collect=paint_cards bench/bench_card_paint
// (debug info in split or compressed form may need `objcopy --strip-debug` first).
//
// Usage: bench_card_paint [repaints]

#include "catalog/tweak_catalog.h"
#include "ui/theme_manager.h"
#include "ui/widgets/tweak_card.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>

#include <cstdio>

extern "C" {

// Kept out of line so that a profiler can collect them by name.
__attribute__((noinline)) void paint_cards(QWidget *page, int times)
{
    for (int i = 0; i < times; ++i)
        page->repaint();
}

__attribute__((noinline)) void restyle_cards(QWidget *page, const QString &one, const QString &other, int times)
{
    for (int i = 0; i < times; ++i)
        page->setStyleSheet(i % 2 ? one : other);
}

} // extern "C"

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int times = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 50;

    ThemeManager theme;
    app.setStyleSheet(theme.build_stylesheet());
    QWidget page;
    auto *grid = new QGridLayout(&page);
    const auto tweaks = get_all_tweaks();
    const int cards = std::min<int>(12, int(tweaks.size()));
    for (int i = 0; i < cards; ++i)
        grid->addWidget(new TweakCard(tweaks.at(i), &page, false), i / 2, i % 2);
    page.resize(1100, 800);
    page.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    paint_cards(&page, times);
    std::printf("%d cards, one full repaint: %.2f ms\n", cards, clock.nsecsElapsed() / 1e6 / times);

    theme.set_theme(QStringLiteral("light"));
    const QString light = theme.build_stylesheet();
    theme.set_theme(QStringLiteral("dark"));
    const QString dark = theme.build_stylesheet();
    const int restyles = std::max(2, times / 5);
    clock.restart();
    restyle_cards(&page, light, dark, restyles);
    std::printf("%d cards, one restyle between dark and light: %.2f ms\n", cards, clock.nsecsElapsed() / 1e6 / restyles);
    return 0;
}
