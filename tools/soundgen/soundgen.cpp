// soundgen: synthesises the game's sound effects as 16-bit 44.1 kHz mono WAV files.
//
//   soundgen OUT_DIR
//
// Every clip is built from a few voices (tones with pitch sweeps and envelopes, filtered noise)
// and is deterministic, so rerunning the tool reproduces the committed files byte for byte.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Synthesis, filter coefficients, fade lengths and the WAV header all derive from this one rate,
// so pitch and duration stay right if it changes.
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

enum class Wave { Sine, Triangle, Square, Saw };

// Mixing buffer for one mono sound. The Add overloads sum voices into it, Finish must then run
// once after the last voice, and WriteWav converts the result. Samples may exceed 1 while voices
// pile up, because Finish rescales the whole buffer. The length is fixed here and a fraction of a
// sample is dropped.
struct Clip {
    std::vector<double> s;
    explicit Clip(double seconds) : s(size_t(seconds * kRate), 0.0) {}
    double Seconds() const { return double(s.size()) / kRate; }
};

// One tone: exponential pitch sweep f0 -> f1 over the note, linear attack, exponential decay
// (time constant `decay`), optional vibrato and a second partial for a bell-like colour.
struct Tone {
    double start = 0, length = 0.2;
    double f0 = 440, f1 = 0;  // f1 = 0: no sweep
    Wave wave = Wave::Sine;
    double amp = 0.5;
    // Seconds. An attack of 0 starts at full level, but decay is a divisor and must stay above 0.
    double attack = 0.004, decay = 0.1;
    double vibratoHz = 0, vibratoDepth = 0;  // depth as a frequency ratio (0.01 = 1 %)
    double partial = 0, partialAmp = 0;      // extra sine at f * partial
};

// Phase counts cycles, not radians, and only its fractional part matters, so callers can let it
// grow without wrapping it.
double Shape(Wave w, double phase) {
    const double x = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine: return std::sin(2 * kPi * x);
        // Runs from -1 at x = 0 through 0 at 0.25 to 1 at 0.5 and back. Unlike the sine it does
        // not start at zero, so it relies on the attack ramp for a quiet start.
        case Wave::Triangle: return x < 0.5 ? 4 * x - 1 : 3 - 4 * x;
        // Soft-edged square and saw: fewer harsh harmonics than the ideal shapes.
        case Wave::Square: return std::tanh(2.2 * std::sin(2 * kPi * x)) * 0.85;
        // Sums the first 8 harmonics at strength 1/k. Stopping there limits aliasing: the highest
        // saw used below starts at 2400 Hz, whose 8th harmonic is 19200 Hz, still under half the
        // sample rate.
        case Wave::Saw: {
            double v = 0;
            for (int k = 1; k <= 8; ++k) v += std::sin(2 * kPi * k * x) / k;
            return v * 0.55;
        }
    }
    return 0;
}

// Mixes a tone into the clip on top of what is already there. Whatever runs past the end of the
// clip is dropped, not wrapped, and the clip never grows.
void Add(Clip& c, const Tone& t) {
    const size_t first = size_t(t.start * kRate);
    const size_t n = size_t(t.length * kRate);
    // Phase is accumulated sample by sample because the frequency can change on each one.
    // Computing it as frequency times time would bend the pitch wrongly during sweeps and vibrato.
    double phase = 0, phase2 = 0;
    for (size_t i = 0; i < n && first + i < c.s.size(); ++i) {
        const double tt = double(i) / kRate;
        const double u = tt / t.length;
        // Equal times cover equal musical intervals: a sweep from 980 to 320 Hz is at 560 Hz
        // halfway, not at the linear 650. With a sweep, f0 must be positive because it is a
        // divisor.
        double f = t.f1 > 0 ? t.f0 * std::pow(t.f1 / t.f0, u) : t.f0;
        // Applied after the sweep as a ratio, so the wobble keeps the same musical width at any
        // pitch: depth 0.04 at 620 Hz swings about 25 Hz each way.
        if (t.vibratoDepth > 0) f *= 1 + t.vibratoDepth * std::sin(2 * kPi * t.vibratoHz * tt);
        phase += f / kRate;
        phase2 += f * t.partial / kRate;
        // Both branches meet at 1 when tt reaches the attack time, so there is no jump. One decay
        // time later the level is about 0.37.
        double env = tt < t.attack ? tt / t.attack : std::exp(-(tt - t.attack) / t.decay);
        // Short release so a note never ends on a step.
        const double tail = t.length - tt;
        // The last 6 ms, about 265 samples, ramp towards zero on top of the decay. A voice shorter
        // than that is inside this ramp from its first sample.
        if (tail < 0.006) env *= tail / 0.006;
        double v = Shape(t.wave, phase);
        if (t.partialAmp > 0) v += t.partialAmp * std::sin(2 * kPi * phase2);
        c.s[first + i] += t.amp * env * v;
    }
}

