#include "sound/blaster.h"

#include "platform/dos.h"

uint16_t ResetPort, ReadDataPort, WriteDataPort, WriteStatusPort, ReadStatusPort;

namespace {

constexpr uint8_t ReadyBit = 0x80;
constexpr uint8_t ResetAnswer = 0xAA;
constexpr uint16_t ResetWaitMs = 10;

// How long WriteDSP waits for the DSP to take a byte, counted in status reads
// because the program has no finer clock than Delay: an ISA port read takes
// about a microsecond, so this is about 10 ms, far beyond the few microseconds
// a working DSP needs. Then the byte is dropped and play goes on, so that a
// card that stops answering cannot hold the game.
constexpr uint16_t WriteStatusReads = 10000;

// DSP commands.
constexpr uint8_t SpeakerOnCommand = 0xD1;
constexpr uint8_t TimeConstantCommand = 0x40;
constexpr uint8_t SingleCycleOutputCommand = 0x14;

// The first DMA controller, channel 1.
constexpr uint16_t DmaMaskPort = 0x0A;
constexpr uint16_t DmaModePort = 0x0B;
constexpr uint16_t DmaFlipFlopPort = 0x0C;
constexpr uint16_t DmaAddressPort = 0x02;
constexpr uint16_t DmaCountPort = 0x03;
constexpr uint16_t DmaPagePort = 0x83;
constexpr uint8_t MaskChannel1 = 0x05;
constexpr uint8_t UnmaskChannel1 = 0x01;
// Single transfer, address increments, no auto-initialisation, memory to the
// card, channel 1.
constexpr uint8_t Channel1ReadMode = 0x49;

uint8_t LowByte(uint16_t v) {
  return static_cast<uint8_t>(v & 0xFF);
}
uint8_t HighByte(uint16_t v) {
  return static_cast<uint8_t>(v >> 8);
}

void WriteDSP(uint8_t Value) {
  for (uint16_t reads = 0; reads < WriteStatusReads; ++reads) {
    if ((PortIn(WriteStatusPort) & ReadyBit) == 0) {
      PortOut(WriteDataPort, Value);
      return;
    }
  }
}

void SpeakerOn() {
  WriteDSP(SpeakerOnCommand);
}

}  // namespace

bool ResetDSP(uint16_t BaseIndex) {
  uint16_t base = static_cast<uint16_t>(BaseIndex << 4);
  ResetPort = static_cast<uint16_t>(base + 0x206);
  ReadDataPort = static_cast<uint16_t>(base + 0x20A);
  WriteDataPort = static_cast<uint16_t>(base + 0x20C);
  WriteStatusPort = static_cast<uint16_t>(base + 0x20C);
  ReadStatusPort = static_cast<uint16_t>(base + 0x20E);

  PortOut(ResetPort, 1);
  Delay(ResetWaitMs);
  PortOut(ResetPort, 0);
  Delay(ResetWaitMs);

  if ((PortIn(ReadStatusPort) & ReadyBit) == 0) return false;
  return PortIn(ReadDataPort) == ResetAnswer;
}

void PlayBack(FarPtr Buffer, uint16_t Count, uint16_t Rate) {
  SpeakerOn();

  uint16_t length = static_cast<uint16_t>(Count - 1u);
  uint16_t address = static_cast<uint16_t>(Buffer.segment * 16u + Buffer.offset);
  uint8_t page =
      static_cast<uint8_t>(static_cast<uint16_t>(Buffer.segment + Buffer.offset / 16u) / 4096u);

  PortOut(DmaMaskPort, MaskChannel1);
  PortOut(DmaFlipFlopPort, 0x00);
  PortOut(DmaModePort, Channel1ReadMode);
  PortOut(DmaAddressPort, LowByte(address));
  PortOut(DmaAddressPort, HighByte(address));
  PortOut(DmaPagePort, page);
  PortOut(DmaCountPort, LowByte(length));
  PortOut(DmaCountPort, HighByte(length));
  PortOut(DmaMaskPort, UnmaskChannel1);

  int32_t divisor =
      static_cast<int32_t>(1000000 / static_cast<int32_t>(static_cast<uint32_t>(Rate)));
  uint8_t time_constant = static_cast<uint8_t>((256 - divisor) & 0xFF);
  WriteDSP(TimeConstantCommand);
  WriteDSP(time_constant);

  WriteDSP(SingleCycleOutputCommand);
  WriteDSP(LowByte(length));
  WriteDSP(HighByte(length));
}
