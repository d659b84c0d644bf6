// The Prometheus text exposition format of check-all, for node_exporter's
// textfile collector: gauges labelled with the login.
#include <cmath>

#include "host/check/CheckResults.h"

namespace host {
namespace {

struct Metric {
  const char* name;
  const char* help;
  // The sample of one account; false when it has none.
  bool (*value)(const CheckResult& r, double* value);
  // Left out, HELP and TYPE too, when no account has a sample.
  bool onlyWithSamples = false;
};

bool Balance(const CheckResult& r, double* v) {
  *v = r.state.money;
  return r.state.ok;
}

bool Overdraft(const CheckResult& r, double* v) {
  *v = r.state.overdraft;
  return r.state.ok;
}

// Prometheus counts time in seconds: the day count becomes the Unix time
// at which it runs out, counted from the check's start.
bool PeriodEnd(const CheckResult& r, double* v) {
  *v = std::floor(r.startedAt) + 86400.0 * r.state.tariffDaysLeft;
  return r.state.ok && r.state.tariffDaysLeft != -1;
}

bool RunOutTime(const CheckResult& r, double* v) {
  *v = static_cast<double>(r.runOut.at);
  return r.state.ok && r.runOut.known;
}

bool Success(const CheckResult& r, double* v) {
  *v = r.state.ok ? 1 : 0;
  return true;
}

bool Duration(const CheckResult& r, double* v) {
  *v = RoundedSeconds(r.seconds);
  return true;
}

const Metric kMetrics[] = {
    {"vorn_balance", "Balance of the account.", Balance},
    {"vorn_overdraft", "Overdraft (credit limit) of the account.", Overdraft},
    {"vorn_tariff_period_end_timestamp_seconds",
     "End of the tariff period as a Unix time: the check's start plus the "
     "days left that the provider gives.",
     PeriodEnd},
    {"vorn_check_success", "1 when the balance check succeeded, 0 when it failed.",
     Success},
    {"vorn_check_duration_seconds", "How long the balance check took.", Duration},
    {"vorn_balance_runout_timestamp_seconds",
     "When balance plus overdraft reaches zero at the spending rate of the "
     "last 30 days (Unix time; with --record).",
     RunOutTime, true},
};

bool HasSamples(const Metric& metric, const std::vector<CheckResult>& results) {
  double value = 0;
  for (const CheckResult& r : results)
    if (metric.value(r, &value)) return true;
  return false;
}

// A label value as the format writes it: backslash, double quote and line
// feed escaped, everything else as it is (UTF-8).
std::string LabelValue(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

// A sample value: the format's own forms for the values that are not finite.
std::string SampleValue(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : "+Inf";
  return FormatNumber(value);
}

}  // namespace

std::string ResultPrometheus(const std::vector<CheckResult>& results) {
  std::string text;
  for (const Metric& metric : kMetrics) {
    if (metric.onlyWithSamples && !HasSamples(metric, results)) continue;
    const std::string name = metric.name;
    text += "# HELP " + name + " " + metric.help + "\n";
    text += "# TYPE " + name + " gauge\n";
    for (const CheckResult& r : results) {
      double value = 0;
      if (metric.value(r, &value))
        text += name + "{login=\"" + LabelValue(r.login) + "\"} " +
                SampleValue(value) + "\n";
    }
  }
  return text;
}

}  // namespace host
