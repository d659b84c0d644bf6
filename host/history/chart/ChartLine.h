// The readings line of the history chart: the readings thinned to what each
// pixel column of the plot can show, and the line through them as SVG path
// data, each top-up a step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// A reading where the chart draws it.
struct LinePoint {
  int64_t x, y;    // tenths of a pixel, as drawn; y grows downwards
  double balance;  // a balance above the point before's is a rise
};

// Of `points` in time order, those that a line needs to cover in every
// pixel column (ten tenths wide) what a line through all of them covers:
// each column's first and last point and those of its lowest and highest
// balance, in order. With two points a column or fewer, all of them. A
// top-up greater than the other changes in its column stays a step of at
// least its height: from the column's lowest balance, before it, up to its
// highest, after it (or from the column before, where it is the first).
std::vector<LinePoint> ThinToColumns(const std::vector<LinePoint>& points);

// SVG path data of the line through `points`, a rise in balance drawn as a
// step (flat at the balance before until the point's time, then straight
// up): "M" and the first point, then each point relative to the one before
// it ("h", "v" or "l"), in pixels with at most one decimal ("l1.5-.3").
std::string StepLine(const std::vector<LinePoint>& points);

}  // namespace host
