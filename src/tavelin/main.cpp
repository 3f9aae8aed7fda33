/*
 * Derives the socket path from the data folder, and ignores SIGPIPE so that a failed write to
 * Chrome returns an error.
 */
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "tavelin/Host.hpp"

int main() {
  std::string folder = tavelin::dataFolder();
  std::string path = (std::filesystem::path(folder) / "bridge.sock").string();
  if (std::getenv("SIDEBAR_DATA_DIR") != nullptr) tavelin::writeHostLog(folder, path);
  std::signal(SIGPIPE, SIG_IGN);
  tavelin::Host(path).run();
}
