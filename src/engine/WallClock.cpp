/*
 * Keeps calendar time as an anchor pair, an epoch reading and the tick reading taken with it, and
 * reports that epoch plus the ticks passed since. The first read anchors to the system clock; Set,
 * Advance and SetTickSource replace the anchor, and Reset drops it. One mutex guards this shared
 * state, while the date conversion and ISO text functions work only on the values passed to them.
 */
#include "engine/WallClock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace engine::WallClock {
namespace {

// The lock guards the other fields. baseEpoch and baseTick count only while anchored is true and
// must be replaced as a pair.
struct ClockState {
    std::mutex lock;
    bool anchored = false;
    double baseEpoch = 0;  // calendar reading at the anchor
    double baseTick = 0;   // tick source reading at the anchor
    std::function<double()> tick;
};

ClockState& State() {
    static ClockState s;
    return s;
}

double RealSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double SystemEpoch() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The caller holds the lock. A custom source runs under it too, so it must not call back into the
// clock: the mutex is not recursive.
double TickLocked(ClockState& s) { return s.tick ? s.tick() : RealSeconds(); }

// The caller holds the lock. With an anchor of 1000 taken at tick 5, a tick of 8 reads 1003.
double ReadLocked(ClockState& s) {
    if (!s.anchored) {
        s.baseEpoch = SystemEpoch();
        s.baseTick = TickLocked(s);
        s.anchored = true;
    }
    return s.baseEpoch + (TickLocked(s) - s.baseTick);
}

}  // namespace

int64_t Now() {
    ClockState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    // Floor before the cast, so moments before 1970 also round down: -0.5 gives -1, not 0.
    return int64_t(std::floor(ReadLocked(s)));
}

int64_t NowMs() {
    ClockState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    return int64_t(std::floor(ReadLocked(s) * 1000.0));
}

std::tm Local(int64_t t) {
    std::time_t tt = std::time_t(t);
    std::tm local{};
    localtime_r(&tt, &local);
    return local;
}

int64_t LocalDayNumber(int64_t t) {
    const std::tm d = Local(t);
    // Days from civil date (proleptic Gregorian), so the count does not depend on the zone offset.
    int y = d.tm_year + 1900;
    const unsigned m = unsigned(d.tm_mon + 1), dd = unsigned(d.tm_mday);
    // Years start in March here, which puts the leap day last. For 1970-01-01, y becomes 1969, era
    // 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + dd - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return int64_t(era) * 146097 + int64_t(doe) - 719468;
}

int64_t LocalMoment(int year, int month0, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month0;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // -1 lets mktime work out whether daylight saving applies on that date.
    t.tm_isdst = -1;
    return int64_t(std::mktime(&t));
}

void Set(int64_t epochSeconds) {
    ClockState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    s.baseEpoch = double(epochSeconds);
    s.baseTick = TickLocked(s);
    s.anchored = true;
}

void Advance(int64_t seconds) {
    ClockState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    // This read also anchors a clock that was never used, so anchored needs no setting here.
    const double now = ReadLocked(s);
    s.baseEpoch = now + double(seconds);
    s.baseTick = TickLocked(s);
}

void SetTickSource(std::function<double()> seconds) {
    ClockState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    // Read with the old source before the swap: the two sources may count from different origins,
    // so the new one needs its own baseTick.
    const double now = ReadLocked(s);
    s.tick = std::move(seconds);
    s.baseEpoch = now;
    s.baseTick = TickLocked(s);
}

void Reset() {
    ClockState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    s.tick = nullptr;
    s.anchored = false;
}

bool ParseIso(std::string_view text, int64_t& out) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, used = 0;
    const std::string buf(text);
    char sep = 0;
    // %n stores how many characters were read but is not counted in the result, hence 7. On
    // failure out keeps its value.
    if (std::sscanf(buf.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &y, &mo, &d, &sep, &h, &mi, &sec, &used) != 7)
        return false;
    if (sep != 'T' && sep != ' ') return false;
    std::string_view rest = text.substr(size_t(used));
    const bool utc = rest == "Z";
    if (!rest.empty() && !utc) return false;
    if (y < 1970 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 60 || h < 0 ||
        mi < 0 || sec < 0)
        return false;
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = sec;
    t.tm_isdst = -1;
    const std::time_t result = utc ? timegm(&t) : std::mktime(&t);
    if (result == std::time_t(-1)) return false;
    // mktime quietly carries 31 February into March: refuse dates that do not exist.
    std::tm back{};
    if (utc) gmtime_r(&result, &back);
    else localtime_r(&result, &back);
    if (back.tm_mday != d || back.tm_mon != mo - 1) return false;
    out = int64_t(result);
    return true;
}

std::string FormatIso(int64_t t) {
    const std::tm d = Local(t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", d.tm_year + 1900, d.tm_mon + 1, d.tm_mday,
                  d.tm_hour, d.tm_min, d.tm_sec);
    return buf;
}

}  // namespace engine::WallClock
