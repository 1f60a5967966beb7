// The program's entry and exit.
#pragma once

// The maker's credit and web address, shared by the exit lines, the side
// panel and the About box.
extern const char MakerWebAddress[];
extern const char CreditLine[];

// Start-up, the game, and shutdown.
void PulvanetaMain();
