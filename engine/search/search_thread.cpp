/*
 * Gives the main search's state static storage, keeping its large arrays off the stack.
 */
#include "search/search_thread.h"

SearchThread main_search_thread;
