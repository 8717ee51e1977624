// Building the whole catalog from its compiled-in data files: the main window
// does this once at start, so it adds straight to the start-up time.

#include "catalog/tweak_catalog.h"
#include "platform/program_root.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    platform::set_program_root(root.path());

    constexpr int Rounds = 50;
    std::vector<double> ms;
    int count = 0;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        count = int(get_all_tweaks().size());
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("get_all_tweaks: %d tweaks, median %.2f ms, min %.2f ms, max %.2f ms over %d rounds\n", count,
                ms[ms.size() / 2], ms.front(), ms.back(), Rounds);
    return 0;
}
