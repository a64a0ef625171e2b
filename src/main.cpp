/*
 * Entry point: hands the command line to morvo::run and returns its exit code.
 */
#include "app/run.h"

int main(int argc, char** argv) { return morvo::run(argc, argv); }
