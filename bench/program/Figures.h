#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace wq::bench {

// Order statistics of a series of samples, nearest rank.
class Samples {
 public:
  explicit Samples(std::vector<double> values) : sorted_(std::move(values)) {
    std::sort(sorted_.begin(), sorted_.end());
  }

  std::size_t Count() const { return sorted_.size(); }
  bool Empty() const { return sorted_.empty(); }
  double Min() const { return sorted_.front(); }
  double Max() const { return sorted_.back(); }
  // The smallest sample with at least `share` (0..1) of the samples at or below it.
  double Quantile(double share) const {
    const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted_.size())));
    return sorted_[std::clamp<std::size_t>(rank, 1, sorted_.size()) - 1];
  }
  double Median() const { return Quantile(0.5); }

 private:
  std::vector<double> sorted_;
};

}  // namespace wq::bench
