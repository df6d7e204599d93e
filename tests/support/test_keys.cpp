/*
 * Regenerates the keys from one fixed seed on each call.
 */
#include "tests/support/test_keys.h"

#include "position/keys.h"

void use_default_test_keys() { generate_hash_keys(DEFAULT_KEY_SEED); }
