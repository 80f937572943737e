#pragma once
// The game's calendar clock: every read of the date or the time of day goes through it.
//
//   int64_t now = WallClock::Now();                     // seconds since 1970-01-01 00:00 UTC
//   int64_t day = WallClock::LocalDayNumber(now);       // the local date as a day count
//   WallClock::Set(t); WallClock::Advance(3600);        // --clock, the automation's `clock` command
//
// It runs from the system clock. Once set, it runs on from the set moment at the pace of its tick
// source: real time by default; the headless runner ticks it with the game's unscaled time, so a
// scripted run passes the same calendar time whatever the speed of the machine.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace engine::WallClock {

// Whole seconds since the Unix epoch.
int64_t Now();
// Milliseconds since the Unix epoch, on the same clock as Now().
int64_t NowMs();
// Local calendar fields of a moment (Now() when omitted).
std::tm Local(int64_t t);
inline std::tm Local() { return Local(Now()); }
// Days from 1970-01-01 to the local date of t: consecutive calendar days differ by one.
int64_t LocalDayNumber(int64_t t);
// Seconds since the Unix epoch of a local date and time (fields as in std::tm: month 0-11).
int64_t LocalMoment(int year, int month0, int day, int hour = 0, int minute = 0, int second = 0);

// Moves the clock to a moment; it runs on from there.
void Set(int64_t epochSeconds);
// Moves the clock by a number of seconds (negative: back).
void Advance(int64_t seconds);
// The pace source, in seconds of any origin (empty: real time). The clock keeps its reading.
void SetTickSource(std::function<double()> seconds);
// Back to the system clock and real time.
void Reset();

// "YYYY-MM-DDTHH:MM:SS" (or with a space for the T) in local time; a trailing "Z" reads it as UTC.
bool ParseIso(std::string_view text, int64_t& out);
// The local "YYYY-MM-DDTHH:MM:SS" of a moment.
std::string FormatIso(int64_t t);

}  // namespace engine::WallClock
