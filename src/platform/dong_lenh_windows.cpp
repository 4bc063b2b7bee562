// Quoting of a Windows command line. Windows passes one text to a new
// process and the child splits it again (CommandLineToArgvW or the C
// runtime), so every argument must be written in the form those splitters
// read back unchanged. The rules hold on bytes of UTF-8 as well, since no
// byte of a multi-byte character is a blank, a tab, a quote or a backslash.
#include <string>
#include <vector>

#include "platform/process.h"

namespace platform {
namespace {

// The program's name is split by other rules: up to the next quote when it
// starts with one, else up to the first blank; backslashes are plain.
void themTenChuongTrinh(const std::string& ten, std::string& ra) {
  if (!ten.empty() && ten.find_first_of(" \t") == std::string::npos) {
    ra += ten;
    return;
  }
  ra += '"';
  ra += ten;
  ra += '"';
}

void themThamSo(const std::string& s, std::string& ra) {
  if (!s.empty() && s.find_first_of(" \t\n\v\"") == std::string::npos) {
    ra += s;
    return;
  }
  ra += '"';
  for (size_t i = 0;; ++i) {
    size_t soGach = 0;
    while (i < s.size() && s[i] == '\\') {
      ++soGach;
      ++i;
    }
    if (i == s.size()) {
      // Doubled, so that the closing quote stays a quote.
      ra.append(soGach * 2, '\\');
      break;
    }
    if (s[i] == '"') {
      ra.append(soGach * 2 + 1, '\\');
    } else {
      ra.append(soGach, '\\');
    }
    ra += s[i];
  }
  ra += '"';
}

}  // namespace

std::string dongLenhWindows(const std::vector<std::string>& thamSo) {
  std::string ra;
  for (size_t i = 0; i < thamSo.size(); ++i) {
    if (i == 0) {
      themTenChuongTrinh(thamSo[i], ra);
      continue;
    }
    ra += ' ';
    themThamSo(thamSo[i], ra);
  }
  return ra;
}

}  // namespace platform
