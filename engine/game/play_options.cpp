/*
 * Defines the program's single set of play options, starting from its struct's defaults.
 */
#include "game/play_options.h"

PlayOptions play_options;
