/*
 * Defines the search limits and output settings the searches share.
 */
#include "search/control.h"

SearchControl search_control;
int32_t info_output = 1;
int32_t report_style = REPORT_CLASSIC;
