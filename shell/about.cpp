/*
 * Defines the box's storage; ShowAbout returns at once, touching neither variable.
 */
#include "shell/about.h"

uint8_t AboutSave[AboutSaveSize];
bool AboutClosed;

void ShowAbout() {}