// Filtered noise burst: one-pole low-pass whose cut-off sweeps from lp0 to lp1 Hz, with an
// optional one-pole high-pass at hp Hz.
struct Noise {
    double start = 0, length = 0.2, amp = 0.5, attack = 0.002, decay = 0.08;
    double lp0 = 8000, lp1 = 8000, hp = 0;
};

// Shared generator state. It must never be 0, since xorshift would then return 0 forever.
uint32_t gSeed = 0x2545F491u;
double Random() {  // xorshift32, deterministic across runs and platforms
    gSeed ^= gSeed << 13;
    gSeed ^= gSeed >> 17;
    gSeed ^= gSeed << 5;
    // The state is never 0, so this spans just above -1 up to exactly 1.
    return double(gSeed) / 4294967295.0 * 2 - 1;
}

// Same placement, clipping and envelope rules as for a tone, with filtered noise as the source.
// One random number is drawn per sample written, so the length of one burst decides where the next
// burst in the clip picks up the sequence.
void Add(Clip& c, const Noise& n) {
    const size_t first = size_t(n.start * kRate);
    const size_t len = size_t(n.length * kRate);
    double lp = 0, hpState = 0, prev = 0;
    for (size_t i = 0; i < len && first + i < c.s.size(); ++i) {
        const double tt = double(i) / kRate;
        const double u = tt / n.length;
        // Geometric sweep like the tone pitch, so lp0 and lp1 must both be positive. From 400 to
        // 9000 Hz the midpoint is about 1897 Hz.
        const double cut = n.lp0 * std::pow(n.lp1 / n.lp0, u);
        // Turns the cut-off into a smoothing factor between 0 and 1, which keeps the filter stable
        // for any positive cut-off. At 6000 Hz it is about 0.57, and lower cut-offs follow the
        // noise more slowly.
        const double a = 1 - std::exp(-2 * kPi * cut / kRate);
        lp += a * (Random() - lp);
        double v = lp;
        if (n.hp > 0) {
            const double rc = 1 / (2 * kPi * n.hp), dt = 1.0 / kRate;
            // Feeds on the change of the low-passed signal, so a constant level dies away. The
            // previous input may be updated only after this line, or the difference would always
            // be zero.
            hpState = rc / (rc + dt) * (hpState + v - prev);
            prev = v;
            v = hpState;
        }
        double env = tt < n.attack ? tt / n.attack : std::exp(-(tt - n.attack) / n.decay);
        const double tail = n.length - tt;
        if (tail < 0.006) env *= tail / 0.006;
        c.s[first + i] += n.amp * env * v;
    }
}

// Scales to the wanted peak and fades both ends so no clip starts or stops with a click.
void Finish(Clip& c, double peak) {
    double m = 0;
    for (double v : c.s) m = std::max(m, std::abs(v));
    // A silent clip is left alone, which avoids dividing by zero.
    if (m > 0)
        for (double& v : c.s) v *= peak / m;
    // 44 samples (1 ms) in and 441 samples (10 ms) out. The fades follow the scaling, so a peak
    // inside either edge ends up below the requested level.
    const size_t in = kRate / 1000, out = kRate / 100;
    for (size_t i = 0; i < in && i < c.s.size(); ++i) c.s[i] *= double(i) / in;
    // Counts back from the end, making the very last sample exactly 0. The size check keeps the
    // index from underflowing on very short clips.
    for (size_t i = 0; i < out && i < c.s.size(); ++i) c.s[c.s.size() - 1 - i] *= double(i) / out;
}

bool WriteWav(const std::filesystem::path& path, const Clip& c) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    // Bytes are emitted lowest first by shifting, giving the little-endian order WAV requires
    // whatever the host's byte order.
    auto u32 = [&](uint32_t v) { f.put(char(v)).put(char(v >> 8)).put(char(v >> 16)).put(char(v >> 24)); };
    auto u16 = [&](uint16_t v) { f.put(char(v)).put(char(v >> 8)); };
    const uint32_t bytes = uint32_t(c.s.size() * 2);
    f.write("RIFF", 4);
    // Counts everything after the first 8 bytes: 36 remaining header bytes plus the samples. For
    // 2646 samples the data is 5292 bytes and this field is 5328.
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    // Size of the format fields that follow, up to the data tag.
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    // Bytes per second, then bytes per sample frame, then bits per sample; all three must change
    // together if the sample format does.
    u32(kRate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    for (double v : c.s) {
        // Without the clamp, a value beyond full scale would not fit in 16 bits and would wrap to
        // the opposite sign.
        const double clamped = std::clamp(v, -1.0, 1.0);
        u16(uint16_t(int16_t(std::lround(clamped * 32767))));
    }
    return bool(f);
}

