// The files the program has open, as DOS keeps them in its file table, so
// that none stays open past the program's end, whatever ended it. The DOS
// services note each open and close here; the machine closes what is left
// when a program ends and at a reset.
#pragma once

namespace platform {

// Notes a file the program opened (a host descriptor).
void RememberHandle(int handle);

// Forgets a file the program closed.
void ForgetHandle(int handle);

// Closes every file the program left open, as DOS does at a program's end.
void CloseOpenHandles();

}  // namespace platform
