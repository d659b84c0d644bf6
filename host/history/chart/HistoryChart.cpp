// The balance history as an SVG chart, written as plain SVG text: real
// <text> elements in a font family with Cyrillic glyphs, so that any SVG
// viewer shows them and a test can read them.
#include "host/history/chart/HistoryChart.h"

#include <algorithm>
#include <cmath>

#include "host/history/chart/ChartAxes.h"
#include "host/history/chart/ChartLine.h"
#include "host/history/chart/SvgText.h"
#include "host/history/UtcDates.h"
#include "host/output/Translation.h"
#include "host/output/Wording.h"

namespace host {
namespace {

constexpr int64_t kDay = 86400;

// The page: panels stacked under a heading with the legend.
constexpr double kWidth = 960;
constexpr double kMargin = 16;
constexpr double kHeadingHeight = 64;
constexpr double kPanelHeight = 300;
constexpr double kEmptyPanelHeight = 64;  // an account without readings
// Within a panel, from its top.
constexpr double kTitleBaseline = 24;
constexpr double kSummaryBaseline = 44;
constexpr double kPlotTop = 64;
constexpr double kPlotBottomGap = 44;  // from the panel's bottom
constexpr double kPlotRightGap = 40;   // room for half a date label
constexpr double kMinPlotLeft = 64;

constexpr double kTitleSize = 15;
constexpr double kTextSize = 12;
constexpr double kTickSize = 11;

// Readings get a marker while they are at least this far apart on average.
constexpr double kMarkerSpacing = 7;
// The time axis reaches at most this many times the readings' span beyond
// the last reading, for the forecast and for now; a forecast beyond it is
// drawn to the horizon only.
constexpr int64_t kHorizonSpans = 3;
// Room around the data on both axes, as a share of its range, so that no
// marker sits on the frame and the labels at the zero line have space.
constexpr double kPadding = 0.03;
// What a panel can draw: amounts to 1e15 in either sign, times from 1970
// to the end of year 9999, so that no range or axis overflows.
constexpr double kLargestAmount = 1e15;
constexpr int64_t kLatestTime = 253402300799;  // 9999-12-31 23:59:59 UTC

const char kFont[] = "DejaVu Sans, sans-serif";
const char kBalanceColour[] = "#1f5fbf";
const char kForecastColour[] = "#e07000";
const char kZeroColour[] = "#c62828";
const char kForecastDashes[] = "7 5";
const char kSeparator[] = " \xC2\xB7 ";  // " · "

struct Point {
  double x, y;
};

std::string Num(double value) { return Fixed(value, 1); }

std::string Attr(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + value + "\"";
}

std::string Attr(const char* name, double value) { return Attr(name, Num(value)); }

// A <text> element; `extra` holds further attributes, the text is fitted
// to `width` and escaped.
std::string Text(const std::string& cls, double x, double y, const std::string& text,
                 double size, bool bold, double width, const std::string& extra = "") {
  return "<text" + Attr("class", cls) + Attr("x", x) + Attr("y", y) +
         Attr("font-size", Fixed(size, 0)) + (bold ? Attr("font-weight", "bold") : "") + extra +
         ">" + XmlText(FitText(text, size, bold, width)) + "</text>\n";
}

std::string Path(const std::string& cls, const std::string& d, const std::string& colour,
                 double strokeWidth, const std::string& extra = "") {
  return "<path" + Attr("class", cls) + Attr("d", d) + Attr("fill", "none") +
         Attr("stroke", colour) + Attr("stroke-width", strokeWidth) + extra + "/>\n";
}

std::string MoveTo(Point p) { return "M" + Num(p.x) + " " + Num(p.y); }
std::string LineTo(Point p) { return " L" + Num(p.x) + " " + Num(p.y); }

// An amount in a label, with the language's decimal point (never in a
// coordinate).
std::string Amount(double value) { return WithDecimalPoint(Fixed(value, 2)); }

// What one panel shows, worked out before it is drawn.
struct Panel {
  const ChartSeries* account;
  std::vector<ChartReading> readings;  // those it can draw, in time order
  ChartReading latest;                 // the last of them recorded
  double top;                          // of the panel, in pixels
  LinearScale x, y;                    // time and balance to pixels
  AmountTicks amounts;
  bool forecast;         // a forecast line is drawn
  bool forecastClipped;  // it runs out beyond the horizon
  int64_t forecastEnd;   // the time the line is drawn to
};

bool IsAmount(double amount) {
  return std::isfinite(amount) && std::fabs(amount) <= kLargestAmount;
}

// The readings a panel can draw, in the order recorded.
std::vector<ChartReading> Drawable(const ChartSeries& account) {
  std::vector<ChartReading> readings;
  for (const ChartReading& r : account.readings) {
    if (IsAmount(r.balance) && r.time >= 0 && r.time <= kLatestTime) readings.push_back(r);
  }
  return readings;
}

std::string AmountLabel(const AmountTicks& ticks, int index) {
  return WithDecimalPoint(Fixed(ticks.low + index * ticks.step, ticks.decimals));
}

int AmountTickCount(const AmountTicks& ticks) {
  return static_cast<int>(std::lround((ticks.high - ticks.low) / ticks.step)) + 1;
}

// The balance axis: every reading, 0, and the balance at which the money
// is gone.
void PlaceBalances(Panel* panel, double top, double bottom) {
  const ChartSeries& account = *panel->account;
  double low = 0, high = 0;
  for (const ChartReading& r : panel->readings) {
    low = std::min(low, r.balance);
    high = std::max(high, r.balance);
  }
  if (IsAmount(account.overdraft)) low = std::min(low, -account.overdraft);
  const double pad = (high - low) * kPadding;
  panel->amounts = RoundAmounts(low - pad, high + pad, 7);
  panel->y = {panel->amounts.low, panel->amounts.high, bottom, top};
}

// The time axis: from the first reading to the last, now, and the day the
// money runs out, within the horizon; at least a day.
void PlaceTimes(Panel* panel, int64_t now, double left, double right) {
  const ChartSeries& account = *panel->account;
  const int64_t first = panel->readings.front().time;
  const int64_t last = panel->readings.back().time;
  const int64_t horizon = last + kHorizonSpans * std::max<int64_t>(last - first, kDay);
  int64_t end = std::max(last, std::min(now, horizon));
  panel->forecast = account.hasForecast && IsAmount(account.overdraft) &&
                    account.runOutTime > panel->latest.time;
  panel->forecastClipped = panel->forecast && account.runOutTime > horizon;
  panel->forecastEnd = std::min(account.runOutTime, horizon);
  if (panel->forecast) end = std::max(end, panel->forecastEnd);
  int64_t start = first;
  if (end - start < kDay) {
    start -= (kDay - (end - start)) / 2;
    end = start + kDay;
  }
  const double pad = std::round((end - start) * kPadding);
  panel->x = {start - pad, end + pad, left, right};
}

// `readings` in the order recorded; the panel draws them in time order (a
// clock set back recorded some out of it), its summary and forecast from
// the last one recorded.
Panel PlacePanel(const ChartSeries& account, std::vector<ChartReading> readings, double top,
                 int64_t now) {
  const ChartReading latest = readings.back();
  std::stable_sort(readings.begin(), readings.end(),
                   [](const ChartReading& a, const ChartReading& b) { return a.time < b.time; });
  Panel panel{&account, std::move(readings), latest, top, {}, {}, {}, false, false, 0};
  const double plotTop = top + kPlotTop;
  const double plotBottom = top + kPanelHeight - kPlotBottomGap;
  PlaceBalances(&panel, plotTop, plotBottom);
  double widest = 0;
  for (int i = 0; i < AmountTickCount(panel.amounts); ++i)
    widest = std::max(widest, TextWidth(AmountLabel(panel.amounts, i), kTickSize, false));
  const double left = std::max(kMinPlotLeft, std::ceil(kMargin + widest + 8));
  PlaceTimes(&panel, now, left, kWidth - kPlotRightGap);
  return panel;
}

double PlotLeft(const Panel& p) { return p.x.pixelFrom; }
double PlotRight(const Panel& p) { return p.x.pixelTo; }
double PlotTop(const Panel& p) { return p.y.pixelTo; }
double PlotBottom(const Panel& p) { return p.y.pixelFrom; }

Point At(const Panel& p, int64_t time, double balance) {
  return {p.x.At(static_cast<double>(time)), p.y.At(balance)};
}

std::string PanelAttributes(const Panel& p) {
  return Attr("class", "account") + Attr("data-login", XmlText(p.account->login)) +
         Attr("data-plot-left", Shortest(PlotLeft(p))) +
         Attr("data-plot-right", Shortest(PlotRight(p))) +
         Attr("data-plot-top", Shortest(PlotTop(p))) +
         Attr("data-plot-bottom", Shortest(PlotBottom(p))) +
         Attr("data-time-min", Shortest(p.x.from)) + Attr("data-time-max", Shortest(p.x.to)) +
         Attr("data-balance-min", Shortest(p.y.from)) +
         Attr("data-balance-max", Shortest(p.y.to));
}

// "runs out" and the date, as the summary and the forecast's label say.
std::string RunsOut(int64_t time) {
  // TRANSLATORS: the money runs out on that date.
  return Filled(Translated("runs out {date}"), {{"date", UtcDate(time)}});
}

// The login and tariff, and a line with the last reading recorded (none:
// no readings) and the forecast.
std::string PanelTitles(const ChartSeries& account, const ChartReading* latest, double top) {
  const double width = kWidth - 2 * kMargin;
  std::string title = account.login;
  if (!account.tariff.empty()) title += " \xE2\x80\x94 " + account.tariff;  // " — "
  std::string summary = Translated("no readings");
  if (latest != nullptr) {
    summary = Filled(Translated("last {balance} on {time} UTC"),
                     {{"balance", Amount(latest->balance)}, {"time", UtcDateTime(latest->time)}});
    if (IsAmount(account.overdraft) && account.overdraft != 0)
      summary += kSeparator + Filled(Translated("overdraft {amount}"),
                                     {{"amount", Amount(account.overdraft)}});
    if (account.hasForecast) {
      summary += kSeparator +
                 Filled(Translated("spends {amount} a day"),
                        {{"amount", Amount(account.ratePerDay)}}) +
                 kSeparator + RunsOut(account.runOutTime);
    } else {
      summary += kSeparator + std::string(Translated("no forecast"));
    }
  }
  return Text("title", kMargin, top + kTitleBaseline, title, kTitleSize, true, width) +
         Text("summary", kMargin, top + kSummaryBaseline, summary, kTextSize, false, width,
              Attr("fill", "#444"));
}

std::string TimeAxis(const Panel& p) {
  const double dateWidth = TextWidth("2026-12-24", kTickSize, false);
  const double dateTimeWidth = TextWidth("2026-12-24 00:00", kTickSize, false);
  const TimeTicks ticks =
      CalendarTicks(static_cast<int64_t>(p.x.from), static_cast<int64_t>(p.x.to),
                    PlotRight(p) - PlotLeft(p), dateWidth, dateTimeWidth);
  const double half = (ticks.withTime ? dateTimeWidth : dateWidth) / 2;
  std::string svg = "<g class=\"time-axis\" text-anchor=\"middle\" fill=\"#333\">\n";
  for (int64_t time : ticks.times) {
    const double x = p.x.At(static_cast<double>(time));
    svg += Path("grid", "M" + Num(x) + " " + Num(PlotTop(p)) + " V" + Num(PlotBottom(p)),
                "#e4e4e4", 1);
    if (x - half < 0 || x + half > kWidth) continue;  // a label that would leave the image
    svg += Text("tick", x, PlotBottom(p) + 18, ticks.withTime ? UtcDateTime(time) : UtcDate(time),
                kTickSize, false, 2 * half + 1);
  }
  return svg + "</g>\n";
}

std::string BalanceAxis(const Panel& p) {
  std::string svg = "<g class=\"balance-axis\" text-anchor=\"end\" fill=\"#333\">\n";
  for (int i = 0; i < AmountTickCount(p.amounts); ++i) {
    const double y = p.y.At(p.amounts.low + i * p.amounts.step);
    svg += Path("grid", "M" + Num(PlotLeft(p)) + " " + Num(y) + " H" + Num(PlotRight(p)),
                "#e4e4e4", 1);
    svg += Text("tick", PlotLeft(p) - 6, y, AmountLabel(p.amounts, i), kTickSize, false,
                PlotLeft(p) - kMargin, Attr("dy", "0.35em"));
  }
  return svg + "</g>\n";
}

// The balance at which the money is gone: 0 less the overdraft.
std::string ZeroLine(const Panel& p) {
  const double overdraft = p.account->overdraft;
  if (!IsAmount(overdraft)) return "";
  const double y = p.y.At(-overdraft);
  return Path("zero", "M" + Num(PlotLeft(p)) + " " + Num(y) + " H" + Num(PlotRight(p)),
              kZeroColour, 1.5) +
         Text("zero-label", PlotLeft(p) + 4, y + 18 <= PlotBottom(p) ? y + 14 : y - 4,
              Filled(Translated("money gone at {amount}"), {{"amount", Amount(-overdraft)}}),
              kTickSize, false, PlotRight(p) - PlotLeft(p), Attr("fill", kZeroColour));
}

std::string NowLine(const Panel& p, int64_t now) {
  const double x = p.x.At(static_cast<double>(now));
  if (now < p.x.from || now > p.x.to) return "";
  const std::string label = Translated("now");
  return Path("now", "M" + Num(x) + " " + Num(PlotTop(p)) + " V" + Num(PlotBottom(p)), "#888",
              1, Attr("stroke-dasharray", "2 3")) +
         Text("now-label", x, PlotTop(p) - 4, label, kTickSize, false,
              TextWidth(label, kTickSize, false) + 1,
              Attr("text-anchor", "middle") + Attr("fill", "#666"));
}

// The readings joined by lines, thinned to what each pixel column shows; a
// rise (a top-up) is a step: the balance stays until the reading that
// shows it, then goes straight up.
std::string Readings(const Panel& p) {
  std::vector<LinePoint> points;
  for (const ChartReading& r : p.readings) {
    const Point at = At(p, r.time, r.balance);
    points.push_back({std::llround(at.x * 10), std::llround(at.y * 10), r.balance});
  }
  std::string svg = Path("readings", StepLine(ThinToColumns(points)), kBalanceColour, 2,
                         Attr("stroke-linejoin", "round"));
  const double span = p.x.At(p.readings.back().time) - p.x.At(p.readings.front().time);
  if (span < (p.readings.size() - 1) * kMarkerSpacing) return svg;
  svg += "<g class=\"markers\"" + Attr("fill", kBalanceColour) + ">\n";
  for (const ChartReading& r : p.readings) {
    const Point c = At(p, r.time, r.balance);
    svg += "<circle" + Attr("cx", c.x) + Attr("cy", c.y) + Attr("r", "2.5") + "/>\n";
  }
  return svg + "</g>\n";
}

// The forecast, dashed, from the last reading to the run-out date at the
// zero line, or to the edge of the axis on the way there.
std::string Forecast(const Panel& p) {
  if (!p.forecast) return "";
  const ChartSeries& account = *p.account;
  const ChartReading& last = p.latest;
  const double share = static_cast<double>(p.forecastEnd - last.time) /
                       static_cast<double>(account.runOutTime - last.time);
  const Point end = At(p, p.forecastEnd, last.balance + share * (-account.overdraft - last.balance));
  std::string svg = Path("forecast", MoveTo(At(p, last.time, last.balance)) + LineTo(end),
                         kForecastColour, 2,
                         Attr("stroke-dasharray", kForecastDashes) +
                             Attr("data-clipped", p.forecastClipped ? "1" : "0"));
  // A clipped line's label points on, beyond the axis.
  const std::string label =
      RunsOut(account.runOutTime) + (p.forecastClipped ? " \xE2\x86\x92" : "");
  const double width = TextWidth(label, kTickSize, false);
  if (!p.forecastClipped) {
    svg += "<circle class=\"run-out\"" + Attr("cx", end.x) + Attr("cy", end.y) + Attr("r", "4") +
           Attr("fill", "#fff") + Attr("stroke", kForecastColour) + Attr("stroke-width", "2") +
           "/>\n";
  }
  // Under the end of the line, which comes down from the left, where the
  // padding leaves room; else above it.
  const double x = std::max(std::min(end.x + 6, PlotRight(p) - 2), PlotLeft(p) + width + 2);
  const double y = end.y + 18 <= PlotBottom(p) ? end.y + 16 : std::max(end.y - 10, PlotTop(p) + 14);
  return svg + Text("run-out-label", x, y, label, kTickSize, false, width + 1,
                    Attr("text-anchor", "end") + Attr("fill", kForecastColour));
}

std::string DrawPanel(const ChartSeries& account, std::vector<ChartReading> readings, double top,
                      int64_t now) {
  if (readings.empty()) {
    return "<g class=\"account\"" + Attr("data-login", XmlText(account.login)) + ">\n" +
           PanelTitles(account, nullptr, top) + "</g>\n";
  }
  const Panel p = PlacePanel(account, std::move(readings), top, now);
  return "<g" + PanelAttributes(p) + ">\n" + PanelTitles(account, &p.latest, top) +
         "<rect class=\"plot\"" + Attr("x", PlotLeft(p)) + Attr("y", PlotTop(p)) +
         Attr("width", PlotRight(p) - PlotLeft(p)) + Attr("height", PlotBottom(p) - PlotTop(p)) +
         Attr("fill", "#fbfbfb") + Attr("stroke", "#999") + "/>\n" + TimeAxis(p) +
         BalanceAxis(p) + ZeroLine(p) + NowLine(p, now) + Readings(p) + Forecast(p) + "</g>\n";
}

// The heading: what the chart is, when it was drawn, and the legend.
std::string Heading(int64_t now) {
  std::string svg =
      Text("heading", kMargin, 26, Translated("Balance history"), 18, true, 300) +
      Text("drawn", kMargin, 48,
           Filled(Translated("drawn {time} UTC"), {{"time", UtcDateTime(now)}}), kTextSize,
           false, 300, Attr("fill", "#444"));
  struct Key {
    const char* text;
    const char* colour;
    const char* dashes;
  };
  const Key keys[] = {{N_("balance"), kBalanceColour, nullptr},
                      {N_("forecast"), kForecastColour, kForecastDashes},
                      {N_("money gone (balance = -overdraft)"), kZeroColour, nullptr}};
  double x = 360;
  svg += "<g class=\"legend\">\n";
  for (const Key& key : keys) {
    const std::string text = Translated(key.text);
    svg += Path("key", "M" + Num(x) + " 44 h28", key.colour, 2,
                key.dashes ? Attr("stroke-dasharray", key.dashes) : "");
    svg += Text("key-label", x + 34, 48, text, kTextSize, false, kWidth - x - 34 - kMargin,
                Attr("fill", "#333"));
    x += 34 + TextWidth(text, kTextSize, false) + 24;
  }
  return svg + "</g>\n";
}

}  // namespace

std::string DrawHistoryChart(const std::vector<ChartSeries>& accounts, int64_t now) {
  std::string panels;
  double top = kHeadingHeight;
  for (const ChartSeries& account : accounts) {
    std::vector<ChartReading> readings = Drawable(account);
    const double height = readings.empty() ? kEmptyPanelHeight : kPanelHeight;
    panels += DrawPanel(account, std::move(readings), top, now);
    top += height;
  }
  const double height = accounts.empty() ? kHeadingHeight + 40 : top;
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"" +
                    Attr("width", Fixed(kWidth, 0)) + Attr("height", Fixed(height, 0)) +
                    Attr("viewBox", "0 0 " + Fixed(kWidth, 0) + " " + Fixed(height, 0)) +
                    Attr("font-family", kFont) + Attr("data-now", std::to_string(now)) + ">\n" +
                    "<title>" + XmlText(Translated("Balance history")) + "</title>\n" +
                    "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n" + Heading(now);
  if (accounts.empty())
    svg += Text("empty", kMargin, kHeadingHeight + 24, Translated("no accounts"), kTextSize, false,
                300);
  return svg + panels + "</svg>\n";
}

}  // namespace host
