// The readings line of the history chart: thinned by pixel column, written
// as relative path data in tenths of a pixel.
#include "host/history/chart/ChartLine.h"

#include <algorithm>

namespace host {
namespace {

constexpr int64_t kColumnTenths = 10;

int64_t Column(int64_t x) { return x / kColumnTenths - (x % kColumnTenths < 0 ? 1 : 0); }

// Appends the points of one column, [from, to), that the line keeps.
void KeepColumn(const std::vector<LinePoint>& points, size_t from, size_t to,
                std::vector<LinePoint>* kept) {
  size_t low = from, high = from;
  for (size_t i = from; i < to; ++i) {
    if (points[i].balance < points[low].balance) low = i;
    if (points[i].balance > points[high].balance) high = i;
  }
  size_t keep[] = {from, low, high, to - 1};
  std::sort(std::begin(keep), std::end(keep));
  for (size_t k = 0; k < 4; ++k) {
    if (k == 0 || keep[k] != keep[k - 1]) kept->push_back(points[keep[k]]);
  }
}

// Tenths of a pixel as an SVG number: "12.3", "-.5", "7", "0".
std::string Tenths(int64_t tenths) {
  const uint64_t size = tenths < 0 ? 0 - static_cast<uint64_t>(tenths) : tenths;
  std::string text = tenths < 0 ? "-" : "";
  if (size >= 10 || size == 0) text += std::to_string(size / 10);
  if (size % 10 != 0) text += "." + std::to_string(size % 10);
  return text;
}

// A move by (dx, dy), in the shortest of the three commands; none for none.
void MoveBy(int64_t dx, int64_t dy, std::string* d) {
  if (dx == 0 && dy == 0) return;
  if (dy == 0) {
    *d += "h" + Tenths(dx);
  } else if (dx == 0) {
    *d += "v" + Tenths(dy);
  } else {
    const std::string y = Tenths(dy);
    *d += "l" + Tenths(dx) + (y[0] == '-' ? "" : " ") + y;
  }
}

}  // namespace

std::vector<LinePoint> ThinToColumns(const std::vector<LinePoint>& points) {
  std::vector<LinePoint> kept;
  for (size_t from = 0, to = 0; from < points.size(); from = to) {
    for (to = from + 1; to < points.size() && Column(points[to].x) == Column(points[from].x);)
      ++to;
    KeepColumn(points, from, to, &kept);
  }
  return kept;
}

std::string StepLine(const std::vector<LinePoint>& points) {
  if (points.empty()) return "";
  std::string d = "M" + Tenths(points[0].x) + " " + Tenths(points[0].y);
  int64_t x = points[0].x, y = points[0].y;
  for (size_t i = 1; i < points.size(); ++i) {
    const LinePoint& p = points[i];
    if (p.balance > points[i - 1].balance) {
      MoveBy(p.x - x, 0, &d);
      x = p.x;
    }
    MoveBy(p.x - x, p.y - y, &d);
    x = p.x;
    y = p.y;
  }
  return d;
}

}  // namespace host
