// Durations, timestamps and week numbers of Utils.
#include <cmath>
#include <ctime>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include "utils/CultureInfo.h"
#include "utils/Utils.h"

namespace zv {

using namespace std::chrono;

namespace {

// Writes durations as short text, turns dates into week numbers and wall-clock times into Unix
// seconds. Week numbers depend on this shared culture, so setCultureInfo has to run before
// GetWeekNumber, which otherwise throws. The integer overloads of the duration formatters convert
// to float and pass on to the float ones, which refuse non-finite input. getTimestamp turns the
// current time into local time and leaves the counting to DateTimeToUnixTimestamp.
std::optional<icu::Locale> cultureInfo;

// A whole number held in a float or double, written without decimals or a negative zero.
template <class F>
std::u16string wholeText(F value) {
  char text[64];
  // Adding 0 turns -0 into 0. The buffer relies on values that come from a float: at most 39
  // digits and a sign.
  int length = std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value + F(0)));
  return std::u16string(text, text + length);
}

template <class F>
void requireFinite(F value, const char* who) {
  if (!std::isfinite(value)) throw std::invalid_argument(std::string(who) + ": the time is not a finite number");
}

local_seconds toLocal(const std::tm& tm) {
  return local_days{year{tm.tm_year + 1900} / month{static_cast<unsigned>(tm.tm_mon + 1)} /
                    day{static_cast<unsigned>(tm.tm_mday)}} +
         hours{tm.tm_hour} + minutes{tm.tm_min} + seconds{tm.tm_sec};
}

std::tm localTm(std::time_t when) {
  std::tm tm{};
  if (!localtime_r(&when, &tm)) throw std::runtime_error("the C library can't convert the time to local time");
  return tm;
}

std::int64_t roundHalfEven(microseconds difference) {
  // floor keeps rest in 0..999999 for negative differences too. Ties go to the even second: 2.5 s
  // gives 2, 3.5 s gives 4, and -0.5 s, held as -1 and 500000, gives 0.
  auto whole = floor<seconds>(difference);
  auto rest = (difference - whole).count();
  std::int64_t result = whole.count();
  if (rest > 500000 || (rest == 500000 && result % 2 != 0)) ++result;
  return result;
}

std::int32_t weekOfYear(icu::Calendar& calendar, local_days date) {
  UErrorCode status = U_ZERO_ERROR;
  // The calendar runs on GMT, so a local date maps onto its own midnight.
  calendar.setTime(static_cast<UDate>(date.time_since_epoch().count()) * U_MILLIS_PER_DAY, status);
  int d = calendar.get(UCAL_DAY_OF_YEAR, status) - 1;
  int weekday = calendar.get(UCAL_DAY_OF_WEEK, status) - UCAL_SUNDAY;
  if (U_FAILURE(status)) throw std::runtime_error(std::string("GetWeekNumber: ") + u_errorName(status));
  int j = ((weekday - d) % 7 + 7) % 7;  // weekday of the year's first day
  int offset = (1 - j + 14) % 7;        // days to the first Monday
  // Week 1 is the first with at least four days in the year. A year starting on Thursday has
  // offset 4, which becomes -3, so week 1 began three days before it; one starting on Friday keeps
  // 3 and begins week 1 on its fourth day.
  if (offset != 0 && offset >= 4) offset -= 7;
  if (d - offset >= 0) return (d - offset) / 7 + 1;
  // Days before week 1 take the number of the previous year's last day: Friday, 1 January 2021 has
  // d 0 and offset 3, goes on with 31 December 2020 and gets (365 + 2) / 7 + 1 = 53.
  return weekOfYear(calendar, date - days{d + 1});
}

}  // namespace

const icu::Locale* utilsCultureInfo() { return cultureInfo ? &*cultureInfo : nullptr; }

void Utils::setCultureInfo(std::string_view localeName) {
  icu::Locale culture = icu::Locale::createCanonical(std::string(localeName).c_str());
  if (localeName.empty() || culture.isBogus() || std::string_view(culture.getLanguage()).empty()) {
    throw std::invalid_argument("setCultureInfo: no culture is named \"" + std::string(localeName) + "\"");
  }
  // Assigned only after the checks, so a refused name leaves the earlier culture in place.
  cultureInfo = culture;
}

