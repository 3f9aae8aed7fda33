#include <cstdio>

int main() {
  std::fprintf(stderr, "Sidebar: app started\n");
  return 0;
}
