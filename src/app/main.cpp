/*
 * Process entry point: hands the arguments to VeskApp::run and returns its exit code.
 */
#include "app/VeskApp.h"

int main(int argc, char *argv[])
{
    return VeskApp::run(argc, argv);
}
