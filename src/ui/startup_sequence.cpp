#include "ui/startup_sequence.h"

#include <QApplication>

int StartupSequence::run(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return 0;
}