std::int32_t Utils::GetWeekNumber(DateTime dtPassed) {
  if (!cultureInfo) throw std::logic_error("GetWeekNumber needs a culture: call setCultureInfo first");
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(*icu::TimeZone::getGMT(), *cultureInfo, status));
  if (U_FAILURE(status)) throw std::runtime_error(std::string("GetWeekNumber: no calendar: ") + u_errorName(status));
  // Gregorian rules for every year, without the Julian calendar before 1582.
  if (auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(calendar.get())) {
    gregorian->setGregorianChange(U_DATE_MIN, status);
  }
  return weekOfYear(*calendar, floor<days>(dtPassed));
}

std::u16string Utils::formatTimeSeconds(std::int32_t time) { return formatTimeSeconds(static_cast<float>(time)); }

std::u16string Utils::formatTimeSeconds(float time) {
  requireFinite(time, "formatTimeSeconds");
  // Collects units from large to small and shows the first two: 90061 s is 1d 1h 1m 1s and reads
  // "1d 1h". Larger units drop out at zero but seconds stay, so 3605 s reads "1h 5s" and 3600 s
  // "1h 0s".
  std::vector<std::u16string> pieces;
  float days = std::floor(time / 60.0f / 60.0f / 24.0f);
  if (days >= 1.0f) {
    pieces.push_back(wholeText(days) + u"d");
    time -= days * 60.0f * 60.0f * 24.0f;
  }
  float hours = std::floor(time / 60.0f / 60.0f);
  if (hours >= 1.0f) {
    pieces.push_back(wholeText(hours) + u"h");
    time -= hours * 3600.0f;
  }
  float mins = std::floor(time / 60.0f);
  if (mins >= 1.0f) {
    pieces.push_back(wholeText(mins) + u"m");
    time -= mins * 60.0f;
  }
  float secs = std::floor(time);
  if (secs >= 0.0f) pieces.push_back(wholeText(secs) + u"s");
  // A negative duration yields no piece; it reads as nothing left.
  if (pieces.empty()) return u"0s";
  if (pieces.size() == 1) return pieces[0];
  return pieces[0] + u" " + pieces[1];
}

std::u16string Utils::FormatMinutesAndSeconds(std::int32_t secs) {
  return FormatMinutesAndSeconds(static_cast<float>(secs));
}

std::u16string Utils::FormatMinutesAndSeconds(float time) {
  requireFinite(time, "FormatMinutesAndSeconds");
  // Worked in double, which holds every float exactly; 125 s gives 2 minutes and 5 seconds, shown
  // as "2:05".
  double mins = std::floor(static_cast<double>(time) / 60.0);
  double secs = std::trunc(static_cast<double>(time)) - 60.0 * mins;
  // A negative time with a fraction can come to a whole minute (-0.5 s: -1 and 60 s): that is the
  // next minute and 0 seconds, as the whole seconds would show it.
  if (secs >= 60.0) {
    mins += 1.0;
    secs -= 60.0;
  }
  return wholeText(mins) + u":" + (secs <= 9.0 ? u"0" : u"") + wholeText(secs);
}

double Utils::DateTimeToUnixTimestamp(DateTime dateTime) {
  // The reference is what a local clock showed at Unix time 0, so the argument must be local time
  // as well.
  local_seconds reference = toLocal(localTm(0));
  return static_cast<double>(roundHalfEven(dateTime - reference));
}

std::int64_t Utils::getTimestamp() {
  auto now = system_clock::now();
  auto whole = floor<seconds>(now);
  // The fraction cut off above is added back, so the timestamp is rounded, not cut: 0.7 s past a
  // second gives the next one.
  DateTime local = toLocal(localTm(system_clock::to_time_t(whole))) + duration_cast<microseconds>(now - whole);
  return static_cast<std::int64_t>(DateTimeToUnixTimestamp(local));
}

}  // namespace zv
