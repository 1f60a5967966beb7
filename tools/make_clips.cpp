// Makes the game's two sound clips, zvuk.wav and tuk.wav, into the folder
// given as the only argument: 8-bit unsigned mono WAV files at 11025 Hz.
//
// The clips are synthesised with integer arithmetic only, so every build on
// every machine writes the same bytes.
//
// The game plays the first 671 bytes of zvuk.wav raw, its 44-byte header
// included, at about 11 kHz: the 627 samples after the header are the whole
// sound, a short bell-like ding that has died away before byte 671. tuk.wav,
// a knock, is only loaded (its first 4093 bytes), never played.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kRate = 11025;
constexpr int kSilence = 128;
constexpr size_t kHeaderSize = 44;

// Sample counts: even, so that no pad byte follows the data chunk.
constexpr size_t kZvukSamples = 628;  // file of 672 bytes, 671 of them played
constexpr size_t kTukSamples = 4050;  // file of 4094 bytes, 4093 of them loaded
constexpr size_t kMaxSamples = kTukSamples;

// Decay factors per sample, in 1/65536ths: exp(-1 / tau), tau in samples.
constexpr int64_t kDingDecay = 64900;   // tau 103 samples, 9 ms
constexpr int64_t kThudDecay = 65299;   // tau 276 samples, 25 ms
constexpr int64_t kBodyDecay = 65041;   // tau 132 samples, 12 ms
constexpr int64_t kClickDecay = 63580;  // tau 33 samples, 3 ms
constexpr int64_t kPitchDecay = 64950;  // tau 111 samples, 10 ms
constexpr int64_t kUnit = 65536;

void PutLe(uint8_t* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A canonical 44-byte header of PCM data: 8-bit unsigned, mono, kRate.
void WriteHeader(uint8_t* out, size_t samples) {
  uint32_t data_size = static_cast<uint32_t>(samples);
  std::memcpy(out + 0, "RIFF", 4);
  PutLe(out + 4, 36 + data_size, 4);
  std::memcpy(out + 8, "WAVE", 4);
  std::memcpy(out + 12, "fmt ", 4);
  PutLe(out + 16, 16, 4);     // format chunk size
  PutLe(out + 20, 1, 2);      // PCM
  PutLe(out + 22, 1, 2);      // mono
  PutLe(out + 24, kRate, 4);  // samples per second
  PutLe(out + 28, kRate, 4);  // bytes per second
  PutLe(out + 32, 1, 2);      // bytes per sample frame
  PutLe(out + 34, 8, 2);      // bits per sample
  std::memcpy(out + 36, "data", 4);
  PutLe(out + 40, data_size, 4);
}

// Phase step of a 32-bit phase accumulator for hz.
uint32_t PhaseStep(uint32_t hz) {
  return static_cast<uint32_t>((uint64_t{hz} << 32) / kRate);
}

// Sine of the top 16 bits of phase, -32768 to 32768: a parabola refined by a
// second one, within about 0.1 % of the true curve.
int64_t Sine(uint32_t phase) {
  int64_t x = static_cast<int16_t>(static_cast<uint16_t>(phase >> 16));
  int64_t ax = x < 0 ? -x : x;
  int64_t y = x * (32768 - ax) / 8192;
  int64_t ay = y < 0 ? -y : y;
  return y + 225 * (y * ay / 32768 - y) / 1000;
}

uint8_t ToSample(int64_t value) {
  int64_t s = kSilence + value;
  if (s < 0) s = 0;
  if (s > 255) s = 255;
  return static_cast<uint8_t>(s);
}

// A ding: two partials an octave apart, a quick rise and an exponential fall.
// The header before it plays as a dip below silence; the first samples climb
// back from there, so that its end does not snap.
void MakeDing(uint8_t* out) {
  constexpr size_t kRamp = 24;
  constexpr size_t kAttack = 30;
  constexpr int64_t kPeak = 90;  // steps from silence
  uint32_t phase1 = 0, phase2 = 0;
  const uint32_t step1 = PhaseStep(880), step2 = PhaseStep(1760);
  int64_t envelope = kUnit;
  for (size_t i = 0; i < kZvukSamples; ++i) {
    if (i < kRamp) {
      out[i] = ToSample(-kSilence + static_cast<int64_t>(kSilence * i / kRamp));
      continue;
    }
    size_t t = i - kRamp;
    int64_t rise = t < kAttack ? static_cast<int64_t>(t) * kUnit / kAttack : kUnit;
    if (t >= kAttack) envelope = envelope * kDingDecay / kUnit;
    int64_t mix = (3 * Sine(phase1) + Sine(phase2)) / 4;
    out[i] = ToSample(mix * rise / kUnit * envelope / kUnit * kPeak / 32768);
    phase1 += step1;
    phase2 += step2;
  }
}

// A knock on wood: a low thud whose pitch drops, the ring of the board, and
// the click of the strike, each dying away on its own; silence after.
void MakeKnock(uint8_t* out) {
  const uint32_t thud_from = PhaseStep(240), thud_to = PhaseStep(140), body = PhaseStep(520);
  uint32_t thud_phase = 0, body_phase = 0;
  int64_t thud = kUnit, ring = kUnit, click = kUnit, pitch = kUnit;
  uint32_t noise = 0x2545F491u;
  int64_t filtered = 0;
  for (size_t i = 0; i < kTukSamples; ++i) {
    noise = noise * 1664525u + 1013904223u;  // a fixed pseudo-random series
    int64_t white = static_cast<int16_t>(static_cast<uint16_t>(noise >> 16));
    filtered += (white - filtered) / 4;
    int64_t value = Sine(thud_phase) * thud / kUnit * 60 + Sine(body_phase) * ring / kUnit * 20 +
                    filtered * click / kUnit * 35;
    out[i] = ToSample(value / 32768);
    thud_phase += static_cast<uint32_t>(thud_to + (int64_t{thud_from} - thud_to) * pitch / kUnit);
    body_phase += body;
    thud = thud * kThudDecay / kUnit;
    ring = ring * kBodyDecay / kUnit;
    click = click * kClickDecay / kUnit;
    pitch = pitch * kPitchDecay / kUnit;
  }
}

bool WriteClip(const std::string& path, const uint8_t* samples, size_t count) {
  uint8_t header[kHeaderSize];
  WriteHeader(header, count);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(header, 1, kHeaderSize, file) == kHeaderSize &&
            std::fwrite(samples, 1, count, file) == count;
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  std::string folder = argv[1];
  static uint8_t samples[kMaxSamples];
  MakeDing(samples);
  if (!WriteClip(folder + "/zvuk.wav", samples, kZvukSamples)) {
    std::perror("zvuk.wav");
    return 1;
  }
  MakeKnock(samples);
  if (!WriteClip(folder + "/tuk.wav", samples, kTukSamples)) {
    std::perror("tuk.wav");
    return 1;
  }
  return 0;
}
