// Key set-up shared by the tests of every module.
#pragma once

// Fills zobrist_keys with the keys of DEFAULT_KEY_SEED (cheap; safe to call in
// every test's set-up, and restores them after a test that loaded other keys).
void use_default_test_keys();
