#pragma once

class StartupSequence
{
public:
    static int run(int argc, char *argv[]);
};
