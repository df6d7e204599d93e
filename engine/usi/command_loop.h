// The main thread's USI command loop.
#pragma once

// Takes lines from the input queue and answers them, forever (the input thread
// ends the process on "quit"). Starts in the Idle state; "usinewgame" enters
// InGame, "gameover" returns to Idle; "quit" ends the process.
[[noreturn]] void command_loop();