// Note frequencies by semitone distance from A4.
double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }
// Semitone offsets to pass to Note, not frequencies. Adding to them transposes: C7 + 7 is a fifth
// above C7, and 12 is an octave.
constexpr int C5 = 3, D5 = 5, E5 = 7, G5 = 10, A5 = 12, B5 = 14, C6 = 15, E6 = 19, G6 = 22, C7 = 27;

// Leaves f1 and wave at their defaults, so a bell is a sine of steady pitch.
Tone Bell(double start, double f, double amp, double decay, double length) {
    Tone t;
    t.start = start;
    t.f0 = f;
    t.amp = amp;
    t.decay = decay;
    t.length = length;
    t.attack = 0.003;
    t.partial = 2.76;  // inharmonic partial: a struck-bar colour
    t.partialAmp = 0.25;
    return t;
}

Tone Plain(double start, double length, double f0, double f1, Wave w, double amp, double attack, double decay) {
    Tone t;
    t.start = start;
    t.length = length;
    t.f0 = f0;
    t.f1 = f1;
    t.wave = w;
    t.amp = amp;
    t.attack = attack;
    t.decay = decay;
    return t;
}

// The attack stays at the 2 ms default; a slower swell has to be set on the result.
Noise Burst(double start, double length, double amp, double decay, double lp0, double lp1, double hp = 0) {
    Noise n;
    n.start = start;
    n.length = length;
    n.amp = amp;
    n.decay = decay;
    n.lp0 = lp0;
    n.lp1 = lp1;
    n.hp = hp;
    return n;
}

struct Sound {
    const char* file;
    std::function<Clip()> make;
};

