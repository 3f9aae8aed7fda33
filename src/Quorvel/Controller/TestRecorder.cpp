#include "Quorvel/Controller/TestRecorder.hpp"

#include <openssl/evp.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace app::TestRecorder {

void log(std::string_view, const Fields&) {}

std::string hash(const std::optional<std::string>& text) {
  if (!text) return "-";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text->data(), text->size(), digest, &length, EVP_sha256(), nullptr) != 1 || length < 4) {
    return "-";
  }
  char out[9];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x", digest[0], digest[1], digest[2], digest[3]);
  return out;
}

namespace {

std::string whole(double value) {
  // Beyond ±2^63 a double no longer converts to a 64-bit integer.
  if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return "0";
  return std::to_string(static_cast<std::int64_t>(std::trunc(value)));
}

}  // namespace

std::string rect(const base::Rect& r) {
  double x = std::min(r.x(), r.x() + r.width());
  double y = std::min(r.y(), r.y() + r.height());
  return whole(x) + "," + whole(y) + "," + whole(std::fabs(r.width())) + "x" + whole(std::fabs(r.height()));
}

}  // namespace app::TestRecorder
