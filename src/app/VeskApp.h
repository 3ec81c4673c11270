#pragma once

// The application: one process per user (a second launch hands its files
// over), the dark style, the fonts, the shared services, the application
// delegate and the first documents. `run` returns the exit code.
class VeskApp
{
public:
    static int run(int argc, char *argv[]);
};
