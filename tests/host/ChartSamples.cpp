// Draws the history chart of fixed sets of accounts, for the chart tests
// (test_history_chart.py) and the README's picture: for each set NAME it
// writes OUTDIR/NAME.svg and OUTDIR/NAME.json, the data it was drawn from,
// in the language that the environment chooses, as vorn's (its catalogs
// beside it, in the build folder's locale/).
//
//   vorn-chart-samples OUTDIR
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/history/chart/HistoryChart.h"
#include "host/history/UtcDates.h"
#include "host/output/Translation.h"

namespace {

using host::ChartReading;
using host::ChartSeries;

constexpr int64_t kMinute = 60;
constexpr int64_t kHour = 60 * kMinute;
constexpr int64_t kDay = 24 * kHour;
// 2026-12-01 00:00 UTC.
const int64_t kStart = host::DaysFromCivil(2026, 12, 1) * kDay;

struct Chart {
  std::vector<ChartSeries> accounts;
  int64_t now;
};

ChartSeries Account(const std::string& login, const std::string& tariff, double overdraft) {
  ChartSeries account;
  account.login = login;
  account.tariff = tariff;
  account.overdraft = overdraft;
  return account;
}

// Readings every `step` seconds from `start`, `count` of them, with the
// balance that `balance` gives for each index.
void AddReadings(ChartSeries* account, int64_t start, int64_t step, int count,
                 const std::function<double(int)>& balance) {
  for (int i = 0; i < count; ++i) account->readings.push_back({start + i * step, balance(i)});
}

// The forecast at `rate` a day from the last reading.
void AddForecast(ChartSeries* account, double rate) {
  const ChartReading& last = account->readings.back();
  account->hasForecast = true;
  account->ratePerDay = rate;
  account->runOutTime =
      last.time + static_cast<int64_t>((last.balance + account->overdraft) / rate * kDay);
}

int64_t LastTime(const ChartSeries& account) { return account.readings.back().time; }

// 20 a day, a reading every 12 hours for two weeks.
ChartSeries Steady() {
  ChartSeries a = Account("load0042", "Home 100", 0);
  AddReadings(&a, kStart, 12 * kHour, 29, [](int i) { return 500 - 10.0 * i; });
  AddForecast(&a, 20);
  return a;
}

// 16 a day, every 6 hours for ten days, with 300 paid in on the fifth.
ChartSeries TopUp() {
  ChartSeries a = Account("7000000002", "Plan 0002", 50);
  AddReadings(&a, kStart, 6 * kHour, 41, [](int i) { return 120 - 4.0 * i + (i >= 20 ? 300 : 0); });
  AddForecast(&a, 16);
  return a;
}

// A daily reading for two months; 1 a day, and 300 on the first of the month.
ChartSeries MonthlyCharge() {
  ChartSeries a = Account("load0300", "Monthly 300", 0);
  const int64_t start = host::DaysFromCivil(2026, 11, 15) * kDay + 9 * kHour;
  AddReadings(&a, start, kDay, 60, [](int i) { return 1000 - i - (i >= 16 ? 300 : 0) - (i >= 47 ? 300 : 0); });
  AddForecast(&a, 11);
  return a;
}

ChartSeries Cyrillic() {
  ChartSeries a = Account("абонент", "Тариф «Домашний» & <ТВ> 'Плюс'", 100);
  AddReadings(&a, kStart, kDay, 8, [](int i) { return 75.5 - 12.25 * i; });
  AddForecast(&a, 12.25);
  return a;
}

// A server's text with a tab, a line break and other control characters,
// which XML does not allow (or a label cannot show).
ChartSeries ControlCharacters() {
  ChartSeries a = Account("load0031", "Тариф\tс\x01управляющими\nсимволами\x7f", 0);
  AddReadings(&a, kStart, kDay, 3, [](int i) { return 30.0 - i; });
  return a;
}

ChartSeries NoForecast() {
  ChartSeries a = Account("load0900", "Тариф ВОРН", 0);
  AddReadings(&a, kStart, 8 * kHour, 12, [](int i) { return 42 + (i % 3) * 0.5; });
  return a;
}

// Labels far wider than the image.
ChartSeries LongLabels() {
  ChartSeries a = Account("subscriber-with-a-rather-long-login-0001",
                          "Безлимитный домашний интернет 500 Мбит/с и цифровое ТЕЛЕВИДЕНИЕ "
                          "«Расширенный ПЛЮС» с арендой приставки и ЗАЩИТОЙ от вирусов",
                          1000);
  AddReadings(&a, kStart, kDay, 10, [](int i) { return 123456.78 - 1500.5 * i; });
  AddForecast(&a, 1500.5);
  return a;
}

// A title of the widest Cyrillic letters in bold, far wider than the image:
// it is cut where its estimated width ends, which must not be short of the
// font's own.
ChartSeries WideCyrillic() {
  std::string tariff;
  for (int i = 0; i < 12; ++i) tariff += "ЩШЖЮ щшжю ";
  ChartSeries a = Account("ЩЁЖИК", tariff, 50);
  AddReadings(&a, kStart, kDay, 6, [](int i) { return 90.25 - 7.5 * i; });
  AddForecast(&a, 7.5);
  return a;
}

// Kopecks: the balance axis counts in hundredths, written with the
// language's decimal point.
ChartSeries Kopecks() {
  ChartSeries a = Account("load0003", "Kopecks", 0);
  AddReadings(&a, kStart, kDay, 6, [](int i) { return 0.35 - 0.05 * i; });
  AddForecast(&a, 0.05);
  return a;
}

// Every 15 minutes for 30 days, and money for a year more: no markers, and
// the forecast is drawn to the horizon only.
ChartSeries ManyReadings() {
  ChartSeries a = Account("load0015", "Quarter-hourly", 0);
  AddReadings(&a, kStart, 15 * kMinute, 30 * 96, [](int i) { return 5000 - i / 96.0 * 10; });
  AddForecast(&a, 10);
  return a;
}

// A year of readings every 15 minutes: 10 a day spent, a few kopecks of
// noise either way, and 300 paid in every 30 days. The line is thinned to
// the plot's pixel columns; each top-up stays a step.
ChartSeries YearOfReadings() {
  ChartSeries a = Account("load0365", "Quarter-hourly for a year", 0);
  const int64_t start = host::DaysFromCivil(2026, 1, 1) * kDay;
  AddReadings(&a, start, 15 * kMinute, 365 * 96, [](int i) {
    return 400 - (i % (30 * 96)) / 96.0 * 10 + ((i * 7919) % 13) * 0.05;
  });
  AddForecast(&a, 10);
  return a;
}

// Daily readings to day 4, then the clock set back two days: the next two
// were recorded at days 2.5 and 3.5. They are drawn in time order; the
// summary and the forecast start from the last one recorded.
ChartSeries ClockSetBack() {
  ChartSeries a = Account("load0077", "Clock set back", 0);
  AddReadings(&a, kStart, kDay, 5, [](int i) { return 200.0 - 10 * i; });
  AddReadings(&a, kStart + 5 * kDay / 2, kDay, 2, [](int i) { return 150.0 - 10 * i; });
  AddForecast(&a, 20);
  return a;
}

// Readings that no panel can draw among three it can: not a number, beyond
// 1e15 either way, before 1970 and after 9999.
ChartSeries OutOfRange() {
  ChartSeries a = Account("load0099", "Out of range", 0);
  const double kInfinity = std::numeric_limits<double>::infinity();
  for (const ChartReading r : std::vector<ChartReading>{
           {kStart, 100}, {kStart + kDay, 1e300}, {kStart + 2 * kDay, -1e308},
           {kStart + 3 * kDay, kInfinity}, {-kDay, 50}, {300000000000, 70},
           {kStart + 4 * kDay, 90}, {kStart + 5 * kDay, 80}})
    a.readings.push_back(r);
  AddForecast(&a, 10);
  return a;
}

// Readings minutes apart: the time axis counts hours.
ChartSeries MinutesApart() {
  ChartSeries a = Account("load0005", "Minutes", 10);
  AddReadings(&a, kStart + 9 * kHour, 5 * kMinute, 25, [](int i) { return 30 - 0.1 * i; });
  AddForecast(&a, 28.8);
  return a;
}

ChartSeries SingleReading() {
  ChartSeries a = Account("load0001", "One", 0);
  a.readings.push_back({kStart, 250});
  return a;
}

// Three accounts stacked: one with a reading whose balance is not a
// number, one without readings.
std::vector<ChartSeries> Stacked() {
  ChartSeries gap = NoForecast();
  gap.login = "load0901";
  gap.readings[5].balance = std::numeric_limits<double>::quiet_NaN();
  ChartSeries none = Account("load0902", "Тариф без показаний", 0);
  return {Steady(), gap, none, TopUp()};
}

// Three weeks of a home line and a phone, as the README shows them: the
// home line's daily charge, some spending besides, a top-up of 500 on the
// tenth day; the phone's monthly charge on the first.
std::vector<ChartSeries> Readme() {
  ChartSeries home = Account("load0042", "Тариф «Домашний 100»", 100);
  AddReadings(&home, kStart - 2 * kDay, 12 * kHour, 42, [](int i) {
    const double spent = (i / 2) * 18.3 + (i % 2) * 3.1 + ((i * 37) % 11) * 0.4;
    return 420 - spent + (i >= 20 ? 500 : 0);
  });
  AddForecast(&home, 21.1);
  ChartSeries phone = Account("7000000002", "Plan 0002", 0);
  AddReadings(&phone, kStart - 10 * kDay, 12 * kHour, 58, [](int i) {
    return 640 - i * 1.9 - (i >= 20 ? 350 : 0) - ((i * 13) % 7) * 0.3;
  });
  AddForecast(&phone, 12.6);
  return {home, phone};
}

std::vector<std::pair<std::string, Chart>> Samples() {
  const auto one = [](ChartSeries a, int64_t after = 2 * kHour) {
    const int64_t now = LastTime(a) + after;
    return Chart{{std::move(a)}, now};
  };
  const std::vector<ChartSeries> stacked = Stacked();
  const std::vector<ChartSeries> readme = Readme();
  return {{"steady", one(Steady())},
          {"top_up", one(TopUp())},
          {"monthly_charge", one(MonthlyCharge())},
          {"cyrillic", one(Cyrillic())},
          {"control_characters", one(ControlCharacters())},
          {"no_forecast", one(NoForecast(), 3 * kDay)},
          {"long_labels", one(LongLabels())},
          {"wide_cyrillic", one(WideCyrillic())},
          {"kopecks", one(Kopecks())},
          {"many_readings", one(ManyReadings())},
          {"year_of_readings", one(YearOfReadings())},
          {"clock_set_back", one(ClockSetBack())},
          {"out_of_range", one(OutOfRange())},
          {"minutes_apart", one(MinutesApart(), 10 * kMinute)},
          {"single_reading", one(SingleReading())},
          {"stacked", {stacked, LastTime(stacked[3]) + kHour}},
          {"readme", {readme, LastTime(readme[0]) + kHour}}};
}

nlohmann::ordered_json DataOf(const Chart& chart) {
  nlohmann::ordered_json accounts = nlohmann::ordered_json::array();
  for (const ChartSeries& a : chart.accounts) {
    nlohmann::ordered_json readings = nlohmann::ordered_json::array();
    for (const ChartReading& r : a.readings) readings.push_back({r.time, r.balance});
    accounts.push_back({{"login", a.login}, {"tariff", a.tariff}, {"overdraft", a.overdraft},
                        {"hasForecast", a.hasForecast}, {"ratePerDay", a.ratePerDay},
                        {"runOutTime", a.runOutTime}, {"readings", readings}});
  }
  return {{"now", chart.now}, {"accounts", accounts}};
}

bool Write(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  file.close();
  if (!file) std::fprintf(stderr, "vorn-chart-samples: cannot write %s\n", path.c_str());
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorn-chart-samples OUTDIR\n");
    return 2;
  }
  host::StartTranslation();
  const std::string dir = argv[1];
  for (const auto& [name, chart] : Samples()) {
    if (!Write(dir + "/" + name + ".svg", host::DrawHistoryChart(chart.accounts, chart.now)) ||
        !Write(dir + "/" + name + ".json", DataOf(chart).dump(1) + "\n"))
      return 1;
  }
  return 0;
}