// Built once on first use. Each entry holds a recipe that synthesises its clip only when called,
// so the list itself stays cheap. Its order is the order in which files are written and reported.
const std::vector<Sound>& Sounds() {
    static const std::vector<Sound> sounds = {
        {"get_gift.wav",
         [] {
             Clip c(0.95);
             const int notes[] = {C6, E6, G6, C7};
             // Notes enter 0.09 s apart and each is shortened by its own delay, so all four ring
             // out together at 0.95 s: the last starts at 0.27 and lasts 0.68.
             for (int i = 0; i < 4; ++i) Add(c, Bell(i * 0.09, Note(notes[i]), 0.5, 0.28, 0.95 - i * 0.09));
             for (int i = 0; i < 6; ++i) Add(c, Bell(0.36 + i * 0.05, Note(C7 + (i % 2 ? 7 : 4)), 0.12, 0.1, 0.3));
             Finish(c, 0.85);
             return c;
         }},
        {"shoot.wav",
         [] {
             Clip c(0.13);
             Add(c, Plain(0, 0.13, 980, 320, Wave::Sine, 0.7, 0.002, 0.05));
             // Start and end are both doubled, so this voice stays exactly an octave above the
             // first throughout the sweep.
             Add(c, Plain(0, 0.13, 1960, 640, Wave::Sine, 0.15, 0.002, 0.03));
             Add(c, Burst(0, 0.03, 0.2, 0.008, 6000, 3000, 1500));
             Finish(c, 0.7);
             return c;
         }},
        {"next_floor.wav",
         [] {
             Clip c(0.38);
             Add(c, Plain(0, 0.38, 330, 196, Wave::Triangle, 0.6, 0.01, 0.14));
             Add(c, Plain(0, 0.38, 165, 98, Wave::Sine, 0.5, 0.01, 0.16));
             Add(c, Burst(0, 0.3, 0.15, 0.1, 1200, 300));
             Finish(c, 0.75);
             return c;
         }},
        {"hit_brick.wav",
         [] {
             Clip c(0.07);
             Add(c, Plain(0, 0.07, 1250, 900, Wave::Sine, 0.7, 0.001, 0.018));
             Add(c, Plain(0, 0.07, 2500, 1800, Wave::Sine, 0.2, 0.001, 0.01));
             Add(c, Burst(0, 0.02, 0.25, 0.004, 9000, 5000, 2000));
             Finish(c, 0.6);
             return c;
         }},
        {"hit_ball.wav",
         [] {
             Clip c(0.26);
             Add(c, Plain(0, 0.26, 520, 1240, Wave::Sine, 0.6, 0.004, 0.09));
             Add(c, Plain(0, 0.26, 1040, 2480, Wave::Triangle, 0.18, 0.004, 0.06));
             Finish(c, 0.8);
             return c;
         }},
        {"hit_coin.wav",
         [] {
             Clip c(0.36);
             Add(c, Plain(0, 0.07, Note(B5), 0, Wave::Square, 0.45, 0.002, 0.2));
             // Enters 5 ms before the first note ends, while that note is in its release ramp, so
             // the two join without a gap.
             Add(c, Plain(0.065, 0.295, Note(E6), 0, Wave::Square, 0.45, 0.002, 0.12));
             Add(c, Bell(0.065, Note(E6) * 2, 0.12, 0.08, 0.29));
             Finish(c, 0.75);
             return c;
         }},
        {"hit_double_life.wav",
         [] {
             Clip c(0.55);
             Tone a = Plain(0, 0.25, Note(A5), 0, Wave::Sine, 0.5, 0.01, 0.12);
             a.vibratoHz = 7;
             a.vibratoDepth = 0.01;
             Add(c, a);
             Tone b = Plain(0.1, 0.45, Note(E6), 0, Wave::Sine, 0.5, 0.01, 0.18);
             b.vibratoHz = 7;
             b.vibratoDepth = 0.012;
             b.partial = 2;
             b.partialAmp = 0.3;
             Add(c, b);
             Tone d = b;
             // At about 1319 Hz the copy is roughly 8 Hz sharp, so the pair beats about 8 times a
             // second. It inherits the vibrato and partial already set on b.
             d.f0 *= 1.006;  // a detuned copy makes it shimmer
             d.amp = 0.3;
             Add(c, d);
             Finish(c, 0.8);
             return c;
         }},
        {"hit_faker.wav",
         [] {
             Clip c(0.3);
             Tone a = Plain(0, 0.3, 620, 420, Wave::Triangle, 0.5, 0.004, 0.1);
             a.vibratoHz = 22;
             a.vibratoDepth = 0.04;
             Add(c, a);
             // Starts at the same pitch as the first voice but climbs while that one falls, so the
             // two pull apart.
             Tone b = Plain(0.03, 0.27, 620, 930, Wave::Triangle, 0.45, 0.004, 0.1);
             b.vibratoHz = 18;
             b.vibratoDepth = 0.04;
             Add(c, b);
             Finish(c, 0.75);
             return c;
         }},
        {"hit_laser.wav",
         [] {
             Clip c(0.32);
             Add(c, Plain(0, 0.32, 2400, 180, Wave::Saw, 0.5, 0.001, 0.12));
             // Slightly sharp of the saw, so the two beat at about 30 Hz at first and 10 Hz by the
             // end.
             Add(c, Plain(0, 0.32, 2430, 190, Wave::Square, 0.25, 0.001, 0.1));
             Add(c, Burst(0, 0.08, 0.15, 0.02, 10000, 4000, 3000));
             Finish(c, 0.7);
             return c;
         }},
        {"break_brick.wav",
         [] {
             Clip c(0.2);
             Add(c, Burst(0, 0.2, 0.8, 0.045, 6000, 900));
             Add(c, Plain(0, 0.2, 320, 110, Wave::Sine, 0.6, 0.002, 0.05));
             Add(c, Bell(0.005, 1800, 0.12, 0.03, 0.1));
             Finish(c, 0.8);
             return c;
         }},
        {"clean_brick.wav",
         [] {
             Clip c(0.85);
             // The cut-off opens upwards while the long attack set below raises the level, which
             // turns the burst into a swelling sweep.
             Noise n = Burst(0, 0.85, 0.7, 0.35, 400, 9000, 200);
             n.attack = 0.25;
             Add(c, n);
             for (int i = 0; i < 5; ++i) Add(c, Bell(0.3 + i * 0.08, Note(G6 + (i % 3) * 4), 0.15, 0.12, 0.4));
             Finish(c, 0.75);
             return c;
         }},
        {"hit_dead_line.wav",
         [] {
             Clip c(0.8);
             for (int i = 0; i < 4; ++i) {
                 const double f = i % 2 == 0 ? Note(A5) : Note(E5);
                 // Notes of 0.17 s placed every 0.19 s leave 20 ms of silence between them, so
                 // they sound as separate beeps.
                 Add(c, Plain(i * 0.19, 0.17, f, 0, Wave::Square, 0.45, 0.004, 0.12));
             }
             Finish(c, 0.6);
             return c;
         }},
        {"game_win.wav",
         [] {
             Clip c(1.1);
             const int run[] = {C5, E5, G5, C6};
             for (int i = 0; i < 4; ++i) {
                 Add(c, Plain(i * 0.1, 0.14, Note(run[i]), 0, Wave::Square, 0.3, 0.004, 0.2));
                 Add(c, Bell(i * 0.1, Note(run[i]) * 2, 0.2, 0.12, 0.2));
             }
             // The chord enters at 0.42 s, just before the last note of the run ends at 0.44, and
             // lasts to the end of the clip.
             for (int n : {C6, E6, G6}) {
                 Tone t = Plain(0.42, 0.68, Note(n), 0, Wave::Triangle, 0.3, 0.01, 0.3);
                 t.vibratoHz = 5.5;
                 t.vibratoDepth = 0.006;
                 Add(c, t);
             }
             Add(c, Bell(0.42, Note(C7), 0.2, 0.25, 0.68));
             Finish(c, 0.85);
             return c;
         }},
        {"game_lose.wav",
         [] {
             Clip c(1.1);
             const int fall[] = {-2, -3, -4};  // G4, F#4, F4
             for (int i = 0; i < 3; ++i) {
                 Tone t = Plain(i * 0.22, 0.22, Note(fall[i]), 0, Wave::Saw, 0.35, 0.01, 0.25);
                 Add(c, t);
             }
             Tone last = Plain(0.66, 0.44, Note(-5), Note(-7), Wave::Saw, 0.4, 0.01, 0.3);
             last.vibratoHz = 5;
             last.vibratoDepth = 0.025;
             Add(c, last);
             // The same glide an octave lower, without the vibrato.
             Add(c, Plain(0.66, 0.44, Note(-17), Note(-19), Wave::Sine, 0.3, 0.01, 0.3));
             Finish(c, 0.75);
             return c;
         }},
        {"get_star.wav",
         [] {
             Clip c(0.55);
             Add(c, Bell(0, Note(G6), 0.5, 0.18, 0.55));
             Add(c, Bell(0.05, Note(G6 + 7), 0.35, 0.16, 0.5));
             for (int i = 0; i < 4; ++i) Add(c, Bell(0.1 + i * 0.05, Note(C7 + 4 + i * 3), 0.1, 0.06, 0.2));
             Finish(c, 0.8);
             return c;
         }},
        {"new_checkpoint.wav",
         [] {
             Clip c(0.9);
             Add(c, Plain(0, 0.14, Note(G5), 0, Wave::Square, 0.35, 0.004, 0.2));
             Add(c, Plain(0.13, 0.14, Note(G5), 0, Wave::Square, 0.35, 0.004, 0.2));
             for (int n : {C6, E6, G6}) Add(c, Plain(0.27, 0.63, Note(n), 0, Wave::Triangle, 0.3, 0.01, 0.28));
             Add(c, Bell(0.27, Note(C7), 0.2, 0.2, 0.63));
             Finish(c, 0.85);
             return c;
         }},
        {"bomb.wav",
         [] {
             Clip c(0.95);
             Add(c, Burst(0, 0.95, 1.0, 0.22, 5000, 250));
             Add(c, Plain(0, 0.95, 95, 38, Wave::Sine, 0.9, 0.003, 0.25));
             // Continues the random sequence where the long burst stopped, so swapping the two
             // bursts would change the output bytes.
             Add(c, Burst(0, 0.05, 0.5, 0.012, 12000, 8000, 2000));
             Finish(c, 0.9);
             return c;
         }},
        {"btn_click.wav",
         [] {
             Clip c(0.06);
             Add(c, Plain(0, 0.06, 1600, 900, Wave::Sine, 0.7, 0.001, 0.014));
             Add(c, Burst(0, 0.012, 0.2, 0.003, 8000, 6000, 2500));
             Finish(c, 0.6);
             return c;
         }},
    };
    return sounds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    // The error code overload keeps this from throwing. The code is not inspected: if the
    // directory is unusable, opening the files in it fails and is reported below.
    std::filesystem::create_directories(dir, ec);
    int failures = 0;
    for (const auto& s : Sounds()) {
        gSeed = 0x2545F491u;  // same noise for a clip whatever was generated before it
        const Clip c = s.make();
        if (!WriteWav(dir / s.file, c)) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", (dir / s.file).string().c_str());
            ++failures;
            // One failed file does not stop the rest; it only makes the final exit code 1,
            // distinct from 2 for wrong usage.
            continue;
        }
        std::printf("%-22s %.3f s\n", s.file, c.Seconds());
    }
    return failures ? 1 : 0;
}
