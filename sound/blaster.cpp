/*
 * Reports every reset as failed and plays nothing, leaving the port numbers at 0.
 */
#include "sound/blaster.h"

uint16_t ResetPort, ReadDataPort, WriteDataPort, WriteStatusPort, ReadStatusPort;

bool ResetDSP(uint16_t) { return false; }
void SpeakerOn() {}
void PlayBack(FarPtr, uint16_t, uint16_t) {}
